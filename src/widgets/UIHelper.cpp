/*
 * Builds UI objects in code, in a fixed order of steps. The image, button and mask factories lay
 * the object out, add its components and attach it to the parent last, while the canvas and sprite
 * factories attach first and set the local values afterwards. Attaching keeps local values, so
 * numbers set before it carry over into the parent's space. CreateCanvas can also change an object
 * it did not make: it may resize the UI root's rootLayer.
 */
#include "UIHelper.h"

#include "assets/AssetsUtils.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/Selectable.h"
#include "widgets/UIRoot2d.h"

namespace Orv {

namespace {

// A new UI object laid out by the values, then put under parent keeping them.
std::shared_ptr<engine::GameObject> LaidOut(const std::string& name, const engine::Vector2& size,
                                            const engine::Vector2& anchorMin, const engine::Vector2& anchorMax,
                                            const engine::Vector2& pivot, const engine::Vector3& localPosition) {
    auto go = engine::GameObject::Create(name, true);
    // The cast is static, so it relies on Create(name, true) giving the object a RectTransform.
    auto rt = std::static_pointer_cast<engine::RectTransform>(go->transform());
    rt->sizeDelta = size;
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->SetLocalPosition(localPosition);
    return go;
}

void Place(const std::shared_ptr<engine::GameObject>& go, const UIHelper::TransformPtr& parent) {
    // A null or destroyed parent is passed as null, which leaves the object at the scene root. The
    // false keeps the local values rather than the world position.
    go->transform()->SetParent(engine::IsAlive(parent) ? parent : nullptr, false);
}

}  // namespace

std::shared_ptr<engine::ui::Image> UIHelper::CreateImage(const std::string& name, const engine::Color& color,
                                                         const engine::Vector2& size, const engine::Vector2& anchorMin,
                                                         const engine::Vector2& anchorMax, const engine::Vector2& pivot,
                                                         const engine::Vector3& localPosition, const TransformPtr& parent) {
    auto go = LaidOut(name, size, anchorMin, anchorMax, pivot, localPosition);
    auto image = go->AddComponent<engine::ui::Image>();
    image->SetColor(color);
    Place(go, parent);
    return image;
}

std::shared_ptr<engine::ui::Button> UIHelper::CreateButton(const std::string& name, const engine::Color& color,
                                                           const engine::Vector2& size, const engine::Vector2& anchorMin,
                                                           const engine::Vector2& anchorMax, const engine::Vector2& pivot,
                                                           const engine::Vector3& localPosition, const TransformPtr& parent) {
    auto go = LaidOut(name, size, anchorMin, anchorMax, pivot, localPosition);
    std::shared_ptr<engine::ui::Image> image;
    // The test is exact and covers all four channels: (0, 0, 0, 0) gives no image, while (1, 1, 1,
    // 0) is just as transparent and still gets one.
    if (!(color.r == 0 && color.g == 0 && color.b == 0 && color.a == 0)) {
        image = go->AddComponent<engine::ui::Image>();
        image->SetColor(color);
    }
    auto button = go->AddComponent<engine::ui::Button>();
    // image is null here when the colour was all zero, so the button has no graphic to tint; the
    // next line turns the transition off for that case.
    button->targetGraphic = image;
    if (!image) button->transition = engine::ui::Selectable::Transition::None;
    Place(go, parent);
    return button;
}

std::shared_ptr<engine::GameObject> UIHelper::CreateMask(const std::string& name, const engine::Vector2& size,
                                                         const engine::Vector2& anchorMin, const engine::Vector2& anchorMax,
                                                         const engine::Vector2& pivot, const engine::Vector3& localPosition,
                                                         const TransformPtr& parent) {
    auto go = LaidOut(name, size, anchorMin, anchorMax, pivot, localPosition);
    // The size and anchors laid out above define the area that children are clipped to.
    go->AddComponent<engine::ui::RectClip>();
    Place(go, parent);
    return go;
}

std::shared_ptr<engine::Canvas> UIHelper::CreateCanvas(const std::string& name, const TransformPtr& parent) {
    auto go = engine::GameObject::Create(name, true);
    go->layer = engine::LayerMask::NameToLayer("UI");
    auto canvas = go->AddComponent<engine::Canvas>();
    // The OR keeps channels that are already on.
    canvas->additionalShaderChannels |= engine::Canvas::TexCoord1;
    auto root = UIRoot2d::GetInstance();
    auto rootLayer = root ? root->rootLayer : nullptr;
    // Just a canvas placed directly under rootLayer leads to the resize. With another parent, a
    // destroyed one or no UI root, the code goes straight on to Place.
    if (engine::IsAlive(parent) && engine::IsAlive(rootLayer) && parent == rootLayer->transform()) {
        auto rootCanvas = rootLayer->GetComponent<engine::Canvas>();
        auto layerRect = std::dynamic_pointer_cast<engine::RectTransform>(rootLayer->transform());
        if (!rootCanvas || !layerRect) {
            // The error does not end the method: the new canvas is still attached and returned,
            // and the layer keeps its size.
            engine::Debug::LogError("UIHelper.CreateCanvas: the root layer \"" + rootLayer->GetName() + "\" has no canvas");
        } else {
            // The layer first takes the screen size in pixels, then its resulting rectangle is
            // divided by the canvas scale. If its anchors coincide, a 1920 x 1080 screen at scale
            // 1.5 gives 1280 x 720 UI units.
            layerRect->sizeDelta = {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
            const float scale = rootCanvas->scaleFactor();
            const engine::Rect r = layerRect->rect();
            layerRect->sizeDelta = {r.width / scale, r.height / scale};
        }
    }
    Place(go, parent);
    auto rt = std::static_pointer_cast<engine::RectTransform>(go->transform());
    rt->pivot = {0.5f, 0.5f};
    // sizeDelta is measured against the span between the anchors, so zero with anchors at (0, 0)
    // and (1, 1) gives the parent's full size and follows later changes of it.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->SetLocalPosition({0, 0, 0});
    rt->sizeDelta = {0, 0};
    go->AddComponent<engine::ui::GraphicRaycaster>();
    return canvas;
}

std::shared_ptr<engine::GameObject> UIHelper::CreateSpriteRenderer(const std::string& name, const TransformPtr& parent,
                                                                   const std::shared_ptr<engine::Sprite>& sprite) {
    auto go = AssetsUtils::NewGameObject(name, false);
    go->AddComponent<engine::SpriteRenderer>()->sprite = sprite;
    Place(go, parent);
    // These are set after attaching, so they count relative to the parent whatever values the new
    // object came with. At scale 100, a sprite 0.64 units wide spans 64 units of its parent.
    auto t = go->transform();
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalRotation(engine::Quaternion::identity());
    t->SetLocalScale({100, 100, 100});
    return go;
}

}  // namespace Orv
