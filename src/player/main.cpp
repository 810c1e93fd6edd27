// orv-player: runs the framework headless on a content package.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "FirstScene.h"
#include "PlayerOptions.h"
#include "app/RuntimeHooks.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"

namespace {

struct StartupWatch {
    bool failed = false;
    std::string message;
};

int Run(const orvplayer::Options& opt) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(opt.dataPath, ec);
    if (ec) {
        std::fprintf(stderr, "orv-player: cannot create the data folder %s: %s\n", opt.dataPath.c_str(),
                     ec.message().c_str());
        return 2;
    }
    engine::Application::SetPersistentDataPath(opt.dataPath);
    engine::Application::SetPackage(opt.packagePath, "assets/");
    engine::Application::SetPlatform(opt.platform);
    engine::Screen::SetResolution(opt.width, opt.height);

    engine::Player player;
    StartupWatch watch;
    const int64_t hook = engine::Debug::AddLogHook([&](const std::string& msg, const std::string& stack, engine::LogType t) {
        if (t == engine::LogType::Exception && !watch.failed) {
            watch.failed = true;
            watch.message = msg + (stack.empty() ? "" : "\n" + stack);
        }
    });
    Orv::RegisterRuntimeHooks();
    engine::SceneManager::AddScene("Main", orvplayer::BuildFirstScene);
    player.Boot();
    player.Step(0.0f);  // the first frame runs the starts
    engine::Debug::RemoveLogHook(hook);
    if (watch.failed) {
        std::fprintf(stderr, "orv-player: start-up failed: %s\n", watch.message.c_str());
        return 1;
    }

    using clock = std::chrono::steady_clock;
    const auto wallStart = clock::now();
    auto last = wallStart;
    double simulated = 0;
    int frames = 1;
    while (player.IsRunning()) {
        if (opt.maxFrames > 0 && frames >= opt.maxFrames) break;
        if (opt.maxSeconds > 0 && simulated >= opt.maxSeconds) break;
        float dt;
        if (opt.fixedStep > 0) {
            dt = static_cast<float>(opt.fixedStep);
        } else {
            const int fps = engine::Application::targetFrameRate();
            if (fps > 0) {
                const auto frameEnd = last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
                std::this_thread::sleep_until(frameEnd);
            }
            const auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        player.Step(dt);
        simulated += dt;
        ++frames;
    }
    if (player.IsRunning()) {
        engine::Application::Quit(0);
        player.Step(0.0f);
    }
    engine::Debug::Log("orv-player: " + std::to_string(frames) + " frames, " + std::to_string(simulated) + " s");
    return engine::Application::exitCode();
}

}  // namespace

int main(int argc, char** argv) {
    orvplayer::Options opt;
    std::string error;
    if (!orvplayer::ParseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "orv-player: %s\n%s", error.c_str(), orvplayer::Usage().c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(orvplayer::Usage().c_str(), stdout);
        return 0;
    }
    return Run(opt);
}
