#pragma once
// The tutorial spotlight: on a full-screen UI image whose material darkens the interface around
// a round hole ("_Center", "_Silder", both in the local units of the scene's canvas). When it
// wakes it measures its target, opens the hole wide enough to uncover the whole canvas and then
// closes it smoothly onto the target. A "Test" button of the immediate-mode GUI measures again.
// Main thread only.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Canvas;
class Material;
namespace ui {
class Image;
}
}  // namespace engine

class Guide : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "Guide"; }

    std::shared_ptr<engine::ui::Image> target;
    std::shared_ptr<engine::Material> material;
    float diameter = 0;
    float current = 0;
    engine::Vector3 corners[4];
    float yVelocity = 0;

    static constexpr float kSmoothTime = 0.3f;

    // The world point's x and y taken as a screen point, in the local space of the canvas's
    // rectangle, through the camera on the canvas's own object (none: a screen overlay);
    // (0, 0) when the conversion fails.
    static engine::Vector2 WordToCanvasPos(const std::shared_ptr<engine::Canvas>& canvas, const engine::Vector3& world);
    // Measures the target and opens the hole; stops where something it needs is missing.
    void SetUp();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    int64_t m_guiToken = 0;
};

// Registers the component type for templates (once).
void RegisterGuideType();
