#pragma once
// Writes entries of an open archive below one destination folder, and nowhere else: names are
// resolved lexically and refused when they climb out; folders are made and files created
// relative to the destination's own handle with O_NOFOLLOW, so neither an entry nor a link
// already below the destination leads outside. Every file entry becomes a regular file (link
// entries included). A new file that fails is removed; an existing one is replaced only once
// its successor is whole, so bad data loses nothing already stored.
//
// One extractor serves one extraction on one thread. It bounds the bytes it writes (see
// UnzipLimits) and copies through one buffer of kChunk bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/PackageArchive.h"

namespace Orv {

// Bounds on what one extraction writes: at most `maxBytes`, and at most `maxRatio` times the
// archive's own size (deflate alone stays near 1032:1, so the default only meets archives
// whose entries share their data). Settings: the environment variables ORV_UNZIP_MAX_BYTES and
// ORV_UNZIP_MAX_RATIO (positive whole numbers) when the process starts, or Set by the host.
struct UnzipLimits {
    static constexpr uint64_t kDefaultMaxBytes = uint64_t(2) << 30;
    static constexpr uint64_t kDefaultMaxRatio = 1100;
    static constexpr const char* kMaxBytesVariable = "ORV_UNZIP_MAX_BYTES";
    static constexpr const char* kMaxRatioVariable = "ORV_UNZIP_MAX_RATIO";

    uint64_t maxBytes = kDefaultMaxBytes;
    uint64_t maxRatio = kDefaultMaxRatio;

    // The limits in force: the last Set, else the environment, else the defaults. Any thread.
    static UnzipLimits Current();
    static void Set(const UnzipLimits& limits);
    // Forgets a Set, so the environment is read again.
    static void Reset();
    // The byte budget of one extraction of an archive of `archiveSize` bytes.
    uint64_t BudgetFor(uint64_t archiveSize) const;
};

class ZipExtractor {
public:
    static constexpr std::size_t kChunk = 8192;

    enum class Outcome { Done, Failed, FolderFailed };
    struct Result {
        Outcome outcome = Outcome::Done;
        std::string error;  // the failure's text: the entry's name, then the reason
        bool ok() const { return outcome == Outcome::Done; }
    };

    // `destPath` empty means the working folder. The folder is made when missing.
    ZipExtractor(std::shared_ptr<PackageArchive> archive, std::string destPath, uint64_t byteBudget);
    ~ZipExtractor();
    ZipExtractor(const ZipExtractor&) = delete;
    ZipExtractor& operator=(const ZipExtractor&) = delete;

    // Writes one entry (a folder entry makes its folder). Failures never throw.
    Result Extract(const PackageEntryInfo& entry);
    uint64_t BytesWritten() const { return m_written; }

    // The text of a refused name.
    static std::string LeavesDestination(const std::string& name) { return "entry leaves the destination: " + name; }

private:
    // The folder of `segments[0, count)`, made on the way when missing; -1 with errno set.
    int Folder(const std::vector<std::string>& segments, std::size_t count);
    bool OpenRoot(std::string& error);
    Result WriteFile(const PackageEntryInfo& entry, int folder, const std::string& leaf);
    void ForgetFolders();

    std::shared_ptr<PackageArchive> m_archive;
    std::string m_destPath;
    uint64_t m_budget;
    uint64_t m_written = 0;
    int m_root = -1;
    std::unordered_map<std::string, int> m_folders;  // relative folder -> open handle
    std::vector<uint8_t> m_buffer;
    std::vector<std::string> m_segments;
};

}  // namespace Orv
