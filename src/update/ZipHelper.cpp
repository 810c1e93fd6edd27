/*
 * Packs a file or a folder tree into a zip through libzip. The public calls check their arguments,
 * read file contents into memory with ReadFile and hand them to an Archive, which keeps the bytes
 * until Close because libzip compresses and writes at that point. An Archive destroyed before a
 * successful Close discards its work, so an exception on the way needs no cleanup by the caller.
 */
#include "ZipHelper.h"

#include <zip.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace Orv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOp = "ZipHelper: ";

std::string Slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The file's bytes, read in chunks of `chunk` bytes (all at once when 0).
std::vector<uint8_t> ReadFile(const std::string& path, std::size_t chunk) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data;
    if (in) {
        if (chunk == 0) {
            std::error_code ec;
            const auto size = fs::file_size(path, ec);
            // One byte more than the size, so the one read also meets the end.
            chunk = ec ? 65536 : static_cast<std::size_t>(size) + 1;
        }
        // Grows the vector by a chunk, reads, then trims it to what arrived. An 8-byte file in
        // chunks of 4 takes three reads, of 4, 4 and 0 bytes, since the stream notices the end
        // only when a read comes up short.
        for (;;) {
            const std::size_t at = data.size();
            data.resize(at + chunk);
            in.read(reinterpret_cast<char*>(data.data() + at), static_cast<std::streamsize>(chunk));
            data.resize(at + static_cast<std::size_t>(in.gcount()));
            if (!in) break;
        }
    }
    // A stream that failed to open has no end flag set, so a file that cannot be opened and a read
    // error both throw here.
    if (!in.eof()) throw std::runtime_error(kOp + ("cannot read " + path));
    return data;
}

// An archive being written; it reaches the disk at Close. Entry data stays here until then.
class Archive {
public:
    explicit Archive(const std::string& path) : m_path(path) {
        int err = 0;
        m_zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!m_zip) {
            zip_error_t e;
            zip_error_init_with_code(&e, err);
            const std::string text = zip_error_strerror(&e);
            zip_error_fini(&e);
            throw std::runtime_error(kOp + ("cannot create the archive " + path + ": " + text));
        }
    }
    ~Archive() {
        if (m_zip) zip_discard(m_zip);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // `level` 0 stores the data; -1 takes the library's default method and level.
    void Add(const std::string& name, std::vector<uint8_t> data, int level) {
        const auto& kept = m_data.emplace_back(std::move(data));
        // The last argument 0 leaves ownership of the memory here. libzip reads it during
        // zip_close, so the bytes must stay in place in m_data until then.
        zip_source_t* src = zip_source_buffer(m_zip, kept.data(), kept.size(), 0);
        if (!src) Fail("cannot add " + name);
        const zip_int64_t index = zip_file_add(m_zip, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        // zip_file_add takes over the source only on success; after a failure it still has to be
        // freed here.
        if (index < 0) {
            zip_source_free(src);
            Fail("cannot add " + name);
        }
        ++m_entries;
        if (level < 0) return;
        const zip_int32_t method = level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), method, static_cast<zip_uint32_t>(level)) < 0)
            Fail("cannot set the compression of " + name);
    }

    void Close() {
        // A failed zip_close leaves the handle open, so m_zip stays set for the destructor to
        // discard. After a success the handle is gone and must be cleared.
        if (zip_close(m_zip) < 0) Fail("cannot write the archive " + m_path);
        m_zip = nullptr;
        // libzip writes nothing for an archive without entries; an empty archive is its end record alone.
        if (m_entries == 0) {
            static const char kEmpty[22] = {'P', 'K', 5, 6};
            std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
            if (!out.write(kEmpty, sizeof kEmpty) || !out.flush())
                throw std::runtime_error(kOp + ("cannot write the archive " + m_path));
        }
    }

private:
    [[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(kOp + what + ": " + zip_strerror(m_zip)); }

    zip_t* m_zip = nullptr;
    std::string m_path;
    std::deque<std::vector<uint8_t>> m_data;
    int m_entries = 0;
};

void ZipOne(const std::string& fileToZip, const std::string& zipedFile, int level, std::size_t chunk) {
    const std::string path = Slashes(fileToZip);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) throw ZipHelper::FileNotFound("指定要压缩的文件: " + fileToZip + " 不存在!");
    std::vector<uint8_t> data = ReadFile(path, chunk);
    Archive archive(zipedFile);
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name; "a/b.txt" gives "b.txt".
    archive.Add(path.substr(path.find_last_of('/') + 1), std::move(data), level);
    archive.Close();
}

// `onWalk` holds the folders being walked (resolved), so a link back to one of them is caught.
void AddFolder(Archive& archive, const std::string& dir, const std::string& prefix, std::set<fs::path>& onWalk) {
    const fs::path resolved = fs::canonical(dir);
    if (!onWalk.insert(resolved).second) throw std::runtime_error(kOp + ("the folder " + dir + " links back into itself"));
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string path = Slashes(entry.path().string());
        const std::string name = path.substr(path.find_last_of('/') + 1);
        // is_directory follows links, so a linked folder is walked like a real one, which is why
        // the check on onWalk is needed.
        if (entry.is_directory()) {
            AddFolder(archive, path + "/", prefix + name + "/", onWalk);
        } else if (path.find(".DS_Store") == std::string::npos) {
            archive.Add(prefix + name, ReadFile(path, 0), -1);
        }
    }
    // Taking the folder out again lets two sibling links to one folder both be archived; what is
    // refused is a folder met inside itself.
    onWalk.erase(resolved);
}

}  // namespace

void ZipHelper::ZipFile(const std::string& fileToZip, const std::string& zipedFile, int32_t compressionLevel,
                        int32_t blockSize) {
    if (compressionLevel < 0 || compressionLevel > 9)
        throw std::invalid_argument(kOp + ("the compression level must be 0 to 9, not " + std::to_string(compressionLevel)));
    if (blockSize < 1) throw std::invalid_argument(kOp + ("the block size must be at least 1, not " + std::to_string(blockSize)));
    ZipOne(fileToZip, zipedFile, compressionLevel, static_cast<std::size_t>(blockSize));
}

void ZipHelper::ZipFile(const std::string& fileToZip, const std::string& zipedFile) { ZipOne(fileToZip, zipedFile, 5, 0); }

void ZipHelper::ZipFileDirectory(const std::string& strDirectory, const std::string& zipedFile) {
    std::string dir = Slashes(strDirectory);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    if (dir.empty() || dir.back() != '/') dir += '/';
    Archive archive(zipedFile);
    std::set<fs::path> onWalk;
    try {
        AddFolder(archive, dir, "", onWalk);
    } catch (const fs::filesystem_error& e) {
        // A filesystem_error already is a std::runtime_error; it is thrown anew to put kOp in
        // front. The unwinding discards the archive.
        throw std::runtime_error(kOp + std::string(e.what()));
    }
    archive.Close();
}

}  // namespace Orv
