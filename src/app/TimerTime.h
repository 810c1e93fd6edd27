#pragma once
// The timer driver's time record: the frame times every timer update reads, and a frame counter
// that the driver advances itself between its rare refreshes from the engine.
#include <cstdint>

namespace Orv {

struct Time {
    // Frames between two refreshes of the record from the engine's clocks.
    static constexpr int32_t kResyncFrames = 1000000;

    float deltaTime = 0;          // scaled frame time of the current frame (the fixed step inside one)
    float unscaledDeltaTime = 0;  // unscaled frame time of the current frame
    int32_t frameCount = 1;       // one up per late phase, refreshed from the engine
    int32_t counter = 1;          // frames left until the next refresh; 1 so the first frame refreshes

    // Filled by the driver, read by nothing in the framework.
    float fixedDeltaTime = 0;
    float fixedTime = 0;
    float maximumDeltaTime = 0.3333333f;
    float timeScale = 1;
    float time = 0;
    float timeSinceLevelLoad = 0;
    float unscaledTime = 0;
    float realtimeSinceStartup = 0;
};

}  // namespace Orv
