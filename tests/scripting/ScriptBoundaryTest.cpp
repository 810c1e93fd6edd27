// The script boundary under random calls: every listed member with random argument lists, from a
// fixed seed. Each call works or raises a script error; nothing crashes and the frames go on.
// The fuzz target fuzz_script_boundary runs the same driver on libFuzzer's inputs.
#include <gtest/gtest.h>

#include <random>

#include "LogCapture.h"
#include "ScriptBoundary.h"

namespace {

TEST(ScriptBoundary, RandomCallsWorkOrRaiseScriptErrorsAndTheFramesGoOn) {
    testsupport::LogCapture log;
    testsupport::ScriptBoundary boundary(ORV_SURFACE_TABLE);
    ASSERT_GT(boundary.Targets(), 500);
    std::mt19937 random(20261228);
    std::vector<uint8_t> input;
    for (int round = 0; round < 400; ++round) {
        input.resize(8 + random() % 120);
        for (uint8_t& b : input) b = static_cast<uint8_t>(random());
        ASSERT_NO_THROW(boundary.Run(input.data(), input.size())) << "round " << round;
    }
    // Both outcomes occur, and the runtime still answers after all of it.
    EXPECT_GT(boundary.Worked(), 100);
    EXPECT_GT(boundary.Raised(), 100);
}

}  // namespace
