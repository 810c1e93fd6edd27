/*
 * Answers time queries from one static clock that the frame driver advances. While inFixed is set,
 * deltaTime and time give the fixed step's values, so the same script code works in both kinds of
 * step; the unscaled and real times do not switch.
 */
#include "Time.h"

#include "TimeClock.h"

namespace engine {

Time::Clock& Time::clock() {
    static Clock c;
    return c;
}

float Time::deltaTime() { return clock().inFixed ? clock().fixedDeltaTime : clock().deltaTime; }
float Time::unscaledDeltaTime() { return clock().unscaledDeltaTime; }
float Time::time() { return clock().inFixed ? clock().fixedTime : clock().time; }
float Time::unscaledTime() { return clock().unscaledTime; }
double Time::realtimeSinceStartup() { return clock().realtime; }
int Time::frameCount() { return clock().frameCount; }
float Time::fixedDeltaTime() { return clock().fixedDeltaTime; }
// The comparison also turns NaN into the 0.0001 floor.
void Time::setFixedDeltaTime(float v) { clock().fixedDeltaTime = v > 0.0001f ? v : 0.0001f; }
float Time::fixedTime() { return clock().fixedTime; }
float Time::timeScale() { return clock().timeScale; }
void Time::setTimeScale(float v) { clock().timeScale = v < 0 ? 0 : v; }
int Time::captureFramerate() { return clock().captureFramerate; }
void Time::setCaptureFramerate(int v) { clock().captureFramerate = v < 0 ? 0 : v; }
bool Time::inFixedTimeStep() { return clock().inFixed; }

}  // namespace engine
