#pragma once
// Boots the whole application for one test: a package zip made from the given files (below
// "assets/"), a fresh writable folder, the first scene with the application root and the UI
// root, and the script host started by the root's wake. Run(code) runs a snippet in the host's
// runtime; scripts assert with error(). A package without a bundle manifest
// ("assetbundle/assetbundle") gets an empty one, as every installed package has one.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "TempDir.h"
#include "ZipFixture.h"
#include "app/GameApplication.h"
#include "app/LuaEngine.h"
#include "app/RuntimeHooks.h"
#include "engine/Application.h"
#include "engine/assets/BundleWriter.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "java/JavaHost.h"
#include "lua/State.h"
#include "widgets/UIRoot2d.h"

namespace testsupport {

class AppHarness {
public:
    using Files = std::map<std::string, std::string>;  // logical path -> bytes

    explicit AppHarness(const Files& packageFiles, bool boot = true) {
        engine::Application::SetPersistentDataPath((m_dir / "data").string());
        std::filesystem::create_directories(m_dir / "data");
        std::vector<ZipEntry> entries{{"assets/", ""}};
        for (const auto& [path, bytes] : packageFiles) entries.push_back({"assets/" + path, bytes});
        if (!packageFiles.count(kManifestFile)) entries.push_back({"assets/" + std::string(kManifestFile), EmptyManifest()});
        WriteZip(m_dir / "game.apk", entries);
        engine::Application::SetPackage((m_dir / "game.apk").string(), "assets/");
        if (boot) Boot();
    }

    void Boot(float referenceHeight = 750) {
        Orv::RegisterRuntimeHooks();
        // The host's Java side answers the border report of the start-up (a test may register its own).
        if (!java::JavaHost::HasStatic("com/orv/lib/BorderManager", "onScreenSize"))
            java::JavaHost::RegisterStatic("com/orv/lib/BorderManager", "onScreenSize", [](const java::StringMap&) { return java::Value{}; });
        m_driver = std::make_unique<FrameDriver>([referenceHeight] {
            auto ui = engine::GameObject::Create("UIRoot", true);
            ui->AddComponent<engine::CanvasScaler>()->referenceResolution = {1334, referenceHeight};
            ui->AddComponent<Orv::UIRoot2d>();
            engine::GameObject::Create("GameApplication")->AddComponent<Orv::KelGameApplication>();
        });
    }

    // Writes a file into a writable folder ("Update", "ZipUpdate", ...).
    void WriteWritable(const std::string& rel, const std::string& bytes) {
        TempDir::WriteAt(m_dir / "data" / rel, bytes);
    }
    std::string Writable() const { return (m_dir / "data").string(); }

    lua::State& State() {
        auto host = Orv::LuaEngine::Current();
        if (!host || !host->LuaState()) throw std::runtime_error("no script runtime is open");
        return *host->LuaState();
    }
    void Run(const std::string& code) { State().DoString(code, "=test"); }
    template <class T>
    T Eval(const std::string& expr) {
        State().DoString("function __eval() return " + expr + " end", "=test");
        return State().GetFunction("__eval").Call<T>();
    }

    FrameDriver& Driver() { return *m_driver; }
    void Step(float dt = 1.0f / 60.0f) { m_driver->Step(dt); }
    void Steps(int n, float dt = 1.0f / 60.0f) { m_driver->Steps(n, dt); }

    static constexpr const char* kManifestFile = "assetbundle/assetbundle";
    // A manifest bundle that lists no bundle.
    static std::string EmptyManifest() {
        engine::BundleWriter writer("assetbundle");
        writer.AddJson(engine::AssetKind::Manifest, "AssetBundleManifest", nlohmann::json{{"bundles", nlohmann::json::array()}});
        std::vector<uint8_t> bytes;
        std::string error;
        if (!writer.WriteToMemory(bytes, &error)) throw std::runtime_error("EmptyManifest: " + error);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    TempDir m_dir;
    std::unique_ptr<FrameDriver> m_driver;
};

}  // namespace testsupport
