/*
 * Fits a circular opening to a target image and shrinks it frame by frame through two material
 * parameters. SetUp does the measuring: it writes the centre once, stores the final radius in
 * diameter and the starting radius in current. Update then eases current towards diameter. SetUp
 * must have found a material before Update does anything, and the debug button simply runs SetUp
 * again.
 */
#include "Guide.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GUI.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"

using engine::Vector2;
using engine::Vector3;

namespace {

float Distance(const Vector2& a, const Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Null when the component's transform is not a RectTransform; callers must check.
std::shared_ptr<engine::RectTransform> RectOf(const engine::Component& c) {
    return std::dynamic_pointer_cast<engine::RectTransform>(c.transform());
}

}  // namespace

Vector2 Guide::WordToCanvasPos(const std::shared_ptr<engine::Canvas>& canvas, const Vector3& world) {
    if (!engine::IsAlive(canvas)) return {0, 0};
    auto rect = RectOf(*canvas);
    auto cam = canvas->GetComponent<engine::Camera>();
    if (!engine::IsAlive(cam)) cam = nullptr;
    Vector2 local;
    if (!rect || !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {world.x, world.y}, cam, local))
        return {0, 0};
    return local;
}

void Guide::SetUp() {
    auto canvasObject = engine::GameObject::Find("Canvas");
    auto canvas = canvasObject ? canvasObject->GetComponent<engine::Canvas>() : nullptr;
    if (!engine::IsAlive(canvas) || !engine::IsAlive(target)) return;
    auto targetRect = RectOf(*target);
    auto canvasRect = RectOf(*canvas);
    if (!targetRect || !canvasRect) return;

    targetRect->GetWorldCorners(corners);
    // Half the diagonal is the radius of the circle through the target's corners: a 200 by 100
    // target gives about 112.
    diameter = 0.5f * Distance(WordToCanvasPos(canvas, corners[0]), WordToCanvasPos(canvas, corners[2]));
    // Corners 0 and 3 differ in x, 0 and 1 in y: from (100, 100) with x up to 300 and y up to 200
    // the middle is (200, 150).
    const Vector3 mid{corners[0].x + (corners[3].x - corners[0].x) * 0.5f,
                      corners[0].y + (corners[1].y - corners[0].y) * 0.5f, 0};
    const Vector2 centre = WordToCanvasPos(canvas, mid);

    auto image = GetComponent<engine::ui::Image>();
    material = engine::IsAlive(image) ? image->materialForRendering() : nullptr;
    if (!material) return;
    material->SetVector("_Center", {centre.x, centre.y, 0, 0});

    // Overwrites the target's corners, so diameter and centre have to be computed before this.
    canvasRect->GetWorldCorners(corners);
    // The farthest canvas corner decides the radius. The old current takes part, so measuring
    // again never narrows the hole at once.
    for (const auto& c : corners) current = std::max(current, Distance(centre, WordToCanvasPos(canvas, c)));
    material->SetFloat("_Silder", current);
}

void Guide::Awake() { SetUp(); }

void Guide::OnEnable() {
    if (m_guiToken) return;
    auto self = std::static_pointer_cast<Guide>(shared_from_this());
    // The handler holds the component weakly, so the stored callback does not keep it alive.
    std::weak_ptr<Guide> weak = self;
    m_guiToken = engine::GUI::AddHandler(self, [weak] {
        auto g = weak.lock();
        if (g && engine::GUI::Button("Test")) g->SetUp();
    });
}

void Guide::OnDisable() {
    if (!m_guiToken) return;
    engine::GUI::RemoveHandler(m_guiToken);
    // Zero means not registered, which lets the next OnEnable add the handler again.
    m_guiToken = 0;
}

void Guide::Update() {
    if (!engine::IsAlive(material)) return;
    // yVelocity carries the speed from frame to frame and must persist between calls.
    const float next = engine::Mathf::SmoothDamp(current, diameter, yVelocity, kSmoothTime, engine::Mathf::Infinity,
                                                 engine::Time::deltaTime());
    // Once the step is negligible the material is no longer written.
    if (engine::Mathf::Approximately(next, current)) return;
    current = next;
    material->SetFloat("_Silder", current);
}

void RegisterGuideType() {
    static const bool registered = [] {
        engine::ComponentRegistry::Register<Guide>("Guide").Field("target", &Guide::target);
        return true;
    }();
    (void)registered;
}
