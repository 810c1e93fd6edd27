#pragma once
// The frame driver. Boot builds the first scene; Step(dt) runs one frame:
//   input (what was injected takes effect; touches reach the UI dispatcher); starts; fixed
//   steps; update (the colliders' mouse events, behaviours, routines, main-thread posts); late
//   update and the frame counter; render (render hooks such as the UI's mesh rebuild, then the
//   cameras by depth with the behaviours' after-render callbacks); the immediate-mode GUI pass;
//   end of frame (routines); scene loads;
//   quit.
// Deferred destroys take effect at the end of each phase.
#include <cstdint>
#include <functional>

namespace engine {

class Player {
public:
    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player* Current();

    // Builds scene 0 of the scene list; its objects wake, the after-first-scene hooks run,
    // then its scene-loaded notice fires. Without a scene list, `firstScene` becomes scene 0.
    void Boot(std::function<void()> firstScene = nullptr);
    void Step(float dt);
    // Steps n frames of dt each, stopping early when the application quit.
    void StepFrames(int n, float dt);
    bool IsRunning() const { return m_running; }

    void SetPaused(bool paused);
    void SetFocused(bool focused);

    // Hooks run in the render phase (cameras).
    int64_t AddRenderHook(std::function<void()> hook);
    void RemoveRenderHook(int64_t token);

private:
    void QuitNow();
    bool m_booted = false;
    bool m_running = false;
};

}  // namespace engine
