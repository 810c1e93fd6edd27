#pragma once
// One zip archive opened for reading through libzip, from a file or from memory. A libzip
// archive is not safe for use from two threads at once, so every call into it, including the
// reads of an open entry stream, holds the archive's lock. Streams keep the archive open while
// they live.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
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

// How entry names are read: as libzip guesses their encoding (converted to UTF-8), or as the
// raw bytes the archive holds (the product declares its entry names UTF-8).
enum class EntryNames { Guessed, Raw };

// A failure to open or read an entry's data; `Detail()` is libzip's own message.
class PackageReadError : public std::runtime_error {
public:
    PackageReadError(const std::string& what, std::string detail) : std::runtime_error(what), m_detail(std::move(detail)) {}
    const std::string& Detail() const { return m_detail; }

private:
    std::string m_detail;
};

class PackageArchive;

// The uncompressed bytes of one entry. The stream counts them: more than the entry's recorded
// size, or fewer by the end, is corrupt data.
class PackageInputStream {
public:
    ~PackageInputStream();
    PackageInputStream(const PackageInputStream&) = delete;
    PackageInputStream& operator=(const PackageInputStream&) = delete;

    // Reads up to `size` bytes; 0 at the end. Throws PackageReadError naming the entry when
    // the archive data is corrupt (bad compressed data, CRC or size mismatch).
    std::size_t Read(uint8_t* buffer, std::size_t size);
    const std::string& EntryName() const { return m_name; }

private:
    friend class PackageArchive;
    PackageInputStream(std::shared_ptr<PackageArchive> archive, zip_file* file, std::string name,
                       std::optional<uint64_t> expected);
    [[noreturn]] void Corrupt(const std::string& detail);
    std::shared_ptr<PackageArchive> m_archive;
    zip_file* m_file;
    std::string m_name;
    std::optional<uint64_t> m_expected;  // the recorded size, when libzip knows it
    uint64_t m_done = 0;
};

class PackageArchive : public std::enable_shared_from_this<PackageArchive> {
public:
    // Opens the archive; throws std::runtime_error naming the file when it is missing or not
    // a readable zip archive.
    static std::shared_ptr<PackageArchive> Open(const std::string& path);
    // The same without throwing: null, with libzip's message in `reason`, on failure.
    static std::shared_ptr<PackageArchive> TryOpen(const std::string& path, EntryNames names, std::string& reason);
    // An archive held in memory (the archive keeps the bytes).
    static std::shared_ptr<PackageArchive> TryOpenMemory(std::vector<uint8_t> bytes, std::string label, EntryNames names,
                                                         std::string& reason);
    ~PackageArchive();
    PackageArchive(const PackageArchive&) = delete;
    PackageArchive& operator=(const PackageArchive&) = delete;

    const std::string& Path() const { return m_path; }
    int64_t EntryCount() const { return m_entryCount; }
    // The archive's own size in bytes (the file's, or the memory's).
    uint64_t ArchiveSize() const { return m_archiveSize; }
    // The index of the first entry of that name; the name table is built on first use.
    std::optional<int64_t> FirstIndexOf(const std::string& name);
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
    PackageArchive(std::string path, zip* handle, EntryNames names);
    uint32_t NameFlags() const;

    std::string m_path;
    zip* m_zip;
    EntryNames m_names;
    int64_t m_entryCount = 0;
    uint64_t m_archiveSize = 0;
    std::vector<uint8_t> m_memory;  // the bytes of an archive opened from memory
    std::mutex m_lock;
    std::unordered_map<std::string, int64_t> m_firstIndex;  // under m_lock; empty until first asked
};

}  // namespace Orv
