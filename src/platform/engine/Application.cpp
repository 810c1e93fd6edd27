/*
 * Keeps the application-wide settings and requests in one AppState, which the static methods of
 * Application read and write through S(). Most setters just store a value for others to read. Quit
 * only records the request and its exit code, and whoever runs the frames polls isQuitRequested
 * and ends the application. The hooks and quitting handlers are stored here until the player takes
 * or raises them.
 */
#include "Application.h"

#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "Debug.h"
#include "HandlerList.h"

namespace engine {

namespace {
// The defaults hold until the host sets its own values. Only the quit request and exit code are
// atomic; the other members have no protection against use from several threads.
struct AppState {
    std::string dataPath = (std::filesystem::temp_directory_path() / "orv-data").string();
    std::string packagePath;
    std::string appDataPath;
    std::string assetPrefix = "assets/";
    std::string version = "1.0.0";
    std::string identifier = "com.orv.hello";
    std::string systemLanguage = "English";
    RuntimePlatform platform = RuntimePlatform::Linux;
    int targetFrameRate = -1;
    bool runInBackground = false;
    ProductSettings settings;
    std::vector<std::string> openedURLs;
    std::atomic<bool> quitRequested{false};
    std::atomic<int> exitCode{0};
    bool playing = false;
    std::vector<std::function<void()>> hooks;
    HandlerList<void()> quitting;
};
// Built on first use, so it can be called from static initialisers too.
AppState& S() {
    static AppState s;
    return s;
}
}  // namespace

const char* RuntimePlatformName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::Linux: return "Linux";
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IOS: return "IOS";
        case RuntimePlatform::Windows: return "Windows";
        case RuntimePlatform::MacOS: return "MacOS";
        case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
    }
    // Reached only for a value outside the enum, such as one cast from an integer.
    return "Linux";
}

// Ignores case and accepts "osx" and "webgl" as second names. `out` is left unchanged when the
// name is unknown.
bool ParseRuntimePlatform(const std::string& name, RuntimePlatform& out) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "linux") out = RuntimePlatform::Linux;
    else if (n == "android") out = RuntimePlatform::Android;
    else if (n == "ios") out = RuntimePlatform::IOS;
    else if (n == "windows") out = RuntimePlatform::Windows;
    else if (n == "macos" || n == "osx") out = RuntimePlatform::MacOS;
    else if (n == "webgl" || n == "webglplayer") out = RuntimePlatform::WebGLPlayer;
    else return false;
    return true;
}

// The field names differ from the methods: S().dataPath is the writable folder, while dataPath()
// returns S().appDataPath. The references show later changes made by the setters.
const std::string& Application::persistentDataPath() { return S().dataPath; }
const std::string& Application::dataPath() { return S().appDataPath; }
void Application::SetDataPath(const std::string& path) { S().appDataPath = path; }
void Application::SetPersistentDataPath(const std::string& path) { S().dataPath = path; }
std::string Application::temporaryCachePath() {
    // A sibling of the data folder, as on a device: paths below the data folder count as the
    // writable content, so the cache must not lie there.
    std::string data = S().dataPath;
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    // "/data/files/" gives "/data/files.cache"; with the slash kept it would be
    // "/data/files/.cache", inside the data folder.
    return data + ".cache";
}
const std::string& Application::packagePath() { return S().packagePath; }
const std::string& Application::packageAssetPrefix() { return S().assetPrefix; }
void Application::SetPackage(const std::string& path, const std::string& assetPrefix) {
    S().packagePath = path;
    S().assetPrefix = assetPrefix;
}
std::string Application::streamingAssetsPath() {
    std::string prefix = S().assetPrefix;
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    // The default prefix "assets/" loses its slash, so the path ends in "!/assets".
    return S().packagePath + "!/" + prefix;
}
const std::string& Application::version() { return S().version; }
void Application::SetVersion(const std::string& v) { S().version = v; }
const std::string& Application::identifier() { return S().identifier; }
void Application::SetIdentifier(const std::string& id) { S().identifier = id; }
const std::string& Application::systemLanguage() { return S().systemLanguage; }
void Application::SetSystemLanguage(const std::string& name) { S().systemLanguage = name; }
RuntimePlatform Application::platform() { return S().platform; }
void Application::SetPlatform(RuntimePlatform p) { S().platform = p; }
bool Application::isMobilePlatform() {
    return S().platform == RuntimePlatform::Android || S().platform == RuntimePlatform::IOS;
}
int Application::targetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
bool Application::runInBackground() { return S().runInBackground; }
void Application::SetRunInBackground(bool v) { S().runInBackground = v; }
ProductSettings& Application::settings() { return S().settings; }

void Application::OpenURL(const std::string& url) {
    S().openedURLs.push_back(url);
    Debug::Log("Application.OpenURL: " + url);
}

const std::vector<std::string>& Application::openedURLs() { return S().openedURLs; }

void Application::Quit(int exitCode) {
    // Stored before the flag, so a thread that sees the request also sees its exit code.
    S().exitCode = exitCode;
    S().quitRequested = true;
}
bool Application::isQuitRequested() { return S().quitRequested; }
int Application::exitCode() { return S().exitCode; }
bool Application::isPlaying() { return S().playing; }
void Application::SetPlaying(bool p) { S().playing = p; }
// The exit code is kept; only the request is withdrawn.
void Application::ClearQuitRequest() { S().quitRequested = false; }

void Application::AddAfterFirstSceneHook(std::function<void()> hook) { S().hooks.push_back(std::move(hook)); }
// The swap empties the stored list, so each hook is handed out once, and a hook added while the
// taken ones run waits for the next call.
std::vector<std::function<void()>> Application::TakeAfterFirstSceneHooks() {
    std::vector<std::function<void()>> out;
    out.swap(S().hooks);
    return out;
}

// The returned token is what RemoveQuittingHandler needs, since function objects cannot be
// compared with each other.
int64_t Application::AddQuittingHandler(std::function<void()> handler) { return S().quitting.Add(std::move(handler)); }
void Application::RemoveQuittingHandler(int64_t token) { S().quitting.Remove(token); }
void Application::RaiseQuitting() { S().quitting.Raise(); }

}  // namespace engine
