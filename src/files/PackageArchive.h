#pragma once
// One zip archive opened for reading through libzip. A libzip archive is not safe for use
// from two threads at once, so every call into it, including the reads of an open entry
// stream, holds the archive's lock. Streams keep the archive open while they live.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct zip;
struct zip_file;

namespace Orv {

struct PackageEntryInfo {
    int64_t index = -1;
    std::string name;
    uint64_t size = 0;            // uncompressed
    uint64_t compressedSize = 0;
    bool isDirectory = false;     // the name ends with '/'
};

class PackageArchive;

// The uncompressed bytes of one entry.
class PackageInputStream {
public:
    ~PackageInputStream();
    PackageInputStream(const PackageInputStream&) = delete;
    PackageInputStream& operator=(const PackageInputStream&) = delete;

    // Reads up to `size` bytes; 0 at the end. Throws std::runtime_error naming the entry when
    // the archive data is corrupt (bad compressed data, CRC mismatch).
    std::size_t Read(uint8_t* buffer, std::size_t size);
    const std::string& EntryName() const { return m_name; }

private:
    friend class PackageArchive;
    PackageInputStream(std::shared_ptr<PackageArchive> archive, zip_file* file, std::string name);
    std::shared_ptr<PackageArchive> m_archive;
    zip_file* m_file;
    std::string m_name;
};

class PackageArchive : public std::enable_shared_from_this<PackageArchive> {
public:
    // Opens the archive; throws std::runtime_error naming the file when it is missing or not
    // a readable zip archive.
    static std::shared_ptr<PackageArchive> Open(const std::string& path);
    ~PackageArchive();
    PackageArchive(const PackageArchive&) = delete;
    PackageArchive& operator=(const PackageArchive&) = delete;

    const std::string& Path() const { return m_path; }
    int64_t EntryCount() const { return m_entryCount; }
    // The entry at `index`, or nullopt outside the archive or for an entry libzip cannot
    // describe.
    std::optional<PackageEntryInfo> Entry(int64_t index);
    // The whole uncompressed content of the entry at `index`; throws std::runtime_error when
    // the data is corrupt or shorter or longer than the entry's recorded size.
    std::vector<uint8_t> ReadAll(int64_t index);
    // A stream over the entry at `index`; throws std::runtime_error when it cannot be opened.
    std::unique_ptr<PackageInputStream> OpenStream(int64_t index);

private:
    friend class PackageInputStream;
    PackageArchive(std::string path, zip* handle);

    std::string m_path;
    zip* m_zip;
    int64_t m_entryCount = 0;
    std::mutex m_lock;
};

}  // namespace Orv
