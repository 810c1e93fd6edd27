/*
 * Takes one number from a JSON text: JsonFields ties the member names to the struct's fields,
 * which start at 0, and FromText returns one.
 */
#include "update/ZipVersion.h"

#include <array>

#include "engine/JsonUtility.h"

namespace Orv::zipversion {

namespace {
struct ZipVersionData {
    int32_t android = 0;
    int32_t iOS = 0;
    auto JsonFields() { return std::array{engine::JsonField{"android", &android}, engine::JsonField{"iOS", &iOS}}; }
};
}  // namespace

int32_t FromText(std::string_view text) {
    if (text.empty()) return 0;
    return engine::JsonUtility::FromJson<ZipVersionData>(text).android;
}

}  // namespace Orv::zipversion
