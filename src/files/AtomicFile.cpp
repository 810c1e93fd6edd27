/*
 * Replaces a file through a temporary sibling: the constructor creates it, Write appends to it and
 * Commit renames it over the destination. Commit comes last and once, since it gives up the
 * descriptor. Errors name the destination, not the temporary file.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Orv {

namespace fs = std::filesystem;

namespace {

std::atomic<uint64_t> g_tempCounter{0};

[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path, int err) {
    throw fs::filesystem_error(what, fs::path(path), std::error_code(err, std::generic_category()));
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string destination) : m_destination(std::move(destination)) {
    // The name is unique per process and call; O_EXCL refuses a name someone else holds.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For "a.txt" this gives a name like "a.txt.orvtmp.1234.0". Staying in the same folder
        // keeps both names on one file system, which rename requires.
        m_tempPath = m_destination + ".orvtmp." + std::to_string(::getpid()) + "." +
                     std::to_string(g_tempCounter.fetch_add(1, std::memory_order_relaxed));
        m_fd = ::open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) return;
        if (errno != EEXIST) ThrowErrno("cannot create the file", m_destination, errno);
    }
    ThrowErrno("cannot create the file", m_destination, EEXIST);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!m_committed) Discard();
}

void AtomicFileWriter::Write(const uint8_t* data, std::size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked: of 10 it may take 6, and the next pass sends the
        // other 4.
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("cannot write the file", m_destination, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::Commit() {
    const int fd = m_fd;
    // Cleared first, so that when a step below throws, the destructor does not close the
    // descriptor a second time.
    m_fd = -1;
    // The bytes reach the disk before the name does: after a crash the destination is the old
    // file or the whole new one.
    if (::fsync(fd) != 0) {
        // Saved because close may overwrite errno.
        const int e = errno;
        ::close(fd);
        ThrowErrno("cannot write the file", m_destination, e);
    }
    if (::close(fd) != 0) ThrowErrno("cannot write the file", m_destination, errno);
    if (::rename(m_tempPath.c_str(), m_destination.c_str()) != 0)
        ThrowErrno("cannot replace the file", m_destination, errno);
    // Set only after the rename, so any earlier failure still lets the destructor remove the
    // temporary file.
    m_committed = true;
}

void AtomicFileWriter::Discard() noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
}

}  // namespace Orv
