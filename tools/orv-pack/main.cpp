// orv-pack: the content tool.
//
//   orv-pack bundles <source> <out>           the bundles and manifest of a source folder laid
//                                             out by logical path, into <out>/assetbundle/
//   orv-pack package <folder> <package.zip> [<resources>]
//                                             a folder as an installed package (under assets/),
//                                             and the packaged text resources (under resources/)
//   orv-pack example <example> <package.zip>  <example>/assets as they are, plus the bundles
//                                             built from <example>/bundles, as a package
//
// docs/content-formats.md describes the source layout and the file forms.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PackageWriter.h"
#include "engine/assets/ContentBuilder.h"

namespace fs = std::filesystem;

namespace {

// The framework's content conventions: bundle names are "rawassets/" and the lower-cased
// logical path; an atlas template's asset name drops the "!Altas" of its path.
engine::ContentBuildOptions FrameworkOptions() {
    engine::ContentBuildOptions o;
    o.bundlePrefix = "rawassets/";
    o.assetNameMarks = {"!Altas"};
    return o;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: orv-pack bundles <source> <out>\n"
                 "       orv-pack package <folder> <package.zip> [<resources>]\n"
                 "       orv-pack example <example> <package.zip>\n");
    return 2;
}

int Failed(const std::string& why) {
    std::fprintf(stderr, "orv-pack: %s\n", why.c_str());
    return 1;
}

// Builds the bundles; the count built, or -1 on failure.
long Bundles(const std::string& source, const std::string& out, std::string& error) {
    engine::ContentBuildResult result;
    if (!engine::BuildContent(source, out, FrameworkOptions(), &result, &error)) return -1;
    for (const auto& w : result.warnings) std::fprintf(stderr, "orv-pack: warning: %s\n", w.c_str());
    return static_cast<long>(result.bundles.size());
}

// A fresh folder for staging, removed when it goes.
class Staging {
public:
    Staging() {
        std::string pattern = (fs::temp_directory_path() / "orv-pack-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~Staging() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

bool CopyShipped(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_symlinks, ec);
    if (ec) error = "cannot copy \"" + from.string() + "\": " + ec.message();
    return !ec;
}

bool Example(const fs::path& example, const std::string& zip, std::string& error) {
    std::error_code ec;
    const fs::path shipped = example / "assets", source = example / "bundles";
    if (!fs::is_directory(shipped, ec) && !fs::is_directory(source, ec)) {
        error = "\"" + example.string() + "\" has neither an assets nor a bundles folder";
        return false;
    }
    Staging stage;
    if (stage.path().empty()) {
        error = "cannot make a staging folder";
        return false;
    }
    const fs::path root = stage.path() / "package";
    fs::create_directories(root, ec);
    if (fs::is_directory(shipped, ec) && !CopyShipped(shipped, root, error)) return false;
    if (fs::is_directory(source, ec)) {
        if (fs::exists(root / "assetbundle", ec)) {
            error = "\"" + shipped.string() + "\" already has an assetbundle folder; built bundles would replace it";
            return false;
        }
        const long built = Bundles(source.string(), root.string(), error);
        if (built < 0) return false;
        std::printf("orv-pack: %ld bundle(s) and the manifest into %s\n", built, zip.c_str());
    }
    return Orv::PackFolderToPackage(root.string(), zip, &error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string command = argv[1];
    if (argc != 4 && !(command == "package" && argc == 5)) return Usage();
    std::string error;
    bool ok = false;
    if (command == "bundles") {
        const long built = Bundles(argv[2], argv[3], error);
        ok = built >= 0;
        if (ok) std::printf("orv-pack: %ld bundle(s) and the manifest in %s\n", built, (fs::path(argv[3]) / "assetbundle").c_str());
    }
    else if (command == "package") {
        Orv::PackOptions options;
        if (argc == 5) options.resourcesFolder = argv[4];
        ok = Orv::PackFolderToPackage(argv[2], argv[3], &error, options);
    }
    else if (command == "example") ok = Example(argv[2], argv[3], error);
    else return Usage();
    return ok ? 0 : Failed(error);
}
