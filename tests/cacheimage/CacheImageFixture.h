#pragma once
// A booted engine with a writable folder, a loopback image server, a runner component and the
// shared cache instance whose callback records every result.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "LoopbackServer.h"
#include "StepUntil.h"
#include "TempDir.h"
#include "assets/CacheImage.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "files/Base64.h"
#include "network/NetworkState.h"

struct CacheImageFixture : ::testing::Test {
    using Bytes = std::vector<uint8_t>;
    using Net = network::NetworkReachability;
    struct Result {
        std::string base64;
        int width;
        int height;
    };
    struct Runner : engine::Behaviour {};

    testsupport::TempDir dir;
    std::unique_ptr<testsupport::FrameDriver> f;
    testsupport::LoopbackServer server;
    std::shared_ptr<Runner> runner;
    std::vector<Result> results;
    std::unique_ptr<testsupport::LogCapture> log;

    void SetUp() override {
        // The writable folder one level down, so that a name climbing out of it stays in the test's folder.
        std::filesystem::create_directories(Writable());
        engine::Application::SetPersistentDataPath(Writable().string());
        network::NetworkState::SetInternetReachability(Net::ReachableViaLocalAreaNetwork);
        f = std::make_unique<testsupport::FrameDriver>();
        runner = engine::GameObject::Create("runner")->AddComponent<Runner>();
        Orv::CacheImage::Cache(runner, Recorder(results));
        log = std::make_unique<testsupport::LogCapture>();
    }

    static std::shared_ptr<Orv::CacheImage::CacheEvent> Recorder(std::vector<Result>& into) {
        return Orv::CacheImage::CacheEvent::FromFunction(
            [&into](std::string b64, int32_t w, int32_t h) { into.push_back({std::move(b64), w, h}); });
    }
    Orv::CacheImage& Cache() { return *Orv::CacheImage::instences; }

    // Runs the selecting routine on the runner to its end.
    void Load(const std::string& url, const std::string& id) {
        auto handle = runner->StartCoroutine(Cache().SlectLoadTexture(url, id));
        ASSERT_TRUE(testsupport::StepUntil(*f, [&] { return !handle->IsRunning(); })) << url;
    }
    // DownLoad as scripts call it, then frames until `count` results have arrived.
    void DownLoadAndWait(const std::string& url, const std::string& id, std::size_t count = 1) {
        Cache().DownLoad(url, id);
        ASSERT_TRUE(testsupport::StepUntil(*f, [&] { return results.size() >= count; })) << url;
    }

    std::filesystem::path Writable() const { return dir / "data"; }
    std::filesystem::path CacheFile(const std::string& id) const { return Writable() / (id + ".png"); }
    void WriteCacheFile(const std::string& id, const Bytes& png) const {
        testsupport::TempDir::WriteAt(CacheFile(id), std::string(png.begin(), png.end()));
    }
    Bytes ReadCacheFile(const std::string& id) const {
        const std::string s = testsupport::TempDir::Read(CacheFile(id));
        return Bytes(s.begin(), s.end());
    }
    static std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }
    static std::string B64(const Bytes& b) { return Orv::Base64Encode(b); }
};
