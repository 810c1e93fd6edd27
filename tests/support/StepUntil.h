#pragma once
// Steps frames until a condition holds, for results that worker threads hand to the main
// thread. Each frame takes the usual dt of engine time; between frames the thread yields
// briefly so that the workers can get on. The wait is bounded: false when the condition still
// fails after `maxFrames` frames.
#include <chrono>
#include <functional>
#include <thread>

#include "FrameDriver.h"

namespace testsupport {

inline bool StepUntil(FrameDriver& driver, const std::function<bool()>& done, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        driver.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace testsupport
