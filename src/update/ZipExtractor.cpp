/*
 * Writes archive entries one at a time below a destination folder, within a byte budget. Extract
 * resolves the entry's name into segments, opens the destination on first use, gets the parent
 * folder from Folder and leaves the content to WriteFile. Everything below the destination is
 * reached relative to open folder descriptors, which are kept between calls along with the running
 * byte count. The limits behind a budget are process-wide and guarded by a lock.
 */
#include "update/ZipExtractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>

#include "files/PathUtil.h"

namespace Orv {

namespace {

// Settings ------------------------------------------------------------------------------------

uint64_t FromEnvironment(const char* variable, uint64_t fallback) {
    // The whole text must be a positive decimal number: "5000" counts, while "5k", "-1", "0", an
    // empty text or one too large for 64 bits gives the fallback.
    const char* text = std::getenv(variable);
    if (!text) return fallback;
    uint64_t value = 0;
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, value);
    return (r.ec == std::errc() && r.ptr == end && value > 0) ? value : fallback;
}

std::mutex g_limitsLock;
bool g_limitsSet = false;
UnzipLimits g_limits;

// Open folders kept per extraction; past this many they are closed and opened again as needed.
constexpr std::size_t kMaxOpenFolders = 64;

std::atomic<uint64_t> g_partCounter{0};

std::string Errno() { return std::strerror(errno); }

}  // namespace

UnzipLimits UnzipLimits::Current() {
    std::lock_guard lock(g_limitsLock);
    // Limits given to Set win over the environment until Reset; otherwise the variables are read
    // anew on each call.
    if (g_limitsSet) return g_limits;
    UnzipLimits limits;
    limits.maxBytes = FromEnvironment(kMaxBytesVariable, kDefaultMaxBytes);
    limits.maxRatio = FromEnvironment(kMaxRatioVariable, kDefaultMaxRatio);
    return limits;
}

void UnzipLimits::Set(const UnzipLimits& limits) {
    std::lock_guard lock(g_limitsLock);
    g_limits = limits;
    g_limitsSet = true;
}

void UnzipLimits::Reset() {
    std::lock_guard lock(g_limitsLock);
    g_limitsSet = false;
}

uint64_t UnzipLimits::BudgetFor(uint64_t archiveSize) const {
    // The product is capped instead of wrapping. A 1000-byte archive with maxRatio 100 may grow to
    // 100000 bytes, or to maxBytes if that is lower; a ratio of 0 gives a budget of 0.
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    const uint64_t byRatio = (maxRatio != 0 && archiveSize > max / maxRatio) ? max : archiveSize * maxRatio;
    return std::min(maxBytes, byRatio);
}

// The extractor ------------------------------------------------------------------------------

ZipExtractor::ZipExtractor(std::shared_ptr<PackageArchive> archive, std::string destPath, uint64_t byteBudget)
    : m_archive(std::move(archive)), m_destPath(std::move(destPath)), m_budget(byteBudget), m_buffer(kChunk) {}

ZipExtractor::~ZipExtractor() {
    ForgetFolders();
    if (m_root >= 0) ::close(m_root);
}

// Closes each descriptor Folder has cached, so none of them may be used afterwards. m_root is
// never in the map and stays open.
void ZipExtractor::ForgetFolders() {
    for (const auto& [path, fd] : m_folders) ::close(fd);
    m_folders.clear();
}

bool ZipExtractor::OpenRoot(std::string& error) {
    if (m_root >= 0) return true;
    const std::string path = m_destPath.empty() ? "." : m_destPath;
    // The destination itself is the caller's choice, so a link there is followed.
    m_root = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The result of create_directories is not looked at; the second open decides and supplies the
    // error text.
    if (m_root < 0 && errno == ENOENT) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        m_root = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (m_root < 0) {
        error = "cannot open the destination \"" + path + "\": " + Errno();
        return false;
    }
    return true;
}

// Returns a descriptor that stays owned by this object, so callers must not close it, or -1 with
// errno set. Segments a, b, c with count 2 give the key "a/b"; only that last folder is cached,
// not "a".
int ZipExtractor::Folder(const std::vector<std::string>& segments, std::size_t count) {
    if (count == 0) return m_root;
    std::string key;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) key.push_back('/');
        key += segments[i];
    }
    if (const auto it = m_folders.find(key); it != m_folders.end()) return it->second;

    // Walk from the destination, one segment at a time, never through a link.
    int at = m_root;
    for (std::size_t i = 0; i < count; ++i) {
        const char* name = segments[i].c_str();
        int next = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            // EEXIST is no failure: someone else may have made the folder since the openat above.
            if (::mkdirat(at, name, 0755) != 0 && errno != EEXIST) next = -1;
            else next = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        // Saved because the close below may overwrite errno, which Extract turns into the error
        // text.
        const int saved = errno;
        if (at != m_root) ::close(at);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        at = next;
    }
    // Clearing comes before the insert, so the folder about to be returned stays open.
    if (m_folders.size() >= kMaxOpenFolders) ForgetFolders();
    m_folders.emplace(std::move(key), at);
    return at;
}

ZipExtractor::Result ZipExtractor::Extract(const PackageEntryInfo& entry) {
    Result result;
    auto fail = [&](Outcome outcome, std::string text) {
        result.outcome = outcome;
        result.error = std::move(text);
        return result;
    };
    if (!pathutil::ResolveInside(entry.name, m_segments)) return fail(Outcome::Failed, LeavesDestination(entry.name));
    std::string rootError;
    if (!OpenRoot(rootError))
        return fail(entry.isDirectory ? Outcome::FolderFailed : Outcome::Failed, entry.name + ": " + rootError);

    if (entry.isDirectory) {
        // An entry that resolves to no segments is the destination itself, which passes as a
        // folder but is refused as a file below.
        if (Folder(m_segments, m_segments.size()) < 0) return fail(Outcome::FolderFailed, entry.name + ": " + Errno());
        return result;
    }
    // A file needs a name of its own below the destination.
    if (m_segments.empty()) return fail(Outcome::Failed, LeavesDestination(entry.name));
    const int folder = Folder(m_segments, m_segments.size() - 1);
    if (folder < 0) return fail(Outcome::Failed, entry.name + ": " + Errno());
    return WriteFile(entry, folder, m_segments.back());
}

ZipExtractor::Result ZipExtractor::WriteFile(const PackageEntryInfo& entry, int folder, const std::string& leaf) {
    Result result;
    auto fail = [&](std::string reason) {
        result.outcome = Outcome::Failed;
        result.error = entry.name + ": " + reason;
        return result;
    };
    const std::string overLimit = "the extraction exceeds its limit of " + std::to_string(m_budget) + " bytes";
    // Refuses on the declared size before a file is made; the loop below checks the real bytes
    // again. With a budget of 1000 and 900 written, a declared 150 fails here. Subtracting avoids
    // the overflow that m_written + size could have, and the loop's check keeps m_written within
    // m_budget.
    if (entry.size > m_budget - m_written) return fail(overLimit);

    std::unique_ptr<PackageInputStream> in;
    try {
        in = m_archive->OpenStream(entry.index);
    } catch (const PackageReadError& e) {
        return fail(e.Detail());
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    // A new file is written in place; an existing target (file or link) is replaced by a whole
    // successor written beside it, so a failure leaves it as it was.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    std::string written = leaf;
    int out = ::openat(folder, leaf.c_str(), kFlags, 0644);
    if (out < 0 && errno == EEXIST) {
        // The process id and the shared counter keep parallel extractions from choosing the same
        // name.
        written = ".orv-unzip-" + std::to_string(::getpid()) + "-" + std::to_string(g_partCounter.fetch_add(1)) + ".part";
        ::unlinkat(folder, written.c_str(), 0);
        out = ::openat(folder, written.c_str(), kFlags, 0644);
    }
    if (out < 0) return fail(Errno());

    std::string reason;
    try {
        for (;;) {
            const std::size_t n = in->Read(m_buffer.data(), m_buffer.size());
            if (n == 0) break;
            if (n > m_budget - m_written) {
                reason = overLimit;
                break;
            }
            // Counted before writing and not given back on failure, so a failed entry still uses
            // up budget.
            m_written += n;
            for (std::size_t done = 0; done < n;) {
                // write may take fewer bytes than asked, so the loop goes on from done; an
                // interrupted call is repeated.
                const ssize_t w = ::write(out, m_buffer.data() + done, n - done);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    throw std::runtime_error(Errno());
                }
                done += static_cast<std::size_t>(w);
            }
        }
    } catch (const PackageReadError& e) {
        reason = e.Detail();
    } catch (const std::exception& e) {
        reason = e.what();
    }
    in.reset();
    // close stands first in the condition so that it runs even when a reason is already set. It
    // can also report a write error that came late, which must stop the rename below.
    if (::close(out) != 0 && reason.empty()) reason = Errno();
    if (reason.empty() && written != leaf && ::renameat(folder, written.c_str(), folder, leaf.c_str()) != 0) reason = Errno();
    // written names the file made here, either the leaf or its ".part" neighbour, so this clean-up
    // does not remove a target that existed before.
    if (!reason.empty()) {
        ::unlinkat(folder, written.c_str(), 0);
        return fail(reason);
    }
    return result;
}

}  // namespace Orv
