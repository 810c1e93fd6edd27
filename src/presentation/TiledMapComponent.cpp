// The component that loads maps from the content and keeps the current one.
#include <stdexcept>

#include "assets/AssetsUtils.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "presentation/Map.h"
#include "presentation/MapObjectScript.h"

namespace Orv {

void TiledMapComponent::LoadMap(const std::string& path) {
    auto text = AssetsUtils::LoadTextAsset(path);
    if (!text) throw std::runtime_error("The map text \"" + path + "\" could not be loaded");
    LoadMapFrom(
        text, path, Tessmap::Map::TextureLoader::FromFunction([](std::string p) { return AssetsUtils::LoadTexture2D(p); }),
        Tessmap::Map::SpriteLoader::FromFunction([](std::string p) { return AssetsUtils::LoadSpriteFromAltas(p); }));
}

void TiledMapComponent::LoadMapFrom(const std::shared_ptr<engine::TextAsset>& text, const std::string& path,
                                    const Tessmap::Map::TextureLoader::Ptr& textureLoader,
                                    const Tessmap::Map::SpriteLoader::Ptr& spriteLoader) {
    if (!text) throw std::runtime_error("The map text \"" + path + "\" could not be loaded");
    auto self = gameObject();
    // The new map is built whole before anything of the current one is touched, so a failure
    // leaves the current map and its objects as they were.
    auto map = Tessmap::Map::New(text, path, self, materialDefaultFile, 0, textureLoader, spriteLoader);
    map->PrefabLoader = [](const std::string& name) { return AssetsUtils::Load(name); };
    if (tiledMap && tiledMap->MapObject) engine::Object::DestroyImmediate(tiledMap->MapObject);
    tiledMap = map;
    if (self) {
        auto t = self->transform();
        if (!m_firstScale) m_firstScale = t->localScale();
        t->SetLocalScale(*m_firstScale * static_cast<float>(map->TileWidth));
        t->SetPosition({0, 0, 100});
    }
}

void RegisterTileMapTypes() {
    static const bool registered = [] {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<TiledMapComponent>("TiledMapComponent")
            .Field("materialDefaultFile", &TiledMapComponent::materialDefaultFile);
        RegisterMapObjectScriptType();
        return true;
    }();
    (void)registered;
}

}  // namespace Orv
