#pragma once
// The whole application booted from a package that holds audio-clip bundles, frames of 0.25 s,
// the sound manager made, and the audio record and the log captured from there on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "BundleFixture.h"
#include "LogCapture.h"
#include "app/SoundManager.h"
#include "assets/AssetBundleLoader.h"
#include "engine/Time.h"
#include "engine/audio/AudioEvents.h"

namespace soundtest {

constexpr float kFrame = 0.25f;

// The package file of a bundle holding one audio clip of that length, for a logical path.
inline std::pair<std::string, std::string> ClipFile(const std::string& logicalPath, float length) {
    const std::string bundle = Orv::AssetBundleLoader::AssetBundleFullName(logicalPath);
    engine::BundleWriter writer(bundle);
    writer.AddJson(engine::AssetKind::Audio, Orv::AssetBundleLoader::AssetName(logicalPath), {{"length", length}});
    const auto bytes = testsupport::BundleBytes(writer);
    return {Orv::AssetBundleLoader::AssetBundlePath(bundle), std::string(bytes.begin(), bytes.end())};
}

// click 1 s, boom 0.5 s, tick 2 s, theme 8 s, drum 1 s (the music).
inline testsupport::AppHarness::Files PackageFiles(const std::string& mainLua = "function Main() end") {
    testsupport::AppHarness::Files files{{"Lua64/App/Main.lua", mainLua}};
    for (const auto& [path, length] : std::vector<std::pair<std::string, float>>{
             {"Sounds/click", 1.0f}, {"Sounds/boom", 0.5f}, {"Sounds/tick", 2.0f}, {"Music/theme", 8.0f}, {"Music/drum", 1.0f}})
        files.insert(ClipFile(path, length));
    return files;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<testsupport::AppHarness>(PackageFiles());
        app->Step(kFrame);
        sound = Orv::SoundManager::Instance();
        engine::AudioEvents::Clear();
        log.Clear();
    }
    void Frames(int n) { app->Steps(n, kFrame); }

    // "<kind> <clip> <volume>" of every recorded event since SetUp (or the last Clear).
    static std::vector<std::string> Heard() {
        std::vector<std::string> out;
        for (const auto& e : engine::AudioEvents::All()) {
            std::string volume = std::to_string(e.volume);
            volume.erase(volume.find_last_not_of('0') + 1);
            if (volume.back() == '.') volume.pop_back();
            out.push_back(std::string(engine::AudioEventKindName(e.kind)) + " " + e.clip + " " + volume);
        }
        return out;
    }

    testsupport::LogCapture log;
    std::unique_ptr<testsupport::AppHarness> app;
    std::shared_ptr<Orv::SoundManager> sound;
};

}  // namespace soundtest
