#pragma once
// Builds the bundles and the manifest of a content source folder laid out by logical path.
// docs/content-formats.md is the author's description of the layout; in short:
//
//   <source>/UI/Panels/Shop.template.json   one file: a bundle of its own at the logical path
//                                           UI/Panels/Shop, holding the template Shop
//   <source>/UI/Icons/Items/sword.png       a bundle UI/Icons/Items/sword: texture and sprite
//   <source>/UI/Icons/Items/Items.bundle/   a folder: one bundle UI/Icons/Items/Items holding
//                                           every file in it (folder packs, atlas templates)
//   <source>/dependencies.json              {"UI/Panels/Shop": ["UI/Common", ...], ...}
//
// A file's kind comes from its ending (".template.json", ".png", ...; anything else is text).
// References to another bundle's assets name its logical path and make it a dependency too.
// The bundle name of a logical path is `bundlePrefix` + the path (lower-cased by default);
// each bundle is written to <destination>/<folder>/<bundle name>, the manifest to
// <destination>/<folder>/<manifestBundle>, replacing what an earlier build left there.
#include <string>
#include <vector>

namespace engine {

struct ContentBuildOptions {
    std::string bundlePrefix;                 // put before every bundle name
    bool lowerCaseBundleNames = true;
    std::vector<std::string> assetNameMarks;  // texts removed from asset names ("!Altas")
    std::string folder = "assetbundle";       // below the destination
    std::string manifestBundle = "assetbundle";
    std::string manifestAsset = "AssetBundleManifest";
};

struct BuiltBundle {
    std::string logicalPath;
    std::string name;
    std::vector<std::string> assets;        // "kind name", in bundle order
    std::vector<std::string> dependencies;  // direct, bundle names
    std::vector<std::string> all;           // complete, in load order
};

struct ContentBuildResult {
    std::vector<BuiltBundle> bundles;  // by bundle name
    std::vector<std::string> warnings;
};

// False, with `error` naming the source file and the fault, when the source cannot be read or
// holds a fault (an unreadable image or JSON file, two assets of one kind and name in a bundle,
// two sources of one bundle name, a reference to an asset or bundle that does not exist, a
// dependency on an unknown or on the bundle itself). Nothing is replaced then.
bool BuildContent(const std::string& source, const std::string& destination, const ContentBuildOptions& options,
                  ContentBuildResult* result, std::string* error);

}  // namespace engine
