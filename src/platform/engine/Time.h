#pragma once
// The engine's clocks. Time moves only when the frame driver steps a frame.

namespace engine {

class Time {
public:
    static float deltaTime();           // frame time x timeScale (the fixed step inside a fixed step)
    static float unscaledDeltaTime();   // frame time as given to the frame driver
    static float time();                // sum of scaled frame times
    static float unscaledTime();        // sum of unscaled frame times
    static double realtimeSinceStartup();
    static int frameCount();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float v);
    static float fixedTime();
    static float timeScale();
    static void setTimeScale(float v);
    static bool inFixedTimeStep();
    // With a capture frame rate above 0 every frame advances the game's clocks by exactly
    // 1 / rate s, whatever time really passed (frames of a recording); 0 (the default) off.
    static int captureFramerate();
    static void setCaptureFramerate(int v);

private:
    friend class Player;
    struct Clock;
    static Clock& clock();
};

}  // namespace engine
