#pragma once
// The screen: size (never 0), safe area, orientation with its auto-rotation switches and the
// sleep time-out.
#include "Math.h"

namespace engine {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

namespace SleepTimeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

class Screen {
public:
    static int width();
    static int height();
    static void SetResolution(int width, int height);
    static float dpi();
    static void SetDpi(float dpi);
    static Rect safeArea();
    static void SetSafeArea(const Rect& r);  // an empty rect means the whole screen

    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation o);
    static bool autorotateToPortrait, autorotateToPortraitUpsideDown, autorotateToLandscapeLeft,
        autorotateToLandscapeRight;

    static int sleepTimeout();
    static void SetSleepTimeout(int v);
};

}  // namespace engine
