#pragma once
// Internal to the asset stand-in: an opened bundle (the zip directory and the checked index). A
// bundle file on disk stays open and is read as its assets are loaded, as a device reads its
// bundles; a bundle from bytes (memory, or an entry of the installed package) keeps the bytes.
// Reads may come from the main thread and workers at once; libzip is not safe for that, so each
// read holds the archive's lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "AssetTypes.h"

struct zip;

namespace engine {

struct BundleIndexEntry {
    std::string name;
    AssetKind kind = AssetKind::Text;
    std::string entry;
};

class BundleArchive {
public:
    // Null, with `error`, for bytes that are not a zip archive or whose index is missing,
    // damaged or names entries the archive does not hold.
    static std::shared_ptr<BundleArchive> Open(std::vector<uint8_t> bytes, std::string& error);
    // A bundle file on disk; the same checks.
    static std::shared_ptr<BundleArchive> OpenFile(const std::string& path, std::string& error);
    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    const std::string& name() const { return m_name; }
    const std::vector<BundleIndexEntry>& assets() const { return m_assets; }
    // Indices of the assets whose name matches regardless of letter case, in index order.
    const std::vector<std::size_t>* FindAll(const std::string& name) const;
    // The entry's uncompressed bytes; false with `error` when it is too large or damaged.
    bool Read(const std::string& entry, std::uint64_t limit, std::vector<uint8_t>& out, std::string& error);

private:
    BundleArchive() = default;
    bool ReadIndex(std::string& error);

    std::vector<uint8_t> m_bytes;
    zip* m_zip = nullptr;
    std::mutex m_lock;
    std::string m_name;
    std::vector<BundleIndexEntry> m_assets;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byLowerName;
};

std::string AsciiLower(std::string s);

// Opens the bundle at `path`: a file on disk, or an entry of a zip archive when the path has the
// form "<archive>!/<entry>" (as the installed package's files are named).
std::shared_ptr<BundleArchive> OpenBundleFile(const std::string& path, std::string& error);
// The bytes of a local file: "<package>!/<entry>" an entry of a zip archive (the installed
// package), anything else a path. False with the reason when it cannot be read or is larger
// than `limit` bytes.
bool ReadLocalFile(const std::string& path, std::uint64_t limit, std::vector<uint8_t>& out, std::string& error);

}  // namespace engine
