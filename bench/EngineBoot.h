#pragma once
// Boots the engine stand-in once for a benchmark executable (the player lives to the end).
#include "engine/Debug.h"
#include "engine/Player.h"

namespace benchsupport {

inline engine::Player& BootEngine() {
    static engine::Player* player = [] {
        engine::Debug::SetConsoleEcho(false);
        auto* p = new engine::Player();
        p->Boot();
        return p;
    }();
    return *player;
}

}  // namespace benchsupport
