/*
 * Builds the loading view in code and drives it. Create first makes sure the view's type and
 * template are registered, then loads the template, copies it under the canvas object and returns
 * the view component; a missing template, canvas or component throws. SetProcess then writes one
 * number to both the text and the slider.
 */
#include "PreloadingView.h"

#include <charconv>
#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace {
const char kTemplatePath[] = "Prefab/PreLoadingView";
const char kCanvasName[] = "2dUICanvas";
}  // namespace

void PreloadingView::RegisterTemplate() {
    static const bool registered = [] {
        engine::ComponentRegistry::Register<PreloadingView>("PreloadingView")
            .Field("processTxt", &PreloadingView::processTxt)
            .Field("processSlider", &PreloadingView::processSlider);
        engine::Resources::AddTemplate(
            kTemplatePath,
            [](const std::shared_ptr<engine::GameObject>& root) {
                auto view = root->AddComponent<PreloadingView>();
                view->processTxt = engine::CreateChild(root, "ProcessText", true)->AddComponent<engine::ui::Text>();
                view->processSlider = engine::CreateChild(root, "ProcessSlider", true)->AddComponent<engine::ui::Slider>();
                // Makes slider positions match percentages: a process value of 50 sits halfway.
                view->processSlider->SetMaxValue(100);
            },
            true);
        return true;
    }();
    (void)registered;
}

std::shared_ptr<PreloadingView> PreloadingView::Create() {
    RegisterTemplate();
    auto tmpl = engine::Resources::Load<engine::GameObject>(kTemplatePath);
    if (!tmpl) throw std::runtime_error(std::string("PreloadingView: no built-in template ") + kTemplatePath);
    // Found before the copy is made, so a missing canvas leaves nothing to remove.
    auto canvas = engine::GameObject::Find(kCanvasName);
    if (!canvas) throw std::runtime_error(std::string("PreloadingView: no scene object ") + kCanvasName);
    auto copy = engine::Instantiate(tmpl, canvas->transform(), false);
    auto view = copy ? copy->GetComponent<PreloadingView>() : nullptr;
    if (!view) {
        // Destroyed before the throw, or the copy would stay under the canvas.
        if (copy) engine::Object::DestroyImmediate(copy);
        throw std::runtime_error(std::string("PreloadingView: the template ") + kTemplatePath + " has no PreloadingView");
    }
    return view;
}

std::string PreloadingView::ProcessText(float value) {
    // The shortest text that reads back as the same value.
    char buf[32];
    // 50 gives "50%" and 0.1f gives "0.1%", without the extra digits of its double value.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr) + "%";
}

void PreloadingView::SetProcess(float value) {
    // Each widget is checked by itself, so a missing one does not stop the other.
    if (engine::IsAlive(processTxt)) processTxt->SetText(ProcessText(value));
    if (engine::IsAlive(processSlider)) processSlider->SetValue(value);
}
