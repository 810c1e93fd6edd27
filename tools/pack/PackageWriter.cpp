/*
 * Packs a folder, and optionally a second one of resources, into a zip archive. The folders are
 * first listed into sorted items, then each item is queued on an open libzip archive, and closing
 * the archive does the actual writing. Until that close succeeds, nothing replaces the target
 * file, so errors on the way discard the archive. Failures travel up as false with a message in
 * the caller's optional string.
 */
#include "PackageWriter.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Orv {

namespace fs = std::filesystem;

namespace {

struct Item {
    // Uses forward slashes; a directory's name ends in "/".
    std::string name;  // entry name
    fs::path source;   // empty for a directory entry
};

// Returns false so that callers can report and leave in one statement; a null error drops the
// message.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Every folder and regular file below `folder`, as entry names, sorted.
bool Collect(const fs::path& folder, const std::string& prefix, std::vector<Item>& items, std::string* error) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    if (ec) return Fail(error, "cannot list the folder \"" + folder.string() + "\": " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) return Fail(error, "cannot list the folder \"" + folder.string() + "\": " + ec.message());
        // Looks at the link itself, not its target, so a symbolic link matches neither branch
        // below and is skipped.
        const fs::file_status st = it->symlink_status(ec);
        if (ec) return Fail(error, "cannot read \"" + it->path().string() + "\": " + ec.message());
        // With the prefix "assets/", the file UI/a.txt below the folder becomes "assets/UI/a.txt".
        const std::string rel = it->path().lexically_relative(folder).generic_string();
        if (fs::is_directory(st)) items.push_back({prefix + rel + "/", {}});
        else if (fs::is_regular_file(st)) items.push_back({prefix + rel, it->path()});
    }
    // Directory iteration has no defined order. Sorting by name also puts a folder before its
    // contents, since "UI/" is a prefix of "UI/a.txt".
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
    if (!prefix.empty()) items.insert(items.begin(), Item{prefix, {}});
    return true;
}

bool AddItem(zip_t* za, const Item& item, bool compress, std::string* error) {
    if (item.source.empty()) {
        if (zip_dir_add(za, item.name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
            return Fail(error, "cannot add the folder \"" + item.name + "\": " + zip_strerror(za));
        return true;
    }
    // Covers the whole file, from offset 0 to its end. libzip reads it at zip_close, so the source
    // must still exist then.
    zip_source_t* src = zip_source_file(za, item.source.c_str(), 0, -1);
    if (!src) return Fail(error, "cannot read \"" + item.source.string() + "\": " + zip_strerror(za));
    const zip_int64_t index = zip_file_add(za, item.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A successful zip_file_add hands the source to the archive; only when it fails must the
        // source be freed here.
        zip_source_free(src);
        return Fail(error, "cannot add \"" + item.name + "\": " + zip_strerror(za));
    }
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) < 0)
        return Fail(error, "cannot set the compression of \"" + item.name + "\": " + zip_strerror(za));
    return true;
}

}  // namespace

bool PackFolderToPackage(const std::string& folder, const std::string& zipPath, std::string* error,
                         const PackOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Fail(error, "not a folder: \"" + folder + "\"");
    std::vector<Item> items;
    if (!Collect(fs::path(folder), options.assetPrefix, items, error)) return false;
    if (!options.resourcesFolder.empty()) {
        if (!fs::is_directory(options.resourcesFolder, ec))
            return Fail(error, "not a folder: \"" + options.resourcesFolder + "\"");
        std::vector<Item> resources;
        if (!Collect(fs::path(options.resourcesFolder), "resources/", resources, error)) return false;
        // Each list is sorted on its own, so the resources follow the assets whatever their names.
        items.insert(items.end(), resources.begin(), resources.end());
    }

    // libzip writes to a temporary file of its own and renames it over zipPath at close, so a
    // failed pack leaves an existing package as it was.
    int code = 0;
    // Truncating ignores the entries of an existing package, which would otherwise remain beside
    // the new ones.
    zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t ze;
        // There is no archive handle to ask for a message, so the text is made from the code.
        zip_error_init_with_code(&ze, code);
        std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return Fail(error, "cannot create \"" + zipPath + "\": " + why);
    }
    for (const auto& item : items) {
        if (!AddItem(za, item, options.compress, error)) {
            zip_discard(za);
            return false;
        }
    }
    if (zip_close(za) < 0) {
        // A failed close leaves the handle open. The message is copied first because zip_discard
        // frees the handle.
        std::string why = zip_strerror(za);
        zip_discard(za);
        return Fail(error, "cannot write \"" + zipPath + "\": " + why);
    }
    return true;
}

}  // namespace Orv
