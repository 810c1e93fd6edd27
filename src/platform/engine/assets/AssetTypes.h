#pragma once
// The kinds of asset a bundle holds, and the mask a typed load asks for. A bundle may hold
// several assets of one name in different kinds (an image gives a texture and a sprite of the
// same name), so every load names the kinds it accepts.
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class Object;
class GameObject;

enum class AssetKind : uint8_t {
    Texture,
    Sprite,
    SpriteAtlas,
    Text,
    Template,
    Material,
    Audio,
    Video,
    Skeleton,
    Binding,
    Playable,
    Scene,
    Manifest,
    Controller,
    Shader,
};
constexpr int kAssetKindCount = 15;

using AssetTypeMask = uint32_t;
constexpr AssetTypeMask kAnyAssetType = (1u << kAssetKindCount) - 1;
constexpr AssetTypeMask AssetTypeBit(AssetKind k) { return 1u << static_cast<unsigned>(k); }

// The word the bundle index uses for a kind ("texture", "sprite", ...).
const char* AssetKindName(AssetKind kind);
// False for a word that names no kind.
bool ParseAssetKind(const std::string& word, AssetKind& out);

template <class T>
concept HasAssetKind = requires { T::kAssetKind; };

// The kinds a load of type T accepts: every kind for Object, templates for GameObject, the
// class's own kind for an asset class, none for anything else.
template <class T>
constexpr AssetTypeMask AssetTypeOf() {
    if constexpr (std::is_same_v<T, Object>) return kAnyAssetType;
    else if constexpr (std::is_same_v<T, GameObject>) return AssetTypeBit(AssetKind::Template);
    else if constexpr (HasAssetKind<T>) return AssetTypeBit(T::kAssetKind);
    else return 0;
}

}  // namespace engine
