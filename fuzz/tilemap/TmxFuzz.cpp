// The TMX reader over arbitrary bytes, with loaders that answer every path: a map or a clear
// error, never a crash, and bounded memory. A loaded map then streams a few cells and builds its
// colliders.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/assets/Sprite.h"
#include "presentation/Map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Debug::SetLogEnabled(false);
        return true;
    }();
    (void)quiet;
    static auto texture = std::make_shared<engine::Texture2D>(8, 8);
    auto text = std::make_shared<engine::TextAsset>(std::vector<uint8_t>(data, data + size));
    auto parent = engine::GameObject::Create("Root");
    auto textures = Tessmap::Map::TextureLoader::FromFunction([](std::string) { return texture; });
    auto sprites = Tessmap::Map::SpriteLoader::FromFunction(
        [](std::string) { return engine::Sprite::Create(texture, {0, 0, 8, 8}, {0.5f, 0.5f}, 8); });
    try {
        auto map = Tessmap::Map::New(text, "Map/Fuzz/fuzz", parent, nullptr, 0, textures, sprites);
        for (int i = -1; i < 4; ++i) map->SetupTile(i, i);
        map->DestroyTile(1, 1);
        map->DestroyAllTile();
        // Colliders for every object and the merged tile shapes: a shape or a clear error.
        for (const auto& obj : map->GetAllObjects()) {
            try {
                map->GenerateCollider(obj);
            } catch (const std::invalid_argument&) {
            }
        }
        map->ClipperDeltaOffset = 4;
        map->GenerateTileCollisions();
        Tessmap::Tile::SetCache(nullptr);
    } catch (const std::exception&) {
    }
    engine::Object::DestroyImmediate(parent);
    return 0;
}
