#include "FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "ApkReader.h"
#include "AtomicFile.h"
#include "PathUtil.h"
#include "TextEncoding.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "native/I18nUtils.h"
#include "update/UpdateManager.h"

namespace Orv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 8192;

const std::string& WritablePath() { return engine::Application::persistentDataPath(); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int err) {
    throw fs::filesystem_error(what, fs::path(path), std::error_code(err, std::generic_category()));
}

FilePtr OpenForReading(const std::string& path) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) ThrowFileError("cannot open the file", path, errno);
    return f;
}

// Copies a readable stream (anything with Read(buffer, size) returning 0 at the end) into a
// file that replaces `dest` only once every byte is written.
template <class Reader>
void CopyInto(Reader&& read, const std::string& dest) {
    AtomicFileWriter out(dest);
    uint8_t buffer[kCopyChunk];
    for (;;) {
        const std::size_t n = read(buffer, sizeof buffer);
        if (n == 0) break;
        out.Write(buffer, n);
    }
    out.Commit();
}

std::size_t ReadDiskChunk(std::FILE* f, const std::string& path, uint8_t* buffer, std::size_t size) {
    const std::size_t n = std::fread(buffer, 1, size, f);
    if (n == 0 && std::ferror(f)) ThrowFileError("cannot read the file", path, EIO);
    return n;
}

// A file's parent folder and name for the language variant: "Lang/lang.json" gives "Lang"
// and "lang.json"; "lang.json" gives "" and "lang.json".
std::string LanguageVariant(const std::string& path, const std::string& code) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return pathutil::Join(code, path);
    const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    return pathutil::Join(pathutil::Join(dir, code), path.substr(slash + 1));
}

// Makes a folder writable and searchable for its owner so that its entries can be removed.
void AllowRemovalInside(const fs::path& dir) {
    const auto perms = fs::status(dir).permissions();
    const auto needed = fs::perms::owner_write | fs::perms::owner_exec;
    if ((perms & needed) != needed) fs::permissions(dir, needed, fs::perm_options::add);
}

void EmptyDirectory(const fs::path& dir) {
    // Entries are listed first, then removed, so the listing never sees its own removals.
    std::vector<fs::directory_entry> entries{fs::directory_iterator(dir), fs::directory_iterator()};
    for (const auto& entry : entries) {
        const fs::file_status st = entry.symlink_status();
        if (fs::is_directory(st)) {
            AllowRemovalInside(entry.path());
            EmptyDirectory(entry.path());
        } else if (fs::is_regular_file(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none) {
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        }
        // A symbolic link is removed itself, never what it points to.
        fs::remove(entry.path());
    }
}

}  // namespace

std::shared_ptr<FileUtils> FileUtils::Instance() {
    static std::shared_ptr<FileUtils> s_instance(new FileUtils());
    return s_instance;
}

std::shared_ptr<FileUtils> FileUtils::New() { return std::shared_ptr<FileUtils>(new FileUtils()); }

FileUtils::FileUtils() {
    auto updateManager = UpdateManager::Instance();
    m_searchPathArray.push_back(pathutil::Normalise(updateManager->FullSilentUpdatePath()));
    m_searchPathArray.push_back(pathutil::Normalise(engine::Application::streamingAssetsPath()));
}

void FileUtils::AddSearchPath(const std::string& path, bool front) {
    std::string p = pathutil::Normalise(path);
    // Only the neighbouring end is compared: a root standing elsewhere is added again.
    if (front) {
        if (!m_searchPathArray.empty() && m_searchPathArray.front() == p) return;
        m_searchPathArray.insert(m_searchPathArray.begin(), std::move(p));
    } else {
        if (!m_searchPathArray.empty() && m_searchPathArray.back() == p) return;
        m_searchPathArray.push_back(std::move(p));
    }
}

bool FileUtils::IsRoot(const std::string& path) const {
    if (path.empty()) return false;
    const std::string p = pathutil::Normalise(path);
    return fs::path(p).is_absolute() || pathutil::IsUnder(p, engine::Application::streamingAssetsPath()) ||
           pathutil::IsUnder(p, WritablePath());
}

bool FileUtils::IsDirectoryExists(const std::string& dirPath) const {
    std::error_code ec;
    return !dirPath.empty() && fs::is_directory(dirPath, ec);
}

bool FileUtils::IsFileInSearchPath(const std::string& fullPath) {
    const std::string p = pathutil::Normalise(fullPath);
    if (pathutil::IsUnder(p, WritablePath())) {
        std::error_code ec;
        return fs::is_regular_file(p, ec);
    }
    return ApkReader::Instance()->Contains(p);
}

const std::string& FileUtils::FullPathForFilename(const std::string& path) {
    // Remembered keys are normalised, so a path written with a backslash never matches here;
    // it takes the road below, which normalises it and looks again.
    if (auto it = m_cachedEntries.find(path); it != m_cachedEntries.end()) return it->second;
    static const std::string kNotFound;
    if (path.empty()) return kNotFound;
    return Resolve(pathutil::Normalise(path));
}

const std::string& FileUtils::Resolve(const std::string& normalised) {
    static const std::string kNotFound;
    if (auto it = m_cachedEntries.find(normalised); it != m_cachedEntries.end()) return it->second;
    std::string found;
    if (IsRoot(normalised)) {
        if (IsFileInSearchPath(normalised)) found = normalised;
    } else {
        for (const auto& root : m_searchPathArray) {
            std::string candidate = pathutil::Join(root, normalised);
            if (IsFileInSearchPath(candidate)) {
                found = std::move(candidate);
                break;
            }
        }
    }
    // A miss is not remembered, so a file created later is found by the next lookup.
    if (found.empty()) return kNotFound;
    return m_cachedEntries.emplace(normalised, std::move(found)).first->second;
}

std::optional<FileUtils::Bytes> FileUtils::ReadRaw(const std::string& fullPath) {
    if (!pathutil::IsUnder(fullPath, WritablePath())) return ApkReader::Instance()->ReadAll(fullPath);
    std::error_code ec;
    // A remembered file that has gone since it was found gives no bytes.
    if (!fs::is_regular_file(fullPath, ec)) return std::nullopt;
    FilePtr f = OpenForReading(fullPath);
    // The size is a hint only: the file may change while it is read.
    const auto hint = fs::file_size(fullPath, ec);
    Bytes data(ec ? 0 : static_cast<std::size_t>(hint));
    std::size_t have = 0;
    for (;;) {
        if (have == data.size()) data.resize(have + 64 * 1024);
        const std::size_t n = ReadDiskChunk(f.get(), fullPath, data.data() + have, data.size() - have);
        if (n == 0) break;
        have += n;
    }
    data.resize(have);
    return data;
}

std::optional<FileUtils::Bytes> FileUtils::GetDataFromFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::string& full = FullPathForFilename(path);
    if (full.empty()) return std::nullopt;
    return GetVaildData(ReadRaw(full));
}

std::optional<std::string> FileUtils::GetTextFromFile(const std::string& path, const std::string& encoding) {
    auto data = GetDataFromFile(path);
    if (!data) return std::nullopt;
    return text::Decode(*data, encoding);
}

std::optional<FileUtils::Bytes> FileUtils::GetI18nDataFromFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::string code = I18nUtils::Instance()->CurLang();
    if (!code.empty()) {
        if (auto variant = GetDataFromFile(LanguageVariant(pathutil::Normalise(path), code))) return variant;
    }
    return GetDataFromFile(path);
}

std::optional<std::string> FileUtils::GetI18nTextFromFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::string code = I18nUtils::Instance()->CurLang();
    if (!code.empty()) {
        if (auto variant = GetTextFromFile(LanguageVariant(pathutil::Normalise(path), code))) return variant;
    }
    return GetTextFromFile(path);
}

std::string FileUtils::GetWritablePath() const { return WritablePath(); }

void FileUtils::CreateDirectory(const std::string& path) {
    if (!fs::is_directory(path)) fs::create_directories(path);
}

void FileUtils::CleanDirectory(const std::string& dir) {
    if (dir.empty() || !fs::is_directory(dir)) return;
    EmptyDirectory(dir);
}

void FileUtils::DeleteDirectory(const std::string& dir) {
    if (dir.empty() || !fs::is_directory(dir)) return;
    if (fs::is_symlink(fs::symlink_status(dir))) {
        fs::remove(dir);  // the link goes, the folder it points to stays
        return;
    }
    AllowRemovalInside(dir);
    EmptyDirectory(dir);
    fs::remove(dir);
}

void FileUtils::Rename(const std::string& oldName, const std::string& newName) {
    // rename(2) replaces the target in one step, so there is never a moment without it, and a
    // move that fails leaves it untouched.
    std::error_code ec;
    fs::rename(oldName, newName, ec);
    if (!ec) return;
    if (ec != std::errc::cross_device_link) throw fs::filesystem_error("cannot rename the file", oldName, newName, ec);
    // Another file system: copy beside the target, swap it in, then drop the source.
    FilePtr f = OpenForReading(oldName);
    CopyInto([&](uint8_t* b, std::size_t n) { return ReadDiskChunk(f.get(), oldName, b, n); }, newName);
    fs::remove(oldName);
}

void FileUtils::Copy(const std::optional<std::string>& srcPath, const std::optional<std::string>& destPath) {
    if (!srcPath || !destPath) {
        engine::Debug::Log("Source path or destination path can not null when copy");
        return;
    }
    const std::string src = pathutil::Normalise(*srcPath);
    std::string dest = pathutil::Normalise(*destPath);
    if (src == dest) {
        engine::Debug::Log("Source path and destination path can not same when copy : " + src);
        return;
    }
    const std::string& writable = WritablePath();
    if (!pathutil::Contains(dest, writable)) dest = writable + "/" + dest;
    if (pathutil::IsUnder(src, writable)) {
        std::error_code ec;
        if (!fs::is_regular_file(src, ec)) {
            engine::Debug::Log("Source file does not exist in the writable folder when copy : " + src);
            return;
        }
        FilePtr f = OpenForReading(src);
        CopyInto([&](uint8_t* b, std::size_t n) { return ReadDiskChunk(f.get(), src, b, n); }, dest);
        return;
    }
    auto in = ApkReader::Instance()->GetInputStream(src);
    if (!in) return;  // no such entry: nothing to copy, and no message
    CopyInto([&](uint8_t* b, std::size_t n) { return in->Read(b, n); }, dest);
}

std::string FileUtilsLuaExtention::LuaGetDataFromFile(FileUtils& fileUtils, const std::string& path) {
    auto data = fileUtils.GetDataFromFile(path);
    if (!data) throw std::runtime_error("LuaGetDataFromFile: no data in the file \"" + path + "\"");
    return std::string(data->begin(), data->end());
}

}  // namespace Orv
