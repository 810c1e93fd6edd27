/*
 * Reads a folder tree of content into memory, checks it as a whole, and writes one bundle file per
 * logical path plus a manifest bundle. BuildContent drives a single Builder, whose Run collects
 * the sources, reads the dependency file, checks and rewrites references, sorts the bundles and
 * only then writes. The steps share m_bundles and m_byName, which maps a bundle name to its
 * position in m_bundles, so reordering the vector means rebuilding the map. The first fault stores
 * its message in m_error and travels back up as false, before the destination has been touched
 * unless the fault arises in Write itself.
 */
#include "ContentBuilder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "AssetTypes.h"
#include "BundleArchive.h"
#include "BundleFormat.h"
#include "BundleWriter.h"
#include "ImageCodec.h"
#include "TemplateReader.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// One row of the table that Classify matches against lower-cased file names, so suffixes must be
// lower case. isJson decides whether the content is parsed into a document and has its references
// checked; with false it is carried as raw bytes, which is how skeleton data passes through even
// when it is JSON text.
struct Ending {
    const char* suffix;
    AssetKind kind;
    bool isJson;
};

// Longer endings first: "x.skeleton.json" is skeleton data, not a JSON kind.
constexpr Ending kEndings[] = {
    {".template.json", AssetKind::Template, true}, {".scene.json", AssetKind::Scene, true},
    {".material.json", AssetKind::Material, true}, {".atlas.json", AssetKind::SpriteAtlas, true},
    {".sprite.json", AssetKind::Sprite, true},     {".audio.json", AssetKind::Audio, true},
    {".video.json", AssetKind::Video, true},       {".binding.json", AssetKind::Binding, true},
    {".playable.json", AssetKind::Playable, true}, {".controller.json", AssetKind::Controller, true},
    {".shader.json", AssetKind::Shader, true},
    {".skeleton.json", AssetKind::Skeleton, false},
    {".skeleton.bytes", AssetKind::Skeleton, false}, {".png", AssetKind::Texture, false},
    {".jpg", AssetKind::Texture, false},           {".jpeg", AssetKind::Texture, false},
};

// Compared with the path relative to the source root, so only the top-level file is special. A
// file of this name in a deeper folder becomes an ordinary text asset named "dependencies".
constexpr const char* kDependencyFile = "dependencies.json";

// One asset held in memory. JSON assets keep their content in doc and leave bytes empty; the
// others keep it in bytes and leave doc null.
struct SourceAsset {
    AssetKind kind;
    std::string name;
    std::string file;  // for messages
    bool isJson = false;
    std::vector<uint8_t> bytes;
    json doc;
};

// One bundle to be written. logicalPath keeps the spelling of the source tree, while name is
// filled in by AddBundle. direct holds bundle names, not logical paths, without duplicates and
// without the bundle itself.
struct SourceBundle {
    std::string logicalPath;
    std::string name;
    std::string origin;
    std::vector<SourceAsset> assets;
    std::vector<std::string> direct;
};

// Takes the first suffix that fits. "Shop.Template.JSON" gives the kind Template and the stem
// "Shop": matching ignores case, but the stem is cut from the original name and keeps its case.
void Classify(const std::string& fileName, AssetKind& kind, std::string& stem, bool& isJson) {
    const std::string lower = AsciiLower(fileName);
    for (const Ending& e : kEndings) {
        const std::size_t n = std::char_traits<char>::length(e.suffix);
        // Strictly longer, so a name made of nothing but the suffix does not match and cannot
        // yield an empty stem here.
        if (lower.size() > n && lower.compare(lower.size() - n, n, e.suffix) == 0) {
            kind = e.kind;
            stem = fileName.substr(0, fileName.size() - n);
            isJson = e.isJson;
            return;
        }
    }
    const auto dot = fileName.find_last_of('.');
    kind = AssetKind::Text;
    // Only the last extension goes: "notes.v2.txt" becomes "notes.v2". A sole leading dot is part
    // of the name, not the start of an extension.
    stem = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    isJson = false;
}

bool ReadBytes(const fs::path& p, std::vector<uint8_t>& out, std::string& error) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    // The size is tested before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > bundleformat::kMaxEntryBytes) {
        error = ec ? ec.message() : "the file is larger than an asset may be";
        return false;
    }
    std::ifstream in(p, std::ios::binary);
    out.resize(static_cast<std::size_t>(size));
    // A file that could not be opened, or that became shorter since its size was taken, fails
    // here. An empty file succeeds with an empty buffer.
    if (!in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

// Accepts names whose parts between slashes are neither empty, "." nor "..", because Write uses
// the name as a path below the staging folder. "a/b" passes; "/a", "a//b", "a/" and "a/../b" do
// not.
bool ValidSegments(const std::string& name) {
    std::size_t start = 0;
    // The bound includes name.size() so that a trailing slash is noticed: for "a/" the second
    // round starts at 2, finds an empty part and rejects the name.
    while (start <= name.size()) {
        const auto slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

// Visits every JSON object of a document, parents before children.
template <class Fn>
void EachObject(json& doc, Fn fn) {
    // An explicit stack replaces recursion, so deep nesting does not use up the call stack.
    // Children are pushed after fn has run, so fn may change the object it is given, but it must
    // not touch the parent or siblings, whose addresses may still be on the stack.
    std::vector<json*> stack{&doc};
    while (!stack.empty()) {
        json* j = stack.back();
        stack.pop_back();
        if (j->is_object()) fn(*j);
        if (j->is_structured())
            for (auto& child : *j) stack.push_back(&child);
    }
}

// Gathers the ids of a node and its whole subtree; nodes without an id are passed over.
void CollectIds(const TemplateNode& node, std::set<std::string>& ids) {
    if (!node.id.empty()) ids.insert(node.id);
    for (const auto& c : node.children) CollectIds(c, ids);
}

// Holds the state of one build and is meant for one Run, since the collected bundles and warnings
// are not cleared between runs.
class Builder {
public:
    Builder(const fs::path& source, const ContentBuildOptions& options) : m_source(source), m_opt(options) {}

    bool Run(const fs::path& destination, ContentBuildResult* result);
    const std::string& error() const { return m_error; }

private:
    // Returns false so that a caller can record the fault and leave in one statement.
    bool Fail(const std::string& where, const std::string& why) {
        m_error = where.empty() ? why : where + ": " + why;
        return false;
    }
    // Own paths, dependency entries and references all go through here, which is what makes them
    // meet in m_byName. With the default options and the prefix "p/", "UI/Common" becomes
    // "p/ui/common"; the prefix itself is not lower-cased.
    std::string BundleNameOf(const std::string& logicalPath) const {
        return m_opt.bundlePrefix + (m_opt.lowerCaseBundleNames ? AsciiLower(logicalPath) : logicalPath);
    }
    // Removes each mark wherever it occurs. The search restarts from the front after an erase, so
    // a mark formed by the removal goes too: with the mark "ab", "aabbc" becomes "abc" and then
    // "c". An empty mark is skipped because it would be found forever without shortening the name.
    std::string AssetNameOf(std::string stem) const {
        for (const auto& mark : m_opt.assetNameMarks)
            for (auto at = mark.empty() ? std::string::npos : stem.find(mark); at != std::string::npos; at = stem.find(mark))
                stem.erase(at, mark.size());
        return stem;
    }

    bool Collect();
    bool AddFile(const fs::path& file, const std::string& rel);
    bool AddFolder(const fs::path& folder, const std::string& logicalPath);
    bool ReadAsset(const fs::path& file, const std::string& stem, AssetKind kind, bool isJson, SourceBundle& b);
    void AddImplicitSprites(SourceBundle& b);
    bool AddBundle(SourceBundle b);
    bool ReadDependencies();
    bool CheckReferences();
    bool CheckAsset(SourceBundle& b, SourceAsset& a);
    const SourceBundle* Target(const std::string& bundleName) const;
    std::vector<std::string> CompleteList(const std::string& name);
    bool Write(const fs::path& destination);

    fs::path m_source;
    // A reference, so the options must outlive the builder.
    const ContentBuildOptions& m_opt;
    std::vector<SourceBundle> m_bundles;
    // Bundle name to index in m_bundles. Indices stay right while bundles are only appended; Run
    // rebuilds the map after sorting.
    std::map<std::string, std::size_t> m_byName;
    std::vector<std::string> m_warnings;
    std::string m_error;
};

// Loads one file, checks its content as far as that is possible without other assets, and appends
// it to b. Links to other assets wait for CheckAsset, when every bundle is known.
bool Builder::ReadAsset(const fs::path& file, const std::string& stem, AssetKind kind, bool isJson, SourceBundle& b) {
    SourceAsset a{kind, AssetNameOf(stem), file.string(), isJson, {}, nullptr};
    std::string why;
    if (a.name.empty()) return Fail(a.file, "the asset has no name");
    if (!ReadBytes(file, a.bytes, why)) return Fail(a.file, why);
    if (kind == AssetKind::Texture) {
        // Decoding serves only as a check; the pixels are dropped and the file's encoded bytes go
        // into the bundle.
        Image image;
        if (!DecodeImage(a.bytes.data(), a.bytes.size(), image, why)) return Fail(a.file, "not a readable image: " + why);
    } else if (isJson) {
        // With exceptions turned off, a syntax error comes back as a discarded value, tested
        // below.
        a.doc = json::parse(a.bytes.begin(), a.bytes.end(), nullptr, false);
        a.bytes.clear();
        if (a.doc.is_discarded() || !a.doc.is_object()) return Fail(a.file, "not a JSON object");
        // The parsed nodes are thrown away: this proves that the document can be read as a
        // template or scene, which lets CheckAsset parse it again without looking at the outcome.
        TemplateNode root;
        std::vector<TemplateNode> roots;
        if (kind == AssetKind::Template && !ParseTemplateFile(a.doc, root, why)) return Fail(a.file, why);
        if (kind == AssetKind::Scene && !ParseSceneFile(a.doc, roots, why)) return Fail(a.file, why);
    }
    b.assets.push_back(std::move(a));
    return true;
}

// An image is a texture and a sprite over all of it, unless the bundle has its own sprite of
// that name.
void Builder::AddImplicitSprites(SourceBundle& b) {
    std::set<std::string> sprites;
    for (const auto& a : b.assets)
        if (a.kind == AssetKind::Sprite) sprites.insert(AsciiLower(a.name));
    // Runs by index because inserting may move the vector's storage. The sprite goes right behind
    // its texture, and the extra increment steps over it.
    for (std::size_t i = 0; i < b.assets.size(); ++i) {
        if (b.assets[i].kind != AssetKind::Texture || sprites.count(AsciiLower(b.assets[i].name))) continue;
        SourceAsset s{AssetKind::Sprite, b.assets[i].name, b.assets[i].file, true, {}, nullptr};
        // For a texture "sword" this is {"texture": {"asset": "sword", "kind": "texture"}}. There
        // is no "bundle" key, so the reference resolves within the same bundle.
        s.doc = {{"texture", {{"asset", s.name}, {"kind", "texture"}}}};
        b.assets.insert(b.assets.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(s));
        ++i;
    }
}

// Makes a bundle from a single file. The logical path uses the stem as it stands, whereas the
// asset name loses its marks: with the mark "!Altas", "UI/sword!Altas.png" gives the path
// "UI/sword!Altas" and the asset "sword".
bool Builder::AddFile(const fs::path& file, const std::string& rel) {
    AssetKind kind;
    std::string stem;
    bool isJson = false;
    Classify(file.filename().string(), kind, stem, isJson);
    const auto slash = rel.find_last_of('/');
    SourceBundle b;
    b.logicalPath = slash == std::string::npos ? stem : rel.substr(0, slash + 1) + stem;
    b.origin = file.string();
    if (!ReadAsset(file, stem, kind, isJson, b)) return false;
    AddImplicitSprites(b);
    return AddBundle(std::move(b));
}

// Makes one bundle from all files directly in a folder. Implicit sprites are added after the last
// file, when the folder's own sprites are known.
bool Builder::AddFolder(const fs::path& folder, const std::string& logicalPath) {
    SourceBundle b;
    b.logicalPath = logicalPath;
    b.origin = folder.string();
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Tested before the two checks below, because those follow a link and would report on its
        // target.
        if (e.is_symlink(ec)) {
            m_warnings.push_back(e.path().string() + ": a symbolic link, left out");
            continue;
        }
        if (e.is_directory(ec)) return Fail(e.path().string(), "a bundle folder holds files only");
        if (e.is_regular_file(ec)) files.push_back(e.path());
    }
    if (ec) return Fail(folder.string(), "cannot list the folder: " + ec.message());
    // Directory listings come in no fixed order; sorting keeps the order of assets in the bundle
    // the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        AssetKind kind;
        std::string stem;
        bool isJson = false;
        Classify(f.filename().string(), kind, stem, isJson);
        if (!ReadAsset(f, stem, kind, isJson, b)) return false;
    }
    AddImplicitSprites(b);
    return AddBundle(std::move(b));
}

// The single entry into m_bundles, for file and folder bundles alike, so the name rules checked
// here hold for every later step.
bool Builder::AddBundle(SourceBundle b) {
    if (b.logicalPath.find('\\') != std::string::npos)
        return Fail(b.origin, "a logical path cannot hold a backslash (loads turn it into '/')");
    b.name = BundleNameOf(b.logicalPath);
    if (!ValidSegments(b.name)) return Fail(b.origin, "the bundle name '" + b.name + "' is not a path of names");
    // The manifest is written next to the bundles under this name, so a bundle of the same name
    // would share its file.
    if (b.name == m_opt.manifestBundle) return Fail(b.origin, "the bundle name '" + b.name + "' is the manifest's");
    // The kind is part of the key, so a texture and a sprite "sword" can live together, but
    // textures "Sword" and "sword" cannot.
    std::set<std::string> seen;
    for (const auto& a : b.assets)
        if (!seen.insert(std::string(AssetKindName(a.kind)) + "/" + AsciiLower(a.name)).second)
            return Fail(a.file, std::string("the bundle '") + b.name + "' already holds the " + AssetKindName(a.kind) +
                                    " '" + a.name + "' (letter case aside)");
    // Also catches files that differ only in their ending: "Shop.template.json" and "Shop.png" in
    // one folder both claim the logical path "Shop". With lower-casing on, paths that differ only
    // in case collide as well.
    if (auto old = m_byName.find(b.name); old != m_byName.end())
        return Fail(b.origin, "makes the bundle '" + b.name + "', as " + m_bundles[old->second].origin + " does");
    // The size before the append is the index the new bundle will get.
    m_byName.emplace(b.name, m_bundles.size());
    m_bundles.push_back(std::move(b));
    return true;
}

// Walks the tree and turns each file, or each folder ending in ".bundle", into a bundle. Other
// folders only contribute to the logical path.
bool Builder::Collect() {
    std::error_code ec;
    fs::recursive_directory_iterator it(m_source, fs::directory_options::none, ec), end;
    if (ec) return Fail(m_source.string(), "cannot list the source folder: " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) return Fail(m_source.string(), "cannot list the source folder: " + ec.message());
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        // Describes the entry itself, not what a link points to, so links can be recognised and
        // left out.
        const fs::file_status st = it->symlink_status(ec);
        if (name.empty() || name[0] == '.' || fs::is_symlink(st)) {
            if (fs::is_symlink(st)) m_warnings.push_back(p.string() + ": a symbolic link, left out");
            // Skipping the entry alone would still descend into it, so a hidden folder has to be
            // closed off explicitly.
            if (fs::is_directory(st)) it.disable_recursion_pending();
            continue;
        }
        const std::string rel = p.lexically_relative(m_source).generic_string();
        const std::string lower = AsciiLower(name);
        if (fs::is_directory(st)) {
            if (lower.size() > 7 && lower.compare(lower.size() - 7, 7, ".bundle") == 0) {
                // AddFolder reads the contents itself; descending as well would make a second
                // bundle of each file inside.
                it.disable_recursion_pending();
                // Cuts the seven characters of ".bundle": "UI/Icons/Items/Items.bundle" has the
                // logical path "UI/Icons/Items/Items". A folder without files still yields a
                // bundle, with no assets.
                if (!AddFolder(p, rel.substr(0, rel.size() - 7))) return false;
            }
        } else if (fs::is_regular_file(st) && rel != kDependencyFile && !AddFile(p, rel)) {
            return false;
        }
    }
    return true;
}

// Adds the dependencies that the author lists by hand. It has to run after Collect, since both
// sides of an entry must name a collected bundle. Without the file there is nothing to add, and
// that is no fault.
bool Builder::ReadDependencies() {
    const fs::path file = m_source / kDependencyFile;
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadBytes(file, bytes, why)) return Fail(file.string(), why);
    const json doc = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Fail(file.string(), "not a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        auto self = m_byName.find(BundleNameOf(it.key()));
        if (self == m_byName.end()) return Fail(file.string(), "no bundle at the logical path '" + it.key() + "'");
        if (!it.value().is_array()) return Fail(file.string(), "the dependencies of '" + it.key() + "' must be a list");
        SourceBundle& b = m_bundles[self->second];
        for (const auto& d : it.value()) {
            // An entry that is not a string gives an empty name. ValidSegments lets no bundle have
            // one, so the lookup below reports the entry as unknown.
            const std::string target = d.is_string() ? BundleNameOf(d.get<std::string>()) : std::string();
            if (!m_byName.count(target))
                return Fail(file.string(), "'" + it.key() + "' depends on " + d.dump() + ", which is no bundle");
            if (target == b.name) return Fail(file.string(), "'" + it.key() + "' depends on itself");
            // Repeated entries count once, at their first position.
            if (std::find(b.direct.begin(), b.direct.end(), target) == b.direct.end()) b.direct.push_back(target);
        }
    }
    return true;
}

// Null for an unknown name. The pointer lasts only until m_bundles is next appended to or sorted.
const SourceBundle* Builder::Target(const std::string& bundleName) const {
    auto it = m_byName.find(bundleName);
    return it == m_byName.end() ? nullptr : &m_bundles[it->second];
}

// Looks for an asset by name, letter case aside. A kind that is absent or not recognised matches
// every kind; CheckAsset has already refused unrecognised kind strings by then.
bool HasAsset(const SourceBundle& b, const std::string& name, const json& kind) {
    AssetKind k{};
    const bool anyKind = !kind.is_string() || !ParseAssetKind(kind.get<std::string>(), k);
    for (const auto& a : b.assets)
        if (AsciiLower(a.name) == AsciiLower(name) && (anyKind || a.kind == k)) return true;
    return false;
}

// Every reference names an asset that exists; a reference into another bundle names it by
// logical path here and by bundle name in the built bundle, and makes it a dependency.
bool Builder::CheckAsset(SourceBundle& b, SourceAsset& a) {
    // Ids that an "object" entry may name. The set stays empty for kinds other than templates and
    // scenes, so a string under "object" in those is a fault.
    std::set<std::string> ids;
    if (a.kind == AssetKind::Template || a.kind == AssetKind::Scene) {
        std::vector<TemplateNode> roots(1);
        std::string ignored;
        if (a.kind == AssetKind::Template) ParseTemplateFile(a.doc, roots[0], ignored);
        else ParseSceneFile(a.doc, roots, ignored);
        for (const auto& r : roots) CollectIds(r, ids);
    }
    bool ok = true;
    EachObject(a.doc, [&](json& j) {
        // EachObject cannot be stopped early, so the remaining calls return at once and the first
        // message is kept.
        if (!ok) return;
        if (auto obj = j.find("object"); obj != j.end() && obj->is_string() && !ids.count(obj->get<std::string>()))
            ok = Fail(a.file, "no object with the id '" + obj->get<std::string>() + "'");
        auto asset = j.find("asset");
        if (!ok || asset == j.end() || !asset->is_string()) return;
        const json kind = j.contains("kind") ? j["kind"] : json();
        AssetKind k{};
        if (kind.is_string() && !ParseAssetKind(kind.get<std::string>(), k))
            ok = Fail(a.file, "the kind " + kind.dump() + " of a reference is not a kind");
        // A reference without "bundle" means the asset's own bundle.
        const SourceBundle* target = &b;
        if (ok && j.contains("bundle")) {
            // The logical path is translated to the bundle name and stored back below. With the
            // default options, "UI/Common" becomes "ui/common". The bundle is also added to direct
            // unless it is this one or already listed.
            const std::string name = j["bundle"].is_string() ? BundleNameOf(j["bundle"].get<std::string>()) : "";
            target = Target(name);
            if (!target) ok = Fail(a.file, "the reference names the bundle " + j["bundle"].dump() + ", which is none");
            else if (name != b.name && std::find(b.direct.begin(), b.direct.end(), name) == b.direct.end())
                b.direct.push_back(name);
            // This changes the document that will be written, so the check must run just once per
            // asset: a second pass would put the prefix in front of a name that already has it.
            if (target) j["bundle"] = name;
        }
        if (ok && !HasAsset(*target, asset->get<std::string>(), kind))
            ok = Fail(a.file, "the bundle '" + target->name + "' holds no asset '" + asset->get<std::string>() + "'" +
                                  (kind.is_string() ? " of the kind " + kind.get<std::string>() : std::string()));
    });
    return ok;
}

// Needs the full set of bundles, because a reference may point to any of them. Assets kept as raw
// bytes are not looked into.
bool Builder::CheckReferences() {
    for (auto& b : m_bundles)
        for (auto& a : b.assets)
            if (a.isJson && !CheckAsset(b, a)) return false;
    return true;
}

// The bundle's dependencies, direct and indirect, each after its own dependencies.
std::vector<std::string> Builder::CompleteList(const std::string& name) {
    // A depth-first walk that appends a bundle once its own dependencies are in the list. If A
    // needs B and C, and B needs C, the list for A is C, B: C is added while visiting B and
    // skipped the second time. The starting bundle is left out.
    std::vector<std::string> out;
    std::set<std::string> seen{name}, onPath{name};
    std::function<void(const std::string&)> visit = [&](const std::string& n) {
        for (const auto& d : m_bundles[m_byName[n]].direct) {
            // Comes before the test of seen, because bundles on the current path are in seen too
            // and a cycle would otherwise pass without a warning. When A and B need each other,
            // the list for A is just B.
            if (onPath.count(d)) {
                m_warnings.push_back("the bundles '" + n + "' and '" + d +
                                     "' depend on each other; a reference across the cycle may stay empty");
                continue;
            }
            if (!seen.insert(d).second) continue;
            onPath.insert(d);
            visit(d);
            onPath.erase(d);
            out.push_back(d);
        }
    };
    visit(name);
    return out;
}

// Writes everything into a staging folder beside the target and swaps it in at the end, so a
// failed bundle write leaves the earlier build as it was. Being in the same parent folder lets the
// swap be a rename.
bool Builder::Write(const fs::path& destination) {
    const fs::path target = destination / m_opt.folder;
    const fs::path staging = destination / ("." + m_opt.folder + ".build-" + std::to_string(::getpid()));
    std::error_code ec;
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(staging, ec);
    json manifest = json::array();
    std::string why;
    for (const auto& b : m_bundles) {
        BundleWriter w(b.name);
        for (const auto& a : b.assets) {
            if (a.isJson) w.AddJson(a.kind, a.name, a.doc);
            else w.Add(a.kind, a.name, a.bytes);
        }
        if (!w.WriteFile((staging / b.name).string(), &why)) {
            fs::remove_all(staging, ec);
            return Fail(b.origin, why);
        }
        // In the manifest "dependencies" is the complete list in load order and "direct" the
        // immediate one; in BuiltBundle the field dependencies holds the direct list and all the
        // complete one.
        manifest.push_back({{"name", b.name}, {"dependencies", CompleteList(b.name)}, {"direct", b.direct}});
    }
    BundleWriter m(m_opt.manifestBundle);
    m.AddJson(AssetKind::Manifest, m_opt.manifestAsset, json{{"bundles", manifest}});
    if (!m.WriteFile((staging / m_opt.manifestBundle).string(), &why)) {
        fs::remove_all(staging, ec);
        return Fail("", why);
    }
    // A folder cannot be renamed onto one that has contents, so the earlier build is removed
    // first.
    fs::remove_all(target, ec);
    fs::rename(staging, target, ec);
    if (ec) {
        fs::remove_all(staging, ec);
        return Fail(target.string(), "cannot put the built bundles in place");
    }
    return true;
}

bool Builder::Run(const fs::path& destination, ContentBuildResult* result) {
    std::error_code ec;
    if (!fs::is_directory(m_source, ec)) return Fail(m_source.string(), "no such folder");
    // The order matters: names must be collected before they can be looked up, and listed
    // dependencies come ahead of those found through references.
    if (!Collect() || !ReadDependencies() || !CheckReferences()) return false;
    // Makes the result independent of the order in which the tree was listed. Sorting invalidates
    // the indices in m_byName, which CompleteList uses during Write, so the map is rebuilt right
    // after.
    std::sort(m_bundles.begin(), m_bundles.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    m_byName.clear();
    for (std::size_t i = 0; i < m_bundles.size(); ++i) m_byName[m_bundles[i].name] = i;
    if (!Write(destination)) return false;
    if (!result) return true;
    // Bundles are appended to whatever result already holds, whereas the warnings are replaced.
    for (const auto& b : m_bundles) {
        BuiltBundle out{b.logicalPath, b.name, {}, b.direct, CompleteList(b.name)};
        for (const auto& a : b.assets) out.assets.push_back(std::string(AssetKindName(a.kind)) + " " + a.name);
        result->bundles.push_back(std::move(out));
    }
    // CompleteList runs twice for each bundle and meets the same cycle from several starting
    // points, so its warnings repeat. Sorting brings equal ones together for unique.
    std::sort(m_warnings.begin(), m_warnings.end());
    m_warnings.erase(std::unique(m_warnings.begin(), m_warnings.end()), m_warnings.end());
    result->warnings = m_warnings;
    return true;
}

}  // namespace

// Both result and error may be null. error is written only on failure, and result is filled only
// after the bundles are in place.
bool BuildContent(const std::string& source, const std::string& destination, const ContentBuildOptions& options,
                  ContentBuildResult* result, std::string* error) {
    Builder b(source, options);
    if (b.Run(destination, result)) return true;
    if (error) *error = b.error();
    return false;
}

}  // namespace engine
