/*
 * Holds screen settings as plain process-wide values that setters store and getters return; no
 * display is queried or changed here. Size and safe area are the two with rules of their own.
 */
#include "Screen.h"

#include <algorithm>

namespace engine {

namespace {
struct ScreenState {
    int width = 1920;
    int height = 1080;
    float dpi = 320;
    Rect safeArea{};
    ScreenOrientation orientation = ScreenOrientation::AutoRotation;
    int sleepTimeout = SleepTimeout::SystemSetting;
};
ScreenState& S() {
    static ScreenState s;
    return s;
}
}  // namespace

bool Screen::autorotateToPortrait = true;
bool Screen::autorotateToPortraitUpsideDown = true;
bool Screen::autorotateToLandscapeLeft = true;
bool Screen::autorotateToLandscapeRight = true;

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
void Screen::SetResolution(int w, int h) {
    // Keeps both sides at 1 or more, so SetResolution(0, -5) gives 1 by 1.
    S().width = std::max(1, w);
    S().height = std::max(1, h);
}
float Screen::dpi() { return S().dpi; }
void Screen::SetDpi(float d) { S().dpi = d; }
Rect Screen::safeArea() {
    const Rect& r = S().safeArea;
    // An area without size means the whole screen. It is worked out on each read and so follows
    // SetResolution, while an area set explicitly stays as given.
    if (r.width <= 0 || r.height <= 0) return Rect{0, 0, static_cast<float>(S().width), static_cast<float>(S().height)};
    return r;
}
void Screen::SetSafeArea(const Rect& r) { S().safeArea = r; }
ScreenOrientation Screen::orientation() { return S().orientation; }
void Screen::SetOrientation(ScreenOrientation o) { S().orientation = o; }
int Screen::sleepTimeout() { return S().sleepTimeout; }
void Screen::SetSleepTimeout(int v) { S().sleepTimeout = v; }

}  // namespace engine
