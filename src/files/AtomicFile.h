#pragma once
// Writes a file so that readers see either the old content or the whole new content: the
// bytes go to a fresh file beside the destination, which replaces the destination in one
// rename only when every write succeeded. A writer dropped without Commit removes its
// temporary file and leaves the destination as it was.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Orv {

class AtomicFileWriter {
public:
    // Creates the temporary file in the destination's folder; throws std::filesystem_error
    // naming the destination when that folder is missing or not writable.
    explicit AtomicFileWriter(std::string destination);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Throws std::filesystem_error on a failed write (no space, I/O error).
    void Write(const uint8_t* data, std::size_t size);
    // Flushes the file to the disk, closes it and moves it over the destination; throws on failure.
    void Commit();

    const std::string& Destination() const { return m_destination; }

private:
    void Discard() noexcept;

    std::string m_destination;
    std::string m_tempPath;
    int m_fd = -1;
    bool m_committed = false;
};

}  // namespace Orv
