#pragma once
// Content built in the test with the content tool's builder, placed in a fresh folder that is
// made the first search root, and a loader hosted by a behaviour of a booted player.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <chrono>

#include "FrameDriver.h"
#include "TempDir.h"
#include "ZipFixture.h"
#include "engine/Application.h"
#include "assets/AssetBundleLoader.h"
#include "engine/GameObject.h"
#include "engine/assets/ContentBuilder.h"
#include "engine/assets/DataAssets.h"
#include "files/FileUtils.h"

namespace loadertest {

class Host : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "LoaderHost"; }
};

using Loader = Orv::AssetBundleLoader;
using Callback = Loader::LoadAssetAysncFinished;

// Logical paths of the content: each a text asset whose text is its own logical path.
// UI/Panels/Shop needs UI/Common, which needs UI/Base.
inline const std::map<std::string, std::string>& SourceFiles() {
    static const std::map<std::string, std::string> files{
        {"UI/Panels/Shop.txt", "UI/Panels/Shop"}, {"UI/Common.txt", "UI/Common"},
        {"UI/Base.txt", "UI/Base"},               {"UI/Lonely.txt", "UI/Lonely"},
        {"UI/Atlas/Common!Altas.txt", "atlas"},    {"zh/UI/Panels/Shop.txt", "zh/UI/Panels/Shop"},
    };
    return files;
}

// The text of a text asset, "<null>" for anything else.
inline std::string Text(const std::shared_ptr<engine::Object>& asset) {
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(asset);
    return text ? text->text() : "<null>";
}

class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [rel, text] : SourceFiles()) m_dir.Write("src/" + rel, text);
        m_dir.Write("src/dependencies.json",
                    nlohmann::json{{"UI/Panels/Shop", {"UI/Common"}}, {"UI/Common", {"UI/Base"}}}.dump());
        engine::ContentBuildOptions options;
        options.bundlePrefix = "rawassets/";
        options.assetNameMarks = {"!Altas"};
        std::string error;
        ASSERT_TRUE(engine::BuildContent((m_dir / "src").string(), (m_dir / "data/out").string(), options, nullptr, &error))
            << error;
        engine::Application::SetPersistentDataPath((m_dir / "data").string());
        std::filesystem::create_directories(m_dir / "data");
        // With m_packContent the installed package holds the same content as the root.
        std::vector<testsupport::ZipEntry> entries{{"assets/", ""}};
        for (const auto& file : std::filesystem::recursive_directory_iterator(m_dir / "data/out")) {
            if (!m_packContent) break;
            if (!file.is_regular_file()) continue;
            std::ifstream in(file.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            entries.push_back({"assets/" + std::filesystem::relative(file.path(), m_dir / "data/out").generic_string(), bytes});
        }
        testsupport::WriteZip(m_dir / "game.apk", entries);
        engine::Application::SetPackage((m_dir / "game.apk").string(), "assets/");
        m_driver = std::make_unique<testsupport::FrameDriver>();
        m_host = engine::GameObject::Create("LoaderHost")->AddComponent<Host>();
        Orv::FileUtils::Instance()->PurgeCachedEntries();
        Orv::FileUtils::Instance()->AddSearchPath(Root(), true);
        m_loader = std::make_unique<Loader>(m_host);
    }
    void TearDown() override {
        if (m_loader) m_loader->UnloadAll();
        m_loader.reset();
        Orv::FileUtils::Instance()->PurgeCachedEntries();
    }

    // Leaves only the installed package holding the content. False when the shared file
    // access was made by an earlier test of this process and so searches another package.
    bool PackageOnly() {
        std::filesystem::remove_all(m_dir / "data/out");
        Orv::FileUtils::Instance()->PurgeCachedEntries();
        const auto& roots = Orv::FileUtils::Instance()->SearchPathArray();
        const std::string ours = (m_dir / "game.apk").string() + "!/assets";
        return std::find(roots.begin(), roots.end(), ours) != roots.end();
    }

    std::string Root() const { return (m_dir / "data/out").string(); }
    // The bundle file of a bundle name below the root.
    std::filesystem::path BundleFile(const std::string& bundleName) const {
        return m_dir / ("data/out/assetbundle/" + bundleName);
    }
    // Moves a bundle file away (and back), so the roots no longer (again) hold it.
    void Hide(const std::string& bundleName) {
        std::filesystem::rename(BundleFile(bundleName), m_dir / ("hidden-" + std::to_string(m_hidden[bundleName] = ++m_count)));
        Orv::FileUtils::Instance()->PurgeCachedEntries();
    }
    void Restore(const std::string& bundleName) {
        std::filesystem::rename(m_dir / ("hidden-" + std::to_string(m_hidden.at(bundleName))), BundleFile(bundleName));
    }


    // Steps frames until pred holds, giving the worker pool time between frames (a generous
    // bound, not a timing expectation).
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 10000) {
        for (int i = 0; i < maxFrames && !pred(); ++i) Frame();
        return pred();
    }
    void Frame() {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_driver->Step();
    }

    bool m_packContent = false;
    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::FrameDriver> m_driver;
    std::shared_ptr<Host> m_host;
    std::unique_ptr<Loader> m_loader;
    std::map<std::string, int> m_hidden;
    int m_count = 0;
};

// The content in the installed package too.
class PackagedLoaderFixture : public LoaderFixture {
protected:
    PackagedLoaderFixture() { m_packContent = true; }
};

}  // namespace loadertest
