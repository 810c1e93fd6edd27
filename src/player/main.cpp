// orv-player: runs the framework headless on a content package.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <fstream>

#include "AssetProbe.h"
#include "FirstScene.h"
#include "NativeAnswers.h"
#include "PackageWriter.h"
#include "files/ContentKey.h"
#include "http/GoogleTranslator.h"
#include "files/FileUtils.h"
#include "network/NetworkState.h"
#include "PlayerOptions.h"
#include "app/GameApplication.h"
#include "app/RuntimeHooks.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"

namespace {

constexpr const char* kWelcomeFile = "Data/welcome.txt";
constexpr const char* kProbeTemplate = "UI/Panels/Hello";  // awaited in C++ once the start-up is through

// The package as a zip: a folder is packed into the writable folder's temporary area first.
std::string PreparePackage(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    // The error code picks the overloads that do not throw. A path that cannot be examined is thus
    // reported as not existing.
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        error = "the package " + path + " does not exist";
        return {};
    }
    // Anything that is not a folder is handed on unchanged; whether it really is a zip is not
    // checked here.
    if (!fs::is_directory(path, ec)) return path;
    const fs::path zip = fs::path(engine::Application::temporaryCachePath()) / "package.zip";
    fs::create_directories(zip.parent_path(), ec);
    // The packer writes its reason into error, and the next line puts the path in front of it.
    if (!Orv::PackFolderToPackage(path, zip.string(), &error)) {
        error = "cannot pack " + path + ": " + error;
        return {};
    }
    return zip.string();
}

// Sets up the global state, boots the player and steps it until a limit or a quit ends the run.
// Returns 2 when the set-up fails, 1 when the start-up fails, and otherwise the application's own
// exit code.
int Run(const orvplayer::Options& opt) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(opt.dataPath, ec);
    if (ec) {
        std::fprintf(stderr, "orv-player: cannot create the data folder %s: %s\n", opt.dataPath.c_str(),
                     ec.message().c_str());
        return 2;
    }
    // Set before the package is prepared, since a folder is packed below the application's
    // temporary path.
    engine::Application::SetPersistentDataPath(opt.dataPath);
    std::string error;
    const std::string package = PreparePackage(opt.packagePath, error);
    if (package.empty()) {
        std::fprintf(stderr, "orv-player: %s\n", error.c_str());
        return 2;
    }
    engine::Application::SetPackage(package, "assets/");
    engine::Application::SetDataPath(package);
    // A secret from the first line of a file (trailing blanks dropped).
    auto readKey = [](const std::string& file, const char* what, std::string& key) {
        std::ifstream in(file);
        // An empty file has no first line to read, so it is reported just like one that cannot be
        // opened.
        if (!in || !std::getline(in, key)) {
            std::fprintf(stderr, "orv-player: cannot read the %s from %s\n", what, file.c_str());
            return false;
        }
        while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) key.pop_back();
        return true;
    };
    if (!opt.contentKeyFile.empty()) {
        std::string key;
        if (!readKey(opt.contentKeyFile, "content key", key)) return 2;
        Orv::ContentKey::Set(key);
    }
    if (!opt.translateKeyFile.empty()) {
        std::string key;
        if (!readKey(opt.translateKeyFile, "translation API key", key)) return 2;
        Orv::GoogleTranslator::SetAPIKey(key);
    }
    network::NetworkReachability reach;
    // ParseOptions accepts any text for the network, so this is where a wrong kind is caught.
    if (!network::ParseNetworkReachability(opt.network, reach)) {
        std::fprintf(stderr, "orv-player: unknown network kind %s\n", opt.network.c_str());
        return 2;
    }
    network::NetworkState::SetInternetReachability(reach);
    engine::Application::SetPlatform(opt.platform);
    // The resolution comes before PaintScreen, which divides the frame buffer by its current size.
    engine::Screen::SetResolution(opt.width, opt.height);
    orvplayer::PaintScreen();

    engine::Player player;
    // Hooks, host answers and the scene's builder are in place before Boot, so the start-up can
    // rely on them.
    Orv::RegisterRuntimeHooks();
    orvplayer::InstallHostAnswers();
    engine::SceneManager::AddScene("Main", orvplayer::BuildFirstScene);
    player.Boot();
    player.Step(0.0f);  // the first frame runs the starts
    // Only the start-up's own failure ends the player; a routine or callback that a script
    // started and that failed on its own was logged, and the frames go on.
    if (const auto& failure = Orv::GameApplication::StartupFailure()) {
        std::fprintf(stderr, "orv-player: start-up failed: %s\n", failure->c_str());
        return 1;
    }
    // A missing welcome file is no error: without text, nothing is logged.
    if (auto text = Orv::FileUtils::Instance()->GetStringFromFile(kWelcomeFile))
        engine::Debug::Log(std::string("orv-player: ") + kWelcomeFile + ": " + *text);
    orvplayer::StartAssetProbe(kProbeTemplate);

    using clock = std::chrono::steady_clock;
    const auto wallStart = clock::now();
    auto last = wallStart;
    double simulated = 0;
    // The zero-length step above already counts as frame 1. With --frames 3 the loop therefore
    // steps twice, at counts 1 and 2.
    int frames = 1;
    while (player.IsRunning()) {
        if (opt.maxFrames > 0 && frames >= opt.maxFrames) break;
        // The limit is measured in summed frame times, not wall time. With a fixed step of 0.5 and
        // a limit of 1, two steps run here before the loop ends.
        if (opt.maxSeconds > 0 && simulated >= opt.maxSeconds) break;
        float dt;
        if (opt.fixedStep > 0) {
            dt = static_cast<float>(opt.fixedStep);
        } else {
            // Read again on every pass, so a rate changed during the run takes effect at the next
            // frame. Zero or less means no waiting.
            const int fps = engine::Application::targetFrameRate();
            if (fps > 0) {
                // The deadline is one frame after the previous measurement, about 16.7 ms at 60
                // fps. If the work took longer, the deadline has passed, sleep_until returns at
                // once and dt grows to the real time.
                const auto frameEnd = last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
                std::this_thread::sleep_until(frameEnd);
            }
            const auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        // Touches go in before the step of their frame, in command-line order when several share
        // it. The list is scanned in full each time, so the frames need not be sorted. A touch
        // numbered at or beyond the frame limit is not delivered.
        for (const auto& t : opt.touches) {
            if (t.frame != frames) continue;
            const engine::Vector2 at{t.x, t.y};
            switch (t.kind) {
                case orvplayer::TouchEvent::Kind::Down: engine::Input::TouchDown(t.finger, at); break;
                case orvplayer::TouchEvent::Kind::Move: engine::Input::TouchMove(t.finger, at); break;
                case orvplayer::TouchEvent::Kind::Up: engine::Input::TouchUp(t.finger, at); break;
            }
        }
        player.Step(dt);
        simulated += dt;
        ++frames;
    }
    // Reached with the player still running when a limit ended the loop. The quit gets one more
    // step, which the frame count leaves out. A player that stopped by itself skips this, so its
    // exit code is not replaced by 0.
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
    // Help is looked at after parsing succeeded and goes to stdout with code 0, while errors print
    // the usage to stderr with code 2.
    if (opt.help) {
        std::fputs(orvplayer::Usage().c_str(), stdout);
        return 0;
    }
    return Run(opt);
}
