/*
 * Owns one engine player for as long as the driver lives; the scene callback goes in at boot, and
 * frames advance only when a test asks for them.
 */
#pragma once
// Boots the engine stand-in for one test and steps frames.
#include <functional>
#include <memory>

#include "engine/Debug.h"
#include "engine/Player.h"

namespace testsupport {

class FrameDriver {
public:
    explicit FrameDriver(std::function<void()> firstScene = nullptr, bool boot = true) {
        engine::Debug::SetConsoleEcho(false);
        m_player = std::make_unique<engine::Player>();
        // Without boot the callback is not used, and the test can boot through player().
        if (boot) m_player->Boot(std::move(firstScene));
    }
    engine::Player& player() { return *m_player; }
    void Step(float dt = 1.0f / 60.0f) { m_player->Step(dt); }
    void Steps(int n, float dt = 1.0f / 60.0f) { m_player->StepFrames(n, dt); }

private:
    std::unique_ptr<engine::Player> m_player;
};

}  // namespace testsupport
