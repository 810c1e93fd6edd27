/*
 * Reads zip packages through libzip, from a file or from bytes in memory. The TryOpen functions
 * report failure through a reason text, while Open turns it into an exception. An open archive
 * finds entries by name or index and hands out streams; ReadAll drains such a stream into a vector
 * and checks its length. A libzip handle is not safe for concurrent use, so lookups, reads and
 * closing a stream take the archive's one lock. Each stream holds a shared pointer to its archive,
 * which therefore outlives it.
 */
#include "PackageArchive.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Orv {

namespace {

// The recorded size is reserved up front only while it is plausible (not huge, and within
// what deflate can expand the compressed bytes to); a larger claim grows the buffer as the
// data really arrives, so a lying header cannot force a huge allocation.
constexpr uint64_t kTrustedSize = uint64_t(64) << 20;
// With the chunk as slack for tiny entries, 100 compressed bytes may claim up to 100 * 1100 +
// 65536 = 175536 bytes.
constexpr uint64_t kMaxDeflateRatio = 1100;
constexpr std::size_t kReadChunk = 64 * 1024;

bool Plausible(const PackageEntryInfo& info) {
    return info.size <= kTrustedSize && info.size <= info.compressedSize * kMaxDeflateRatio + kReadChunk;
}

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied before zip_error_fini releases it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

std::shared_ptr<PackageArchive> PackageArchive::Open(const std::string& path) {
    std::string reason;
    auto archive = TryOpen(path, EntryNames::Guessed, reason);
    if (!archive) throw std::runtime_error("cannot open the package \"" + path + "\": " + reason);
    return archive;
}

std::shared_ptr<PackageArchive> PackageArchive::TryOpen(const std::string& path, EntryNames names, std::string& reason) {
    int code = 0;
    zip* handle = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!handle) {
        reason = ZipErrorText(code);
        return nullptr;
    }
    auto archive = std::shared_ptr<PackageArchive>(new PackageArchive(path, handle, names));
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // An unreadable size is recorded as 0 and does not fail the open.
    archive->m_archiveSize = ec ? 0 : static_cast<uint64_t>(size);
    return archive;
}

std::shared_ptr<PackageArchive> PackageArchive::TryOpenMemory(std::vector<uint8_t> bytes, std::string label,
                                                              EntryNames names, std::string& reason) {
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the vector in place; the archive takes the vector (its buffer does not move).
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip* handle = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!handle) {
        // libzip takes over the source only when the open succeeds; after a failure it is still
        // ours to free.
        if (source) zip_source_free(source);
        reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    auto archive = std::shared_ptr<PackageArchive>(new PackageArchive(std::move(label), handle, names));
    // Read the size before the move on the next line, which takes the contents out of the vector.
    archive->m_archiveSize = bytes.size();
    archive->m_memory = std::move(bytes);
    return archive;
}

PackageArchive::PackageArchive(std::string path, zip* handle, EntryNames names)
    : m_path(std::move(path)), m_zip(handle), m_names(names) {
    m_entryCount = zip_get_num_entries(m_zip, 0);
    // A negative count becomes 0, so Entry refuses every index and no name is found.
    if (m_entryCount < 0) m_entryCount = 0;
}

// The destructor body runs before the members are destroyed, so an in-memory archive still has its
// bytes while the handle closes.
PackageArchive::~PackageArchive() { zip_discard(m_zip); }

// Raw asks libzip for the stored name bytes unconverted; 0 lets it guess the encoding. The name
// index and Entry both use these flags, so their names agree.
uint32_t PackageArchive::NameFlags() const { return m_names == EntryNames::Raw ? ZIP_FL_ENC_RAW : 0; }

std::optional<int64_t> PackageArchive::FirstIndexOf(const std::string& name) {
    std::lock_guard<std::mutex> l(m_lock);
    // The index is built by the first lookup, under the lock; later lookups only search the map.
    // Entries whose name cannot be read are left out.
    if (m_firstIndex.empty()) {
        m_firstIndex.reserve(static_cast<std::size_t>(m_entryCount));
        for (int64_t i = 0; i < m_entryCount; ++i)
            if (const char* n = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), NameFlags()))
                m_firstIndex.emplace(n, i);  // emplace keeps the first of a repeated name
    }
    const auto it = m_firstIndex.find(name);
    if (it == m_firstIndex.end()) return std::nullopt;
    return it->second;
}

std::optional<PackageEntryInfo> PackageArchive::Entry(int64_t index) {
    if (index < 0 || index >= m_entryCount) return std::nullopt;
    std::lock_guard<std::mutex> l(m_lock);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), NameFlags(), &st) != 0) return std::nullopt;
    if (!(st.valid & ZIP_STAT_NAME) || !st.name) return std::nullopt;
    PackageEntryInfo info;
    info.index = index;
    info.name = st.name;
    // A size the archive does not state is reported as 0, not as a failure.
    info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    info.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    // Zip marks a directory by a trailing slash: "res/" is one, "res/a.png" is not.
    info.isDirectory = !info.name.empty() && info.name.back() == '/';
    return info;
}

std::unique_ptr<PackageInputStream> PackageArchive::OpenStream(int64_t index) {
    std::lock_guard<std::mutex> l(m_lock);
    const auto i = static_cast<zip_uint64_t>(index);
    zip_file* file = zip_fopen_index(m_zip, i, 0);
    if (!file) {
        // The error text is kept in the shared handle, so it is fetched while the lock is still
        // held.
        const std::string detail = zip_strerror(m_zip);
        throw PackageReadError("cannot read entry " + std::to_string(index) + " of the package \"" + m_path + "\": " + detail,
                               detail);
    }
    const char* name = zip_get_name(m_zip, i, NameFlags());
    zip_stat_t st;
    zip_stat_init(&st);
    std::optional<uint64_t> expected;
    if (zip_stat_index(m_zip, i, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) expected = st.size;
    // shared_from_this needs an archive already owned by a shared pointer, which the TryOpen
    // functions ensure.
    return std::unique_ptr<PackageInputStream>(
        new PackageInputStream(shared_from_this(), file, name ? name : std::to_string(index), expected));
}

namespace {

// Reads until `size` bytes are in or the stream ends; returns the count read.
std::size_t ReadUpTo(PackageInputStream& stream, uint8_t* buffer, std::size_t size) {
    // One Read may return fewer bytes than asked for, so a short count alone does not mean the
    // end; only 0 does.
    std::size_t have = 0;
    while (have < size) {
        const std::size_t n = stream.Read(buffer + have, size - have);
        if (n == 0) break;
        have += n;
    }
    return have;
}

}  // namespace

std::vector<uint8_t> PackageArchive::ReadAll(int64_t index) {
    // Entry and OpenStream each take the lock themselves, so this function must not hold it when
    // calling them.
    auto info = Entry(index);
    if (!info) throw std::runtime_error("no entry " + std::to_string(index) + " in the package \"" + m_path + "\"");
    auto stream = OpenStream(index);
    std::vector<uint8_t> out;
    std::size_t have = 0;
    if (Plausible(*info)) {
        out.resize(static_cast<std::size_t>(info->size));
        have = ReadUpTo(*stream, out.data(), out.size());
    } else {
        for (;;) {
            out.resize(have + kReadChunk);
            const std::size_t n = ReadUpTo(*stream, out.data() + have, kReadChunk);
            have += n;
            // A chunk that is not filled means the stream ended: 150000 bytes arrive as 65536,
            // 65536 and 18928, and the third stops the loop.
            if (n < kReadChunk || have > info->size) break;
        }
        out.resize(have);
    }
    // Reading past the recorded size must find the end; this read also makes libzip check the CRC.
    uint8_t probe = 0;
    if (have != info->size || stream->Read(&probe, 1) != 0)
        throw std::runtime_error("entry \"" + info->name + "\" of the package \"" + m_path + "\" is corrupt (size mismatch)");
    return out;
}

PackageInputStream::PackageInputStream(std::shared_ptr<PackageArchive> archive, zip_file* file, std::string name,
                                       std::optional<uint64_t> expected)
    : m_archive(std::move(archive)), m_file(file), m_name(std::move(name)), m_expected(expected) {}

PackageInputStream::~PackageInputStream() {
    // The guard unlocks at the end of this body, before m_archive is released. If this stream was
    // the last owner, the archive is then destroyed with its mutex free and this file already
    // closed.
    std::lock_guard<std::mutex> l(m_archive->m_lock);
    zip_fclose(m_file);
}

void PackageInputStream::Corrupt(const std::string& detail) {
    throw PackageReadError("cannot read \"" + m_name + "\" from the package \"" + m_archive->m_path + "\": " + detail,
                           detail);
}

std::size_t PackageInputStream::Read(uint8_t* buffer, std::size_t size) {
    zip_int64_t n = 0;
    {
        std::lock_guard<std::mutex> l(m_archive->m_lock);
        n = zip_fread(m_file, buffer, size);
        // Corrupt throws and takes no lock itself, so calling it with the lock held is fine; the
        // guard releases it on the way out.
        if (n < 0) Corrupt(zip_file_strerror(m_file));
    }
    // Counted here, not trusted to the decompressor: data that inflates past its recorded size
    // (or stops short of it) is corrupt.
    m_done += static_cast<uint64_t>(n);
    // With 10 bytes recorded, an 11th fails at once, and so does an end after 9. A request for 0
    // bytes also returns 0 without being the end, hence the test of size.
    if (m_expected && (m_done > *m_expected || (n == 0 && size > 0 && m_done != *m_expected)))
        Corrupt("the data does not match the entry's recorded size");
    return static_cast<std::size_t>(n);
}

}  // namespace Orv
