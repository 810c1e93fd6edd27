#pragma once
// A loading view showing a progress value as a percentage text and a slider. Create copies the
// built-in template "Prefab/PreLoadingView" under the scene object "2dUICanvas". Main thread
// only; no script surface.
#include <memory>
#include <string>

#include "engine/Component.h"

namespace engine::ui {
class Text;
class Slider;
}  // namespace engine::ui

class PreloadingView : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "PreloadingView"; }

    std::shared_ptr<engine::ui::Text> processTxt;
    std::shared_ptr<engine::ui::Slider> processSlider;

    // A new view under "2dUICanvas"; an error when the template or the canvas object is missing.
    static std::shared_ptr<PreloadingView> Create();
    // Shows value followed by "%" (37.5 -> "37.5%") and sets the slider to it.
    void SetProcess(float value);

    // The text SetProcess shows for a value.
    static std::string ProcessText(float value);
    // Registers the component type and the built-in template (a root with the view, a text and
    // a slider from 0 to 100); once.
    static void RegisterTemplate();
};
