/*
 * Opens bundles, which are zip archives with a JSON index, from a file, from memory or from inside
 * a package addressed as "package!/entry". OpenBundleFile chooses the way in, and both
 * BundleArchive openers run ReadIndex before handing the archive out, so a caller gets one with a
 * checked index or null and an error. Entry bytes pass through ReadEntry, which applies a size
 * limit and verifies them. Read takes the archive's own lock, while package reads share one cached
 * zip handle under the cache's lock.
 */
#include "BundleArchive.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "BundleFormat.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // Copied before zip_error_fini, because the text belongs to the error object.
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// The whole entry, checked against its recorded size and checksum.
bool ReadEntry(zip_t* za, const std::string& entry, std::uint64_t limit, std::vector<uint8_t>& out,
               std::string& error) {
    const zip_int64_t index = zip_name_locate(za, entry.c_str(), 0);
    if (index < 0) {
        error = "no entry '" + entry + "'";
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip marks in `valid` which fields it filled in; without the size bit, st.size means
    // nothing.
    if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = "the entry '" + entry + "' cannot be described";
        return false;
    }
    // Tested before the buffer is sized, so an oversized entry costs no memory.
    if (st.size > limit) {
        error = "the entry '" + entry + "' holds " + std::to_string(st.size) + " bytes, more than the " +
                std::to_string(limit) + " allowed";
        return false;
    }
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0);
    if (!f) {
        error = "the entry '" + entry + "' cannot be opened: " + zip_strerror(za);
        return false;
    }
    out.resize(static_cast<std::size_t>(st.size));
    zip_uint64_t have = 0;
    // Starts above zero so that an empty entry, which skips the loop, still gets the final read
    // below.
    zip_int64_t n = 1;
    while (have < st.size && (n = zip_fread(f, out.data() + have, st.size - have)) > 0) have += static_cast<zip_uint64_t>(n);
    // One more read finds data beyond the recorded size, and a bad checksum at the end.
    uint8_t extra = 0;
    if (n >= 0) n = zip_fread(f, &extra, 1);
    // For a 10-byte entry the loop may read 6 and then 4, and the extra read must give 0. A 1
    // means there is more data than recorded, a negative value a read error, and a loop that ended
    // early leaves `have` short.
    bool ok = n == 0 && have == st.size;
    // The message is taken from `f`, so it has to be built before the file is closed.
    if (!ok) error = "the entry '" + entry + "' is damaged: " + (n < 0 ? zip_file_strerror(f) : "its size is wrong");
    const int closed = zip_fclose(f);
    if (ok && closed != 0) {
        ok = false;
        error = "the entry '" + entry + "' is damaged: " + ZipErrorText(closed);
    }
    if (!ok) out.clear();
    return ok;
}

// The last archive bundles were read from: the installed package holds many bundles, and its
// directory is read once rather than for each of them.
struct PackageCache {
    // Guards every field below, the zip handle included, for as long as an entry is being read.
    std::mutex lock;
    std::string path;
    fs::file_time_type mtime{};
    std::uintmax_t size = 0;
    zip_t* za = nullptr;
};

PackageCache& Packages() {
    static PackageCache* cache = new PackageCache();  // workers may read during exit
    return *cache;
}

bool ReadPackageEntry(const std::string& archive, const std::string& entry, std::vector<uint8_t>& out,
                      std::string& error) {
    std::error_code ec;
    const auto mtime = fs::last_write_time(archive, ec);
    const auto size = fs::file_size(archive, ec);
    PackageCache& c = Packages();
    std::lock_guard<std::mutex> l(c.lock);
    // Time and size are compared so that a package replaced under the same path is opened again.
    // One archive is kept, so going from package A to B and back opens A twice.
    if (!c.za || c.path != archive || c.mtime != mtime || c.size != size) {
        if (c.za) zip_discard(c.za);
        int code = 0;
        c.za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
        if (!c.za) {
            // za is null now, so the next call tries to open the package again.
            c.path.clear();
            error = "cannot open the archive '" + archive + "': " + ZipErrorText(code);
            return false;
        }
        c.path = archive;
        c.mtime = mtime;
        c.size = size;
    }
    return ReadEntry(c.za, entry, bundleformat::kMaxBundleBytes, out, error);
}

// Absent, not a string and empty are all the same failure, and `out` is then left alone.
bool GetText(const json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

// Changes A to Z and no other bytes, so the result does not depend on the locale and UTF-8
// sequences stay whole. The index and its lookups both use it, which is what makes them match.
std::string AsciiLower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

std::shared_ptr<BundleArchive> BundleArchive::OpenFile(const std::string& path, std::string& error) {
    std::shared_ptr<BundleArchive> a(new BundleArchive());
    int code = 0;
    a->m_zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!a->m_zip) {
        error = "not a zip archive (" + ZipErrorText(code) + ")";
        return nullptr;
    }
    if (!a->ReadIndex(error)) return nullptr;
    return a;
}

std::shared_ptr<BundleArchive> BundleArchive::Open(std::vector<uint8_t> bytes, std::string& error) {
    std::shared_ptr<BundleArchive> a(new BundleArchive());
    a->m_bytes = std::move(bytes);
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 means libzip neither copies nor frees the buffer. The zip reads straight from m_bytes,
    // which must stay unchanged as long as m_zip is open.
    zip_source_t* src = zip_source_buffer_create(a->m_bytes.data(), a->m_bytes.size(), 0, &zerr);
    if (src) {
        a->m_zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
        // The archive takes over the source when opening succeeds; after a failure it is still
        // ours to free.
        if (!a->m_zip) zip_source_free(src);
    }
    if (!a->m_zip) {
        error = std::string("not a zip archive (") + zip_error_strerror(&zerr) + ")";
        zip_error_fini(&zerr);
        return nullptr;
    }
    zip_error_fini(&zerr);
    if (!a->ReadIndex(error)) return nullptr;
    return a;
}

BundleArchive::~BundleArchive() {
    // Runs before the members are destroyed, so m_bytes still exists while the zip that reads from
    // it is closed.
    if (m_zip) zip_discard(m_zip);
}

bool BundleArchive::ReadIndex(std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadEntry(m_zip, bundleformat::kIndexEntry, bundleformat::kMaxJsonBytes, bytes, error)) {
        error = "no readable index (" + error + ")";
        return false;
    }
    const json doc = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the index is not a JSON object";
        return false;
    }
    std::string format;
    auto version = doc.find("version");
    // The type is tested before the value is read, so a version written as text or as 1.0 is
    // refused rather than converted.
    if (!GetText(doc, "format", format) || format != bundleformat::kFormat || version == doc.end() ||
        !version->is_number_integer() || version->get<int64_t>() != bundleformat::kVersion) {
        error = "the index is not of the bundle format, version " + std::to_string(bundleformat::kVersion);
        return false;
    }
    if (!GetText(doc, "name", m_name)) {
        error = "the index has no bundle name";
        return false;
    }
    auto assets = doc.find("assets");
    if (assets == doc.end() || !assets->is_array()) {
        error = "the index has no list of assets";
        return false;
    }
    std::unordered_set<std::string> seen;
    for (const auto& a : *assets) {
        BundleIndexEntry e;
        std::string kind;
        if (!a.is_object() || !GetText(a, "name", e.name) || !GetText(a, "kind", kind) || !GetText(a, "entry", e.entry)) {
            error = "an asset of the index lacks its name, kind or entry";
            return false;
        }
        if (!ParseAssetKind(kind, e.kind)) {
            error = "the asset '" + e.name + "' is of the unknown kind '" + kind + "'";
            return false;
        }
        const std::string lower = AsciiLower(e.name);
        // Kind and lower-case name together must be unique: a texture and a sprite may both be
        // "hero", but the textures "Hero" and "hero" clash.
        if (!seen.insert(kind + "/" + lower).second) {
            error = "the index lists the " + kind + " '" + e.name + "' twice";
            return false;
        }
        // Finding a missing entry now makes the open fail, rather than a later load.
        if (zip_name_locate(m_zip, e.entry.c_str(), 0) < 0) {
            error = "the index names the entry '" + e.entry + "', which the archive does not hold";
            return false;
        }
        // The size before the push is the position the entry is about to get. A texture and a
        // sprite named "hero" at 0 and 1 give {0, 1}.
        m_byLowerName[lower].push_back(m_assets.size());
        m_assets.push_back(std::move(e));
    }
    return true;
}

// Null for an unknown name. The pointer leads into the archive's own table and must not outlive
// the archive.
const std::vector<std::size_t>* BundleArchive::FindAll(const std::string& name) const {
    auto it = m_byLowerName.find(AsciiLower(name));
    return it == m_byLowerName.end() ? nullptr : &it->second;
}

bool BundleArchive::Read(const std::string& entry, std::uint64_t limit, std::vector<uint8_t>& out,
                         std::string& error) {
    std::lock_guard<std::mutex> l(m_lock);
    return ReadEntry(m_zip, entry, limit, out, error);
}

std::shared_ptr<BundleArchive> OpenBundleFile(const std::string& path, std::string& error) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        auto archive = BundleArchive::OpenFile(path, error);
        if (!archive) error = "the file is damaged: " + error;
        return archive;
    }
    // Tries each "!/" from the left until the part before it is a regular file: "a!/b.zip!/c"
    // tests "a", then "a!/b.zip". The first such package settles the outcome, even when its entry
    // is missing.
    for (std::size_t pos = path.find("!/"); pos != std::string::npos; pos = path.find("!/", pos + 1)) {
        const std::string package = path.substr(0, pos);
        if (!fs::is_regular_file(package, ec)) continue;
        std::vector<uint8_t> bytes;
        if (!ReadPackageEntry(package, path.substr(pos + 2), bytes, error)) return nullptr;
        auto archive = BundleArchive::Open(std::move(bytes), error);
        if (!archive) error = "the file is damaged: " + error;
        return archive;
    }
    error = "no such file";
    return nullptr;
}

bool ReadLocalFile(const std::string& path, std::uint64_t limit, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    std::error_code ec;
    for (std::size_t pos = path.find("!/"); pos != std::string::npos; pos = path.find("!/", pos + 1)) {
        const std::string package = path.substr(0, pos);
        if (!fs::is_regular_file(package, ec)) continue;
        if (!ReadPackageEntry(package, path.substr(pos + 2), out, error)) return false;
        // ReadPackageEntry applies the general bundle limit, so the caller's own limit still has
        // to be tested.
        if (out.size() > limit) {
            out.clear();
            error = "the entry is larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        return true;
    }
    const auto size = fs::file_size(path, ec);
    if (ec || !fs::is_regular_file(path, ec)) {
        error = "no such file";
        return false;
    }
    if (size > limit) {
        error = "the file is larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out.resize(static_cast<std::size_t>(size));
    // An empty file succeeds without a read. A file that shrank after its size was taken gives a
    // short read, which fails here.
    if (!in || (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)))) {
        out.clear();
        error = "the file cannot be read";
        return false;
    }
    return true;
}

}  // namespace engine
