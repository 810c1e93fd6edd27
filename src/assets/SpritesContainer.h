#pragma once
// The component of an atlas template: the content's list of named sprites, turned into a
// name-to-sprite map by the first atlas lookup that reaches it. The sprites belong to the
// template's bundle; the container owns only its list and map. Main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/assets/Sprite.h"

namespace Orv {

class LoadedAssetBundle;

// One authored pair: a lookup name and its sprite.
struct SpritesInfo {
    SpritesInfo() = default;
    SpritesInfo(std::string name_, std::shared_ptr<engine::Sprite> sprite_)
        : name(std::move(name_)), sprite(std::move(sprite_)) {}
    std::string name;
    std::shared_ptr<engine::Sprite> sprite;
};

class SpritesContainer : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "SpritesContainer"; }

    // Registers the component type "SpritesContainer" (field "spriteList") and its record
    // "SpritesInfo" (fields "name", "sprite") for templates read from content; once per process.
    static void RegisterComponentType();

    // Fills the map from the list, in list order, and marks the container set up; a container
    // already set up stays as it is. A name listed twice keeps its later sprite. Returns this.
    SpritesContainer* Setup();
    // The sprite stored under name, or null.
    std::shared_ptr<engine::Sprite> GetSpriteByName(const std::string& name) const;
    // Empties the list and the map and clears the set-up mark: a later Setup gives an empty map.
    void Clear();

    // The loader's cache entry of the template's bundle. Held weakly: the entry holds the bundle,
    // which holds the template and so this container.
    std::shared_ptr<LoadedAssetBundle> GetLoadedAssetBundle() const { return m_loadedAssetBundle.lock(); }
    void SetLoadedAssetBundle(const std::shared_ptr<LoadedAssetBundle>& entry) { m_loadedAssetBundle = entry; }
    std::size_t Count() const { return m_infoDic.size(); }

    bool hasSetUp = false;
    std::vector<SpritesInfo> spriteList;

private:
    std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> m_infoDic;
    std::weak_ptr<LoadedAssetBundle> m_loadedAssetBundle;
};

}  // namespace Orv
