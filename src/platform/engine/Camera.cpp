#include "Camera.h"

#include <algorithm>
#include <cmath>

#include "EnabledList.h"
#include "Screen.h"

namespace engine {

namespace {
EnabledList<Camera>& Enabled() {
    static EnabledList<Camera> cameras;
    return cameras;
}
}  // namespace

void Camera::SetRect(const Rect& r) {
    auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    float x0 = std::clamp(finite(r.x, 0), 0.0f, 1.0f);
    float y0 = std::clamp(finite(r.y, 0), 0.0f, 1.0f);
    float x1 = std::clamp(finite(r.x + r.width, 1), 0.0f, 1.0f);
    float y1 = std::clamp(finite(r.y + r.height, 1), 0.0f, 1.0f);
    m_rect = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    return Rect{m_rect.x * w, m_rect.y * h, m_rect.width * w, m_rect.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
    const Rect p = pixelRect();
    return p.height > 0 ? p.width / p.height : 1.0f;
}

void Camera::OnEnable() { Enabled().Add(std::static_pointer_cast<Camera>(shared_from_this())); }

void Camera::OnDisable() { Enabled().Remove(this); }

std::vector<std::shared_ptr<Camera>> Camera::allCameras() { return Enabled().Live(); }

int Camera::allCamerasCount() { return static_cast<int>(allCameras().size()); }

}  // namespace engine
