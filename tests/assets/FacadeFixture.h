#pragma once
// The whole application booted on a package that holds the facade's test content, so the
// start-up's AssetsUtils.Init reads the manifest from the package; loads then go through
// the real search roots.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "AppHarness.h"
#include "FacadeContent.h"
#include "assets/AssetsUtils.h"
#include "engine/World.h"

namespace facadetest {

using Orv::AssetsUtils;

class FacadeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto files = BuiltPackageFiles();
        files["Lua64/App/Main.lua"] = "function Main() end";
        app = std::make_unique<testsupport::AppHarness>(files);
    }

    // Steps frames until pred holds, giving the worker pool time between frames (a generous
    // bound, not a timing expectation).
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 10000) {
        for (int i = 0; i < maxFrames && !pred(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app->Step();
        }
        return pred();
    }

    // Live scene objects of that name.
    static int CountObjects(const std::string& name) {
        int n = 0;
        for (const auto& go : engine::World::Get().objects())
            if (engine::IsAlive(go) && go->GetName() == name) ++n;
        return n;
    }

    std::unique_ptr<testsupport::AppHarness> app;
};

// Records what a callback of one asset type receives.
template <class T>
struct Received {
    int calls = 0;
    std::shared_ptr<T> last;
    typename AssetsUtils::Callback<T>::Ptr Make() {
        return AssetsUtils::Callback<T>::FromFunction([this](std::shared_ptr<T> asset) {
            ++calls;
            last = std::move(asset);
        });
    }
};

}  // namespace facadetest
