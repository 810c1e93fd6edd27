#pragma once
// Writes zip archives over libzip: one file, or every file under a folder. libzip writes the
// archive when it is closed, into a temporary file renamed over the target, so a failure
// leaves no partial archive (and an older file at the target as it was). No state; any thread.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Orv {

class ZipHelper {
public:
    // The file to zip does not exist.
    class FileNotFound : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // A new archive at `zipedFile` with one entry, the file under its bare name, read in
    // chunks of `blockSize` bytes and deflated at `compressionLevel` (0 stores it, 1 to 9).
    // A missing file throws FileNotFound before any archive exists; a level outside 0 to 9 or
    // a block size below 1 throws std::invalid_argument; a read or write failure throws
    // std::runtime_error.
    static void ZipFile(const std::string& fileToZip, const std::string& zipedFile, int32_t compressionLevel,
                        int32_t blockSize);
    // The same, reading the whole file at once, at level 5.
    static void ZipFile(const std::string& fileToZip, const std::string& zipedFile);
    // A new archive at `zipedFile` with every file under the folder, named by its path below
    // it with "/" between folders, at the default level; files whose path holds ".DS_Store"
    // are left out and folders get no entries of their own. A missing folder does nothing and
    // makes no archive; an empty one makes an empty archive.
    static void ZipFileDirectory(const std::string& strDirectory, const std::string& zipedFile);
};

}  // namespace Orv
