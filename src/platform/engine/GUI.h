#pragma once
// The immediate-mode GUI: once a frame, after rendering, every registered handler whose
// behaviour is active and enabled lays out its controls. Controls are placed automatically,
// one under the other from the top-left of the screen. Headless there is no pointer over
// them: a test or the driver queues a press by label, and the next pass answers true to the
// first button of that label (a queued press no button claimed is dropped after the pass).
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Math.h"

namespace engine {

class Behaviour;

class GUI {
public:
    struct Control {
        std::string label;
        Rect rect;
    };
    static constexpr float kButtonWidth = 120, kButtonHeight = 30;

    // Lays out a button; true when a press of it is queued for this pass. Outside a pass it
    // records nothing and is false.
    static bool Button(const std::string& label);
    // Queues a press of the button labelled `label` for the next pass.
    static void QueuePress(const std::string& label);
    // The controls laid out in the last pass, in order.
    static const std::vector<Control>& LastPass();

    // `fn` runs in every pass while `owner` is alive, active and enabled; the token removes it.
    static int64_t AddHandler(const std::shared_ptr<Behaviour>& owner, std::function<void()> fn);
    static void RemoveHandler(int64_t token);
    // One pass (the frame driver runs it after the render phase).
    static void RunPass();
    // Forgets handlers, presses and the last pass (a world going away).
    static void Reset();
};

}  // namespace engine
