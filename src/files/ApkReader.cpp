/*
 * Opens the package archive once and maps entry names to archive positions. Each lookup turns the
 * caller's path into an entry name with PathTransform, finds its position with IndexOf and asks
 * the archive for that position. Copies build on the same lookup and stream through CopyStream
 * into an AtomicFileWriter, so each destination file is replaced whole or left alone. The index
 * needs no lock because it is filled before Open returns the reader; the path cache changes during
 * lookups and has its own.
 */
#include "ApkReader.h"

#include <charconv>
#include <chrono>
#include <filesystem>

#include "AtomicFile.h"
#include "PathUtil.h"
#include "engine/Application.h"
#include "engine/Debug.h"

namespace Orv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyFileChunk = 81920;
constexpr std::size_t kCopyDirectoryChunk = 8192;

std::mutex g_instanceLock;
std::shared_ptr<ApkReader> s_apkReader;

// The asset prefix with its trailing '/' ("assets/") and the folder name without it.
std::string AssetPrefix() {
    std::string p = engine::Application::packageAssetPrefix();
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

std::string AssetFolder() {
    std::string p = AssetPrefix();
    if (!p.empty()) p.pop_back();
    return p;
}

std::string Seconds(double s) {
    char buf[64];
    // to_chars ignores the locale and writes no terminating zero, so the string is built from the
    // end pointer it returns.
    auto r = std::to_chars(buf, buf + sizeof buf, s, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace

std::shared_ptr<ApkReader> ApkReader::Instance() {
    // The lock is held while the package opens, so threads racing on the first use build one
    // reader and share it.
    std::lock_guard<std::mutex> l(g_instanceLock);
    if (!s_apkReader) s_apkReader = Open(engine::Application::packagePath());
    return s_apkReader;
}

std::shared_ptr<ApkReader> ApkReader::Open(const std::string& packageFile) {
    const auto started = std::chrono::steady_clock::now();
    auto archive = PackageArchive::Open(packageFile);
    // The constructor is private, so make_shared cannot call it.
    std::shared_ptr<ApkReader> reader(new ApkReader(std::move(archive), packageFile + "/" + AssetFolder()));
    reader->BuildIndex();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    engine::Debug::Log("apkreader " + Seconds(took.count()));
    return reader;
}

ApkReader::ApkReader(std::shared_ptr<PackageArchive> archive, std::string assetsPath)
    : m_zipFile(std::move(archive)), m_assetsPath(std::move(assetsPath)) {}

void ApkReader::BuildIndex() {
    const std::string prefix = AssetPrefix();
    for (int64_t i = 0; i < m_zipFile->EntryCount(); ++i) {
        auto entry = m_zipFile->Entry(i);
        // emplace keeps the first position when the archive holds the same name twice.
        if (entry && pathutil::Contains(entry->name, prefix)) m_nameIndex.emplace(entry->name, i);
    }
}

std::string ApkReader::PathTransform(const std::string& path) {
    std::lock_guard<std::mutex> l(m_pathCacheLock);
    if (auto it = m_pathCache.find(path); it != m_pathCache.end()) return it->second;
    const std::string normalised = pathutil::Normalise(path);
    std::string name;
    // With the prefix "assets/", the logical path "cfg/a.txt" becomes "assets/cfg/a.txt". A full
    // path below the package folder, such as "/p/base.apk/assets/cfg/a.txt", is cut to that same
    // entry name.
    if (!pathutil::Contains(normalised, engine::Application::streamingAssetsPath())) {
        name = AssetPrefix() + normalised;
    } else {
        // Cut at the first "/assets", even when the package file's own path holds one.
        const std::size_t at = normalised.find("/" + AssetFolder());
        name = normalised.substr(at + 1);
    }
    // Keyed by the path as passed, so two spellings of one file take two cache entries with the
    // same value.
    m_pathCache.emplace(path, name);
    return name;
}

std::optional<int64_t> ApkReader::IndexOf(const std::string& pathOrName) {
    auto it = m_nameIndex.find(PathTransform(pathOrName));
    if (it == m_nameIndex.end() || it->second >= m_zipFile->EntryCount()) return std::nullopt;
    return it->second;
}

bool ApkReader::Contains(const std::string& pathOrName) {
    return m_nameIndex.count(PathTransform(pathOrName)) != 0;
}

std::optional<ApkEntry> ApkReader::GetEntry(const std::string& pathOrName) {
    auto index = IndexOf(pathOrName);
    if (!index) return std::nullopt;
    return m_zipFile->Entry(*index);
}

std::unique_ptr<ApkInputStream> ApkReader::GetInputStream(const std::string& pathOrName) {
    auto index = IndexOf(pathOrName);
    if (!index) return nullptr;
    return m_zipFile->OpenStream(*index);
}

std::optional<std::vector<uint8_t>> ApkReader::ReadAll(const std::string& pathOrName) {
    auto index = IndexOf(pathOrName);
    if (!index) return std::nullopt;
    return m_zipFile->ReadAll(*index);
}

// With the writable folder "/w", "res/a" becomes "/w/res/a", while "/w/res/a" comes back
// unchanged, so placing a path twice does no harm.
std::string ApkReader::InWritable(const std::string& dest) {
    const std::string& writable = engine::Application::persistentDataPath();
    if (pathutil::Contains(dest, writable)) return dest;
    return writable + "/" + dest;
}

// An exception from Read or Write leaves before Commit, and the writer's destructor then removes
// the temporary file.
void ApkReader::CopyStream(ApkInputStream& in, const std::string& dest, std::size_t chunk) {
    AtomicFileWriter out(dest);
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
        const std::size_t n = in.Read(buffer.data(), buffer.size());
        if (n == 0) break;
        out.Write(buffer.data(), n);
    }
    out.Commit();
}

bool ApkReader::CopyFile(const std::string& srcName, const std::string& dest) {
    auto entry = GetEntry(srcName);
    if (!entry || entry->isDirectory) return false;
    auto in = m_zipFile->OpenStream(entry->index);
    CopyStream(*in, InWritable(dest), kCopyFileChunk);
    return true;
}

bool ApkReader::CopyDirectory(const std::string& subPath, const std::string& dest) {
    // This test must come first, because back() on an empty string is undefined.
    if (subPath.empty()) return false;
    std::string folder = subPath;
    // Zip directory entries end in '/'. The slash also keeps the prefix test below from taking
    // "ui2/a.png" for a member of "ui".
    if (folder.back() != '/') folder += '/';
    auto start = GetEntry(folder);
    if (!start || !start->isDirectory) return false;
    const std::string root = InWritable(dest);
    bool allWritten = true;
    // Follows archive order from the folder's own entry and ends at the first entry outside it, so
    // one unbroken run of entries is copied.
    for (int64_t i = start->index; i < m_zipFile->EntryCount(); ++i) {
        auto entry = m_zipFile->Entry(i);
        if (!entry || !pathutil::StartsWith(entry->name, start->name)) break;
        if (!pathutil::StaysInside(entry->name)) {
            // A name that climbs out ("..", an absolute name) would write outside `dest`.
            engine::Debug::LogWarning("apkreader refused the entry \"" + entry->name + "\": it leaves the destination");
            allWritten = false;
            continue;
        }
        // The entry's full name is kept: copying "ui" to "out" writes "out/assets/ui/a.png" below
        // the writable folder, not "out/a.png".
        const fs::path target = fs::path(root) / entry->name;
        if (entry->isDirectory) {
            fs::create_directories(target);
            continue;
        }
        // An archive need not list a directory entry for every parent folder, so the parents are
        // created for each file.
        fs::create_directories(target.parent_path());
        auto in = m_zipFile->OpenStream(i);
        CopyStream(*in, target.string(), kCopyDirectoryChunk);
    }
    return allWritten;
}

}  // namespace Orv
