#pragma once
// Content for the asset facade's tests, built in the test with the content tool's builder: a
// template, every asset type, and the three sprite layouts.
//
//   UI/Panels/Shop               template Shop (a root with children Title and Close)
//   UI/Icons/Items/sword         single-sprite bundle (8 x 8)
//   UI/Icons/Items/Items         folder pack: the sprite shield only, no atlas
//   UI/Icons/Items!Altas         atlas template Items listing gem and coin
//   UI/Icons/Gems/Gems           folder pack: the sheet texture and the atlas Gems (ruby, opal)
//   UI/Icons/Lonely/Lonely       folder pack that lacks everything asked of it
//   UI/Bare!Altas                atlas template Bare without a SpritesContainer
//   Items/sword                  nothing (a path with one separator)
//   Mat/Glow, Sound/Click, Video/Intro, Spine/Hero, Config/settings, Timeline/Bind,
//   Timeline/Show, Scenes/Battle one asset of each remaining kind
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "BundleFixture.h"
#include "TempDir.h"
#include "engine/assets/ContentBuilder.h"

namespace facadetest {

using Json = nlohmann::json;

inline std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Writes the source folder below `src`.
inline void WriteSource(const testsupport::TempDir& dir, const std::string& src) {
    using testsupport::AssetRef;
    auto write = [&](const std::string& rel, const std::string& bytes) { dir.Write(src + "/" + rel, bytes); };
    auto node = [](const std::string& name) { return Json{{"name", name}}; };
    write("UI/Panels/Shop.template.json",
          Json{{"root", {{"name", "Shop"}, {"children", Json::array({node("Title"), node("Close")})}}}}.dump());
    write("UI/Icons/Items/sword.png", Bytes(testsupport::MakePng(8, 8)));
    write("UI/Icons/Items/Items.bundle/shield.png", Bytes(testsupport::MakePng(4, 4)));
    write("UI/Icons/Items!Altas.bundle/gem.png", Bytes(testsupport::MakePng(6, 6)));
    write("UI/Icons/Items!Altas.bundle/coin.png", Bytes(testsupport::MakePng(5, 5)));
    const Json list = Json::array({{{"name", "gem"}, {"sprite", AssetRef("gem", "", "sprite")}},
                                   {{"name", "coin"}, {"sprite", AssetRef("coin", "", "sprite")}}});
    write("UI/Icons/Items!Altas.bundle/Items.template.json",
          Json{{"root", {{"name", "Items"}, {"components", Json::array({{{"type", "SpritesContainer"},
                                                                           {"fields", {{"spriteList", list}}}}})}}}}
              .dump());
    write("UI/Icons/Gems/Gems.bundle/sheet.png", Bytes(testsupport::MakePng(16, 8)));
    write("UI/Icons/Gems/Gems.bundle/Gems.atlas.json",
          Json{{"texture", AssetRef("sheet", "", "texture")},
               {"sprites", Json::array({{{"name", "ruby"}, {"rect", {0, 0, 8, 8}}}, {{"name", "opal"}, {"rect", {8, 0, 8, 8}}}})}}
              .dump());
    write("UI/Icons/Lonely/Lonely.bundle/note.txt", "nothing to see");
    write("UI/Bare!Altas.bundle/Bare.template.json", Json{{"root", node("Bare")}}.dump());
    write("Mat/Glow.material.json", Json{{"shader", "UI/Glow"}, {"properties", {{"_Power", {{"float", 2.5}}}}}}.dump());
    write("Sound/Click.audio.json", Json{{"length", 0.25}}.dump());
    write("Video/Intro.video.json", Json{{"length", 3}, {"width", 64}, {"height", 32}}.dump());
    write("Spine/Hero.skeleton.json", R"({"skeleton": {"hash": "hero"}})");
    write("Config/settings.json", R"({"volume": 3})");
    write("Timeline/Bind.binding.json", Json{{"playableName", {"intro", "loop"}}}.dump());
    write("Timeline/Show.playable.json", Json{{"duration", 1.5}, {"data", {{"track", 1}}}}.dump());
    write("Scenes/Battle.scene.json", Json{{"roots", Json::array({node("Field")})}}.dump());
}

// Builds the bundles and the manifest of the source into `out` (out/assetbundle/...).
inline void Build(const std::string& source, const std::string& out) {
    engine::ContentBuildOptions options;
    options.bundlePrefix = "rawassets/";
    options.assetNameMarks = {"!Altas"};
    std::string error;
    if (!engine::BuildContent(source, out, options, nullptr, &error)) throw std::runtime_error("Build: " + error);
}

// Every file below `root` by its path relative to it, as package files.
inline std::map<std::string, std::string> FilesBelow(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
        if (!f.is_regular_file()) continue;
        files[std::filesystem::relative(f.path(), root).generic_string()] = testsupport::TempDir::Read(f.path());
    }
    return files;
}

// The built content as package files: "assetbundle/..." paths to their bytes.
inline std::map<std::string, std::string> BuiltPackageFiles() {
    testsupport::TempDir dir;
    WriteSource(dir, "src");
    Build((dir / "src").string(), (dir / "out").string());
    return FilesBelow(dir / "out");
}

}  // namespace facadetest
