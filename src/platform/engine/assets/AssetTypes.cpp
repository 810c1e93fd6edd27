/*
 * Translates asset kinds to the bundle index's words and back, through one table whose positions
 * are the enum's values.
 */
#include "AssetTypes.h"

namespace engine {

namespace {
// The order must follow AssetKind: Text has the value 3, so "text" stands at kNames[3].
constexpr const char* kNames[kAssetKindCount] = {"texture", "sprite", "atlas",    "text",    "template",
                                                 "material", "audio", "video",    "skeleton", "binding",
                                                 "playable", "scene", "manifest", "controller", "shader"};
}

const char* AssetKindName(AssetKind kind) {
    const auto i = static_cast<unsigned>(kind);
    return i < static_cast<unsigned>(kAssetKindCount) ? kNames[i] : "unknown";
}

bool ParseAssetKind(const std::string& word, AssetKind& out) {
    for (int i = 0; i < kAssetKindCount; ++i)
        if (word == kNames[i]) {
            out = static_cast<AssetKind>(i);
            return true;
        }
    return false;
}

}  // namespace engine
