/*
 * Converts points between world, viewport and screen space and runs the render pass of each
 * camera. World points pass through camera space to viewport fractions, scaled by HalfHeight and
 * aspect, and pixelRect takes those to pixels; the reverse path undoes the same steps. No derived
 * value is cached, so a new rectangle, target texture or screen size shows in the next call.
 * OnEnable and OnDisable maintain the shared list that main, allCameras and RenderAll read, while
 * Render publishes its camera through g_current for the length of the pass.
 */
#include "Camera.h"

#include <algorithm>
#include <cmath>

#include "EnabledList.h"
#include "GameObject.h"
#include "Graphics.h"
#include "Screen.h"
#include "Transform.h"
#include "World.h"
#include "assets/RenderTexture.h"

namespace engine {

namespace {
EnabledList<Camera>& Enabled() {
    static EnabledList<Camera> cameras;
    return cameras;
}

std::weak_ptr<Camera> g_current;
}  // namespace

void Camera::SetTargetTexture(std::shared_ptr<RenderTexture> texture) { m_targetTexture = std::move(texture); }

// Clamps edges rather than sizes, so a rectangle hanging over the border loses only the part
// outside: x -0.25 with width 0.5 gives edges 0 and 0.25, hence width 0.25. A NaN x sends both
// horizontal edges to their fallbacks, the full width.
void Camera::SetRect(const Rect& r) {
    auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    float x0 = std::clamp(finite(r.x, 0), 0.0f, 1.0f);
    float y0 = std::clamp(finite(r.y, 0), 0.0f, 1.0f);
    float x1 = std::clamp(finite(r.x + r.width, 1), 0.0f, 1.0f);
    float y1 = std::clamp(finite(r.y + r.height, 1), 0.0f, 1.0f);
    // A negative size puts the far edge before the near one; the floor at 0 makes that an empty
    // rectangle.
    m_rect = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Camera::pixelRect() const {
    const bool toTexture = IsAlive(m_targetTexture);
    const float w = static_cast<float>(toTexture ? m_targetTexture->width() : Screen::width());
    const float h = static_cast<float>(toTexture ? m_targetTexture->height() : Screen::height());
    return Rect{m_rect.x * w, m_rect.y * h, m_rect.width * w, m_rect.height * h};
}

// Rounds instead of truncating, so a product of 639.9999 still counts as 640 pixels.
int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
    const Rect p = pixelRect();
    return p.height > 0 ? p.width / p.height : 1.0f;
}

std::shared_ptr<Camera> Camera::main() {
    for (const auto& cam : Enabled().Live()) {
        auto go = cam->gameObject();
        if (go && go->tag == "MainCamera") return cam;
    }
    return nullptr;
}

Vector3 Camera::ToCameraSpace(const Vector3& world) const {
    auto t = transform();
    if (!t) return world;
    // The offset is taken before the inverse rotation, and FromCameraSpace applies the opposite
    // order; change both together or round trips break. The transform's scale plays no part.
    return t->rotation().Inverse().Rotate(world - t->position());
}

Vector3 Camera::FromCameraSpace(const Vector3& local) const {
    auto t = transform();
    if (!t) return local;
    return t->position() + t->rotation().Rotate(local);
}

// For perspective this is the half height at distance 1, which callers multiply by depth: 60
// degrees gives tan(30°), about 0.577, so about 5.77 at depth 10. The orthographic value must not
// be multiplied.
float Camera::HalfHeight() const {
    if (orthographic) return orthographicSize;
    constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
    return std::tan(fieldOfView * 0.5f * kDegToRad);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 c = ToCameraSpace(world);
    // A perspective point divides by its depth; on the camera's plane it has no projection.
    const float halfH = orthographic ? HalfHeight() : HalfHeight() * c.z;
    const float halfW = halfH * aspect();
    // A zero extent places the point at the centre, 0.5. Behind a perspective camera the extents
    // turn negative and mirror the point, so callers need the sign of z to tell front from back.
    const float nx = halfW != 0 ? c.x / halfW : 0;
    const float ny = halfH != 0 ? c.y / halfH : 0;
    return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, c.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    const float halfH = orthographic ? HalfHeight() : HalfHeight() * v.z;
    const float halfW = halfH * aspect();
    return FromCameraSpace({(v.x * 2 - 1) * halfW, (v.y * 2 - 1) * halfH, v.z});
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const Rect p = pixelRect();
    return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    const Rect p = pixelRect();
    return {p.width != 0 ? (s.x - p.x) / p.width : 0, p.height != 0 ? (s.y - p.y) / p.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(const Vector3& v) const {
    const Vector3 onNear = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    if (orthographic) {
        auto t = transform();
        return Ray(onNear, t ? t->rotation().Rotate({0, 0, 1}) : Vector3{0, 0, 1});
    }
    auto t = transform();
    const Vector3 eye = t ? t->position() : Vector3{};
    // The direction needs a non-zero nearClipPlane: at 0 the near point coincides with the eye.
    return Ray(onNear, onNear - eye);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

float Camera::WorldUnitsPerPixel(float distance) const {
    const float h = pixelRect().height;
    if (h <= 0) return 0;
    // The full view height is twice the half height: orthographic size 5 over 1000 pixels gives
    // 0.01 units per pixel.
    return (orthographic ? HalfHeight() : HalfHeight() * distance) * 2 / h;
}

Matrix4x4 Camera::projectionMatrix() const {
    const float n = nearClipPlane, f = farClipPlane;
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, n, f);
    }
    Matrix4x4 p;
    const float t = HalfHeight();
    // Either case would divide by zero below.
    if (t == 0 || f == n) return Matrix4x4::identity();
    p.m(0, 0) = 1 / (t * aspect());
    p.m(1, 1) = 1 / t;
    // With n = 1 and f = 3 these terms are -2 and -3: z = -1 gives -1 over w = 1, and z = -3 gives
    // 3 over w = 3, so the planes land on -1 and 1.
    p.m(2, 2) = -(f + n) / (f - n);
    p.m(2, 3) = -2 * f * n / (f - n);
    p.m(3, 2) = -1;
    return p;
}

void Camera::Render() {
    // A camera asked to render from inside its own render (by an after-render callback) is
    // already drawing: it does not start over.
    if (!IsAlive(this) || !isActiveAndEnabled() || m_rendering) return;
    auto self = std::static_pointer_cast<Camera>(shared_from_this());
    // Saved because a callback may render another camera inside this pass; restoring it makes this
    // camera current again afterwards.
    auto previous = g_current;
    g_current = self;
    m_rendering = true;
    ++m_renderCount;
    if (IsAlive(m_targetTexture)) m_targetTexture->NoteRendered();
    World::Get().RunRenderObject();
    Graphics::RunImageEffects(*this);
    m_rendering = false;
    g_current = previous;
}

void Camera::RenderAll() {
    // This is a snapshot, so callbacks may enable or disable cameras during the loop. One disabled
    // meanwhile is skipped by the check in Render; one newly enabled waits for the next call.
    auto cameras = allCameras();
    // A depth that is not a number sorts as 0, keeping the order strict.
    auto key = [](const Camera& c) { return std::isnan(c.depth) ? 0.0f : c.depth; };
    std::stable_sort(cameras.begin(), cameras.end(), [&](const auto& a, const auto& b) { return key(*a) < key(*b); });
    for (const auto& cam : cameras) cam->Render();
}

std::shared_ptr<Camera> Camera::current() { return g_current.lock(); }

// Enabling appends, so a camera switched off and on again moves to the end, which can change what
// main returns.
void Camera::OnEnable() { Enabled().Add(std::static_pointer_cast<Camera>(shared_from_this())); }

void Camera::OnDisable() { Enabled().Remove(this); }

std::vector<std::shared_ptr<Camera>> Camera::allCameras() { return Enabled().Live(); }

int Camera::allCamerasCount() { return static_cast<int>(allCameras().size()); }

}  // namespace engine
