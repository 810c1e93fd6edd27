/*
 * Writes three JSON templates to a temporary folder, runs the content builder over them and reads
 * its output back into a map from relative path to file bytes, adding a small Lua entry script.
 * Booting builds that map on first use, registers the widget types and passes the map to a new app
 * harness. The map holds file contents, so it outlives the temporary folder.
 */
#pragma once
// A package for the widget tests: the app booted on content with one grid cell template,
// "UI/Cells/Cell" (a UI root carrying a GridCell, with a child Label).
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "AppHarness.h"
#include "TempDir.h"
#include "engine/assets/ContentBuilder.h"
#include "widgets/WidgetTypes.h"

namespace widgettest {

inline std::map<std::string, std::string> PackageFiles() {
    using Json = nlohmann::json;
    testsupport::TempDir dir;
    dir.Write("src/UI/Cells/Cell.template.json",
              Json{{"root",
                    {{"name", "Cell"},
                     {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "GridCell"}}})},
                     {"children", Json::array({{{"name", "Label"}}})}}}}
                  .dump());
    dir.Write("src/UI/Cells/Plain.template.json", Json{{"root", {{"name", "Plain"}, {"components", Json::array({{{"type", "RectTransform"}}})}}}}.dump());
    dir.Write("src/UI/Grids/Zero.template.json",
              Json{{"root",
                    {{"name", "Zero"},
                     {"components", Json::array({{{"type", "RectTransform"}},
                                                 {{"type", "GridScroller"},
                                                  {"fields", {{"m_numOfColumns", 0}, {"m_sizeOfGrid", 100}}}}})}}}}
                  .dump());
    engine::ContentBuildOptions options;
    // Same prefix and mark as FrameworkOptions in orv-pack, so bundles are named here as that tool
    // names them.
    options.bundlePrefix = "rawassets/";
    options.assetNameMarks = {"!Altas"};
    std::string error;
    if (!engine::BuildContent((dir / "src").string(), (dir / "out").string(), options, nullptr, &error))
        throw std::runtime_error("content: " + error);
    std::map<std::string, std::string> files;
    // Keys are relative to the output folder and use forward slashes on any platform.
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir / "out"))
        if (f.is_regular_file())
            files[std::filesystem::relative(f.path(), dir / "out").generic_string()] = testsupport::TempDir::Read(f.path());
    files["Lua64/App/Main.lua"] = "function Main() end";
    return files;
}

inline std::unique_ptr<testsupport::AppHarness> BootApp() {
    // Built once and shared by later calls; if the build throws, the static stays unset and the
    // next call tries again.
    static const auto files = PackageFiles();
    Orv::RegisterWidgetTypes();
    return std::make_unique<testsupport::AppHarness>(files);
}

}  // namespace widgettest
