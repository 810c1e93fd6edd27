#pragma once
// A booted application whose script host is reached from a test: Set(name, value) makes a
// C++ value a script global. One per test process (tests run one to a process).
#include <gtest/gtest.h>

#include <memory>

#include "AppHarness.h"

namespace testsupport {

class ScriptAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<AppHarness>(AppHarness::Files{});
        app->Step();
        app->Run("function __set(k, v) _G[k] = v end");
    }
    template <class T>
    void Set(const char* name, const T& value) {
        app->State().CallGlobal("__set", name, value);
    }
    std::unique_ptr<AppHarness> app;
};

}  // namespace testsupport
