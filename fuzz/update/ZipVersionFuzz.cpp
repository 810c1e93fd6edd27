// Any text as a zip-version file: a version or engine::JsonError, nothing else.
#include <string_view>

#include "engine/JsonUtility.h"
#include "update/ZipVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)Orv::zipversion::FromText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const engine::JsonError&) {
    }
    return 0;
}
