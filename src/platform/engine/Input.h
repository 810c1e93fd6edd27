#pragma once
// The device's input state as the game reads it each frame: touches (finger id, position,
// movement, phase), the mouse (position and button 0, driven by the first touch: touches count
// as the mouse on a touch screen), keys pressed this frame (Escape is the device's back key)
// and the gyroscope's gravity. The player and tests inject input; what is injected between two
// frames takes effect at the start of the next one, so "down this frame" holds for exactly one
// frame. The same step hands each touch to the UI input dispatcher at its position, so one
// injected touch reaches per-frame readers and pointer handlers alike. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Math.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int32_t fingerId = 0;
    Vector2 position;       // screen pixels
    Vector2 deltaPosition;  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { None = 0, Backspace = 8, Return = 13, Escape = 27, Space = 32, Menu = 319 };

struct Gyroscope {
    bool enabled = false;
    // The direction and strength of gravity in the device's frame (units of g).
    Vector3 gravity{0, 0, -1};
};

class Input {
public:
    // Touches of this frame in the order their fingers went down; an ended touch is reported
    // for the frame it ended in and is gone in the next.
    static int touchCount();
    // The touch at `index` (a default touch when out of range).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // The first touch's position (kept after it ends), z 0.
    static Vector3 mousePosition();
    // Button 0 is the first touch: held while it lasts, down in the frame it began, up in the
    // frame it ended. Other buttons are never pressed.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKeyDown(KeyCode key);
    static bool anyKeyDown();

    static Gyroscope& gyro();

    // The pointer-movement axes "Mouse X" and "Mouse Y": the first touch's movement this frame
    // (else the mouse's) in pixels, times the axis sensitivity. Any other name throws
    // std::invalid_argument ("Input Axis <name> is not setup").
    static float GetAxis(const std::string& axisName);
    // The pixels-to-axis factor of both mouse axes (0.1 unless set; a setting of the input
    // system, not of its readers). Not finite: ignored.
    static float mouseAxisSensitivity();
    static void SetMouseAxisSensitivity(float factor);

    // Injection, applied at the start of the next frame. A finger that is already down
    // ignores TouchDown; Move and Up of a finger that is not down are ignored.
    static void TouchDown(int32_t fingerId, const Vector2& position);
    static void TouchMove(int32_t fingerId, const Vector2& position);
    static void TouchUp(int32_t fingerId, const Vector2& position);
    static void TouchCancel(int32_t fingerId);
    static void KeyDown(KeyCode key);
    static void SetGravity(const Vector3& g);

    // The frame's start: applies what was injected and hands the touches that changed to the
    // UI input dispatcher (presses, moves and releases at their positions). The frame driver
    // calls it.
    static void BeginFrame();
    // Forgets every touch, key and pending injection.
    static void Reset();
};

}  // namespace engine
