/*
 * The touch, key and gravity calls only queue what happened; BeginFrame applies the queue, and the
 * getters then give the same answers until the next BeginFrame. The mouse has no events of its
 * own: its position and button come from the first touch in the list. The UI is told last, from a
 * separate list holding just the events that took effect. Everything sits in one shared state, so
 * BeginFrame must run once per frame for the one-frame flags to mean what they say.
 */
#include "Input.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "ui/UIInput.h"

namespace engine {

namespace {

enum class EventKind { Down, Move, Up, Cancel };

struct Pending {
    EventKind kind;
    int32_t finger;
    Vector2 position;
};

struct State {
    std::vector<Touch> touches;
    std::vector<Pending> pending;
    std::vector<KeyCode> pendingKeys;
    std::vector<KeyCode> keysDown;
    std::optional<Vector3> pendingGravity;
    Gyroscope gyro;
    Vector2 mouse;
    Vector2 mouseDelta;  // the mouse position's change at the last frame start
    float axisSensitivity = 0.1f;
    bool mouseDown = false;
    bool mouseUp = false;
};

State& S() {
    static State s;
    return s;
}

bool Finite(const Vector2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Skips touches that are over, so a finger can lift and land again within one frame and get a
// second entry. The pointer is good only until the list next grows or shrinks.
Touch* Find(std::vector<Touch>& touches, int32_t finger) {
    for (auto& t : touches)
        if (t.fingerId == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

bool Ending(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

// An index out of range gives a default touch instead of failing.
Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(index)] : Touch{};
}

const std::vector<Touch>& Input::touches() { return S().touches; }

Vector3 Input::mousePosition() { return {S().mouse.x, S().mouse.y, 0}; }

bool Input::GetMouseButton(int button) {
    const auto& t = S().touches;
    // A touch that ended this frame no longer counts as held, so this is false in the frame where
    // GetMouseButtonUp is true.
    return button == 0 && !t.empty() && !Ending(t.front().phase);
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && S().mouseDown; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && S().mouseUp; }

bool Input::GetKeyDown(KeyCode key) {
    const auto& k = S().keysDown;
    return std::find(k.begin(), k.end(), key) != k.end();
}

bool Input::anyKeyDown() { return !S().keysDown.empty() || S().mouseDown; }

Gyroscope& Input::gyro() { return S().gyro; }

float Input::GetAxis(const std::string& axisName) {
    const State& s = S();
    const bool x = axisName == "Mouse X";
    // An unknown axis name throws rather than reading as 0.
    if (!x && axisName != "Mouse Y") throw std::invalid_argument("Input Axis " + axisName + " is not setup");
    // The touch's own delta is used while there is one, because the mouse position jumps when a
    // new finger lands elsewhere, though that finger has not moved. A move of 20 pixels at the
    // initial sensitivity of 0.1 reads as 2.
    const Vector2 d = s.touches.empty() ? s.mouseDelta : s.touches.front().deltaPosition;
    return (x ? d.x : d.y) * s.axisSensitivity;
}

float Input::mouseAxisSensitivity() { return S().axisSensitivity; }

void Input::SetMouseAxisSensitivity(float factor) {
    if (std::isfinite(factor)) S().axisSensitivity = factor;
}

void Input::TouchDown(int32_t f, const Vector2& p) {
    if (Finite(p)) S().pending.push_back({EventKind::Down, f, p});
}
void Input::TouchMove(int32_t f, const Vector2& p) {
    if (Finite(p)) S().pending.push_back({EventKind::Move, f, p});
}
void Input::TouchUp(int32_t f, const Vector2& p) {
    if (Finite(p)) S().pending.push_back({EventKind::Up, f, p});
}
void Input::TouchCancel(int32_t f) { S().pending.push_back({EventKind::Cancel, f, {}}); }
void Input::KeyDown(KeyCode key) { S().pendingKeys.push_back(key); }
// Between two frames the last finite value wins; gyro shows it from the next BeginFrame on.
void Input::SetGravity(const Vector3& g) {
    if (std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z)) S().pendingGravity = g;
}

void Input::BeginFrame() {
    State& s = S();
    // Last frame's ended touches go; the others stand still until an event moves them.
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(), [](const Touch& t) { return Ending(t.phase); }),
                    s.touches.end());
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Emptied before the swap, so a key reads as down for one frame only and the pending list
    // starts empty.
    s.keysDown.clear();
    s.keysDown.swap(s.pendingKeys);
    if (s.pendingGravity) s.gyro.gravity = *s.pendingGravity;
    s.pendingGravity.reset();

    std::vector<int32_t> began;
    // Events are applied in the order they arrived, since a press, move and release of one finger
    // may all be in the same batch.
    auto events = std::move(s.pending);
    s.pending.clear();
    // What the dispatcher is told, in the order it happened.
    std::vector<Pending> toUi;
    for (const auto& e : events) {
        // Looked up afresh for each event, because adding a touch may move the others in memory.
        Touch* t = Find(s.touches, e.finger);
        switch (e.kind) {
            case EventKind::Down:
                // A second press of a finger that is already down is dropped. This continue
                // belongs to the loop, so it also skips the line that passes the event on to the
                // UI.
                if (t) continue;
                s.touches.push_back({e.finger, e.position, {}, TouchPhase::Began});
                began.push_back(e.finger);
                break;
            case EventKind::Move:
                if (!t) continue;
                // Several moves in a frame add up: from 10 to 13 to 18 gives 3 + 5 = 8.
                t->deltaPosition = t->deltaPosition + (e.position - t->position);
                t->position = e.position;
                // A touch that began this frame stays Began even if it also moved, so its start is
                // not lost.
                if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                break;
            case EventKind::Up:
            case EventKind::Cancel: {
                if (!t) continue;
                // A cancel carries no position, so the touch ends where it last was. This is also
                // why the UI entry is made here with that position and not with the event's.
                Vector2 at = e.kind == EventKind::Up ? e.position : t->position;
                t->deltaPosition = t->deltaPosition + (at - t->position);
                t->position = at;
                t->phase = e.kind == EventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
                toUi.push_back({e.kind, e.finger, at});
                continue;
            }
        }
        toUi.push_back({e.kind, e.finger, e.position});
    }
    s.mouseDown = false;
    s.mouseUp = false;
    const Vector2 mouseBefore = s.mouse;
    // With no touches the mouse stays at its last position and its delta is 0.
    if (!s.touches.empty()) {
        const Touch& first = s.touches.front();
        s.mouse = first.position;
        // A touch that began and ended within the frame is down and up in it.
        s.mouseDown = std::find(began.begin(), began.end(), first.fingerId) != began.end();
        s.mouseUp = Ending(first.phase);
    }
    s.mouseDelta = s.mouse - mouseBefore;
    // Runs once the touches and mouse values are final, so UI code that reads Input sees the
    // finished frame. Events it queues in turn go to the pending list and wait for the next frame.
    for (const auto& e : toUi) {
        switch (e.kind) {
            case EventKind::Down: ui::UIInput::PressAt(e.position, e.finger); break;
            case EventKind::Move: ui::UIInput::MoveAt(e.position, e.finger); break;
            case EventKind::Up:
            // The UI sees a cancel as a plain release at the touch's last position.
            case EventKind::Cancel: ui::UIInput::ReleaseAt(e.position, e.finger); break;
        }
    }
}

// The sensitivity is a setting, not input: it survives.
void Input::Reset() {
    const float sensitivity = S().axisSensitivity;
    // Events still queued are dropped too, so nothing from before the reset shows up in the next
    // frame.
    S() = State{};
    S().axisSensitivity = sensitivity;
}

}  // namespace engine
