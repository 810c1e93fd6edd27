#pragma once
// The one file-access object: an ordered list of search roots over the writable folder and
// the installed package, the remembered answers of successful lookups, decoded reads, the
// language variants of a path and a few folder helpers.
//
// Paths are normalised ('\' becomes '/') before every lookup. A full path is on disk when
// it begins with the writable folder; every other full path names an entry of the installed
// package (ApkReader). FileUtils takes no locks: it is used on the main thread.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orv {

class FileUtils {
public:
    using Bytes = std::vector<uint8_t>;

    // The shared instance; the first use makes it with its two initial roots: the writable
    // "SilentUpdate" folder, then the installed package's asset folder.
    static std::shared_ptr<FileUtils> Instance();
    // A separate object with its own two initial roots and its own empty cache (the scripts'
    // "New").
    static std::shared_ptr<FileUtils> New();

    // Adds a root at the front (or the back), unless the root at that end is already `path`.
    void AddSearchPath(const std::string& path, bool front = true);
    const std::vector<std::string>& SearchPathArray() const { return m_searchPathArray; }

    // The full path of the first root that holds the file, the path itself for a rooted path
    // that exists, "" when nothing is found. Successful answers are remembered until
    // PurgeCachedEntries, even when a root added in front later holds a newer copy.
    // The result refers to the remembered answer (a remembered lookup copies nothing): it
    // stays valid until PurgeCachedEntries or the object's end; copy it to keep it longer.
    const std::string& FullPathForFilename(const std::string& path);
    // Absolute by the platform's rules, or below the package folder or the writable folder.
    bool IsRoot(const std::string& path) const;
    bool IsFileExists(const std::string& fileName) { return !FullPathForFilename(fileName).empty(); }
    bool IsFileExist(const std::string& fileName) { return IsFileExists(fileName); }
    // Whether the directory exists on disk; no roots are consulted.
    bool IsDirectoryExists(const std::string& dirPath) const;
    // The existence test of one full path: a regular file on disk, or an entry of the package.
    bool IsFileInSearchPath(const std::string& fullPath);
    void PurgeCachedEntries() { m_cachedEntries.clear(); }

    // The file's bytes with every content layer removed; nullopt when the file is absent or a
    // layer does not decode. Failures of the platform's file operations propagate.
    std::optional<Bytes> GetDataFromFile(const std::string& path);
    // GetDataFromFile decoded as text; `encoding` "" means UTF-8 (passed through unchanged).
    std::optional<std::string> GetTextFromFile(const std::string& path, const std::string& encoding = "");
    std::optional<std::string> GetStringFromFile(const std::string& path) { return GetTextFromFile(path); }
    // The variant in the folder of the current language first ("Lang/en/lang.json" for
    // "Lang/lang.json"), then the path itself.
    std::optional<Bytes> GetI18nDataFromFile(const std::string& path);
    std::optional<std::string> GetI18nTextFromFile(const std::string& path);

    // Content layers, each marked by the first three bytes: BB BF EF an LZ4 block, BF BB EF a
    // DES block under the content key, EF BB BF a UTF-8 byte-order mark.
    static constexpr std::array<uint8_t, 3> ENCRYPT_FLAG{0xBF, 0xBB, 0xEF};
    // The content key in force (see ContentKey); never log it.
    static std::string ENCRYPT_KEY();
    static bool IsCompress(std::span<const uint8_t> data);
    static bool IsEncrypt(std::span<const uint8_t> data);
    static bool IsBom(std::span<const uint8_t> data);
    // Removes layers, one per turn, until the data starts with no marker. A layer that does
    // not decode gives nullopt, so the file reads as absent.
    // The input array is never changed; an owned input (an rvalue) is decoded in place of a
    // copy where a layer allows it.
    static std::optional<Bytes> GetVaildData(std::span<const uint8_t> data);
    static std::optional<Bytes> GetVaildData(const Bytes& data) { return GetVaildData(std::span<const uint8_t>(data)); }
    static std::optional<Bytes> GetVaildData(const std::optional<Bytes>& data);
    static std::optional<Bytes> GetVaildData(std::optional<Bytes>&& data);

    std::string GetWritablePath() const;
    // Creates the directory with its missing parents.
    void CreateDirectory(const std::string& path);
    // Empties a directory and keeps it; symbolic links inside are removed, never followed.
    void CleanDirectory(const std::string& dir);
    // Deletes the directory with everything in it (a symbolic link is removed, not followed).
    void DeleteDirectory(const std::string& dir);
    // Moves the file `oldName` to `newName`, replacing a file there in one step: a move that
    // fails leaves `newName` as it was.
    void Rename(const std::string& oldName, const std::string& newName);
    // Copies one file (on disk in the writable folder, or a package entry) into the writable
    // folder. Null paths, equal paths and a missing source in the writable folder are logged.
    static void Copy(const std::optional<std::string>& srcPath, const std::optional<std::string>& destPath);

private:
    FileUtils();
    const std::string& Resolve(const std::string& normalised);
    std::optional<Bytes> ReadRaw(const std::string& fullPath);

    std::vector<std::string> m_searchPathArray;
    std::unordered_map<std::string, std::string> m_cachedEntries;
};

// Script helpers on a FileUtils object.
class FileUtilsLuaExtention {
public:
    // GetDataFromFile as a byte string; throws std::runtime_error when there are no bytes.
    static std::string LuaGetDataFromFile(FileUtils& fileUtils, const std::string& path);
};

}  // namespace Orv
