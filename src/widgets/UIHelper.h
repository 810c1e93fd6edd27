#pragma once
// Factory of small UI objects for scripts: images, buttons, clip masks, nested canvases and
// world-space sprite renderers. Each makes a new object of the given name and puts it under
// the parent keeping its local values (at the scene root without a parent). Main thread only.
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {
class Canvas;
class GameObject;
class Sprite;
class Transform;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace engine

namespace Orv {

class UIHelper {
public:
    using TransformPtr = std::shared_ptr<engine::Transform>;

    // localPosition, given before the object has a parent, is its offset from the anchors (z
    // its depth).
    static std::shared_ptr<engine::ui::Image> CreateImage(const std::string& name, const engine::Color& color,
                                                          const engine::Vector2& size, const engine::Vector2& anchorMin,
                                                          const engine::Vector2& anchorMax, const engine::Vector2& pivot,
                                                          const engine::Vector3& localPosition,
                                                          const TransformPtr& parent = nullptr);
    // An image of the colour unless it is exactly (0, 0, 0, 0); without one the button has no
    // transition.
    static std::shared_ptr<engine::ui::Button> CreateButton(const std::string& name, const engine::Color& color,
                                                            const engine::Vector2& size, const engine::Vector2& anchorMin,
                                                            const engine::Vector2& anchorMax, const engine::Vector2& pivot,
                                                            const engine::Vector3& localPosition,
                                                            const TransformPtr& parent = nullptr);
    // A rectangle that clips its children.
    static std::shared_ptr<engine::GameObject> CreateMask(const std::string& name, const engine::Vector2& size,
                                                          const engine::Vector2& anchorMin, const engine::Vector2& anchorMax,
                                                          const engine::Vector2& pivot, const engine::Vector3& localPosition,
                                                          const TransformPtr& parent = nullptr);
    // A nested canvas (layer "UI", first extra texture channel on) stretched over its parent,
    // with a graphic raycaster. Under the UI root's rootLayer, the root layer is first sized to
    // the screen in UI units (an error in the log, and no sizing, when it has no canvas).
    static std::shared_ptr<engine::Canvas> CreateCanvas(const std::string& name, const TransformPtr& parent);
    // At the local origin, unrotated, at scale 100.
    static std::shared_ptr<engine::GameObject> CreateSpriteRenderer(const std::string& name, const TransformPtr& parent,
                                                                    const std::shared_ptr<engine::Sprite>& sprite);
};

}  // namespace Orv
