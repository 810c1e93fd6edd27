/*
 * Holds the images weakly from the wake on, so SetGrey skips those destroyed since and misses
 * those added later; ungreying sets a null material, not an earlier one.
 */
#include "Grey.h"

#include "engine/GameObject.h"
#include "engine/assets/DataAssets.h"
#include "engine/ui/Graphic.h"

namespace Orv {

void Grey::Awake() {
    m_images.clear();
    if (auto go = gameObject())
        for (const auto& img : go->GetComponentsInChildren<engine::ui::Image>(false)) m_images.push_back(img);
    SetGrey(_isGrey);
}

void Grey::SetGrey(bool isGrey) {
    m_isGrey = isGrey;
    if (!greyMats) return;
    for (const auto& weak : m_images)
        if (auto img = weak.lock(); engine::IsAlive(img)) img->SetMaterial(isGrey ? greyMats : nullptr);
}

}  // namespace Orv
