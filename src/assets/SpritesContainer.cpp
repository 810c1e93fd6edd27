/*
 * Turns an authored list of named sprites into a map for lookup by name. Setup has to run before
 * GetSpriteByName, which reads only the map and never fills it.
 */
#include "SpritesContainer.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldCodec.h"

namespace Orv {

void SpritesContainer::RegisterComponentType() {
    // The static initialiser runs the registration on the first call only, even when threads call
    // together.
    static const bool registered = [] {
        engine::RecordType<SpritesInfo>::Define("SpritesInfo")
            .Field("name", &SpritesInfo::name)
            .Field("sprite", &SpritesInfo::sprite);
        engine::ComponentRegistry::Register<SpritesContainer>("SpritesContainer")
            .Field("spriteList", &SpritesContainer::spriteList);
        return true;
    }();
    (void)registered;
}

SpritesContainer* SpritesContainer::Setup() {
    if (hasSetUp) return this;
    for (const auto& info : spriteList) m_infoDic[info.name] = info.sprite;
    // Setting the mark means sprites added to the list afterwards reach the map only after Clear.
    hasSetUp = true;
    return this;
}

std::shared_ptr<engine::Sprite> SpritesContainer::GetSpriteByName(const std::string& name) const {
    auto it = m_infoDic.find(name);
    return it == m_infoDic.end() ? nullptr : it->second;
}

void SpritesContainer::Clear() {
    spriteList.clear();
    m_infoDic.clear();
    hasSetUp = false;
}

}  // namespace Orv
