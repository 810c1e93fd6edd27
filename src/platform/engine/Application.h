#pragma once
// Application services: folders, the installed package, version, platform, frame rate,
// background running, quit, and the record of the product settings.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { Linux, Android, IOS, Windows, MacOS, WebGLPlayer };

const char* RuntimePlatformName(RuntimePlatform p);
bool ParseRuntimePlatform(const std::string& name, RuntimePlatform& out);

// Settings of the host platform that the product sets when it starts.
struct ProductSettings {
    int httpConnectionLimit = 2;   // concurrent HTTP connections per host
    int zipEntryCodePage = 437;    // code page of zip entry names
    int maxWorkerThreads = 0;      // 0: not capped
    int maxIoThreads = 0;
};

class Application {
public:
    // The writable data folder.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(const std::string& path);
    // A folder for temporary files, beside the data folder.
    static std::string temporaryCachePath();

    // The installed package (a zip archive) and the prefix of its asset folder inside it.
    static const std::string& packagePath();
    static const std::string& packageAssetPrefix();
    static void SetPackage(const std::string& path, const std::string& assetPrefix = "assets/");
    // The installed package's asset folder as a path ("<package>!/assets").
    static std::string streamingAssetsPath();
    // The application's own data folder (on a device, the installed package's path); empty
    // until set.
    static const std::string& dataPath();
    static void SetDataPath(const std::string& path);

    static const std::string& version();
    static void SetVersion(const std::string& v);
    // The application identifier ("com.company.product").
    static const std::string& identifier();
    static void SetIdentifier(const std::string& id);
    // The engine's name of the device language ("English", "ChineseSimplified", ...).
    static const std::string& systemLanguage();
    static void SetSystemLanguage(const std::string& name);
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform p);
    static bool isMobilePlatform();

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool runInBackground();
    static void SetRunInBackground(bool v);

    static ProductSettings& settings();

    // Opens an address with the system's handler. Headless, the address is recorded and logged
    // ("Application.OpenURL: " and the address).
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();

    // Ask the application to end; takes effect at the end of the current frame.
    static void Quit(int exitCode = 0);
    static bool isQuitRequested();
    static int exitCode();
    static bool isPlaying();

    // Hooks run once, after the first scene's objects have woken and before its
    // scene-loaded notice.
    static void AddAfterFirstSceneHook(std::function<void()> hook);

    // The quitting notice: handlers run in the order added when the application ends, after
    // every behaviour's OnApplicationQuit and before the objects are destroyed. Main thread.
    static int64_t AddQuittingHandler(std::function<void()> handler);
    static void RemoveQuittingHandler(int64_t token);

private:
    friend class Player;
    static void ClearQuitRequest();
    static std::vector<std::function<void()>> TakeAfterFirstSceneHooks();
    static void RaiseQuitting();
    static void SetPlaying(bool p);
};

}  // namespace engine
