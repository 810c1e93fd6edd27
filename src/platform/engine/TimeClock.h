#pragma once
// Private: the state behind Time, advanced by the frame driver.
#include "Time.h"

namespace engine {

struct Time::Clock {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float time = 0;
    float unscaledTime = 0;
    double realtime = 0;
    int frameCount = 0;
    float fixedDeltaTime = 0.02f;
    float fixedTime = 0;
    float fixedAccumulator = 0;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixed = false;
    int captureFramerate = 0;
};

}  // namespace engine
