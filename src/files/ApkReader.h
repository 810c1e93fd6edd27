#pragma once
// The installed package reader. The package is a zip archive whose shipped content lies
// below its asset folder ("assets/"); those entries cannot be opened as files, so the reader
// opens the archive once, indexes every entry whose name contains the asset prefix, and
// answers existence, whole reads and streams for FileUtils. It also copies entries into the
// writable folder, one list of them on the worker pool with progress on the main thread.
//
// Thread safety: the index is fixed at construction; the path cache and the archive are
// each under a lock, so the background copy may run while the main thread reads.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Error.h"
#include "app/Runloop.h"
#include "files/PackageArchive.h"

namespace Orv {

using ApkEntry = PackageEntryInfo;
using ApkInputStream = PackageInputStream;

class ApkReader : public std::enable_shared_from_this<ApkReader> {
public:
    using OnCopyProgress = std::function<void(int curCount, int totalCount)>;
    using OnCopyFinish = std::function<void(const ErrorPtr& error)>;
    class AysnCopyTask;
    class ApkCopyEvent;

    // The shared instance, built on first use from the stand-in Application's package. A
    // package that cannot be opened throws std::runtime_error naming the file; the next use
    // tries again.
    static std::shared_ptr<ApkReader> Instance();
    // A reader over a given package file (tests, tools). The package folder and the writable
    // folder are still the Application's.
    static std::shared_ptr<ApkReader> Open(const std::string& packageFile);

    // Whether the index holds the entry name of a logical path or a full path below the
    // package folder.
    bool Contains(const std::string& pathOrName);
    std::optional<ApkEntry> GetEntry(const std::string& pathOrName);
    // Null when there is no entry.
    std::unique_ptr<ApkInputStream> GetInputStream(const std::string& pathOrName);
    // The whole uncompressed content; nullopt when there is no entry. Corrupt data throws.
    std::optional<std::vector<uint8_t>> ReadAll(const std::string& pathOrName);
    // Copies one file entry to `dest` (below the writable folder unless it names it). False
    // for a missing or directory entry; write failures throw and leave `dest` as it was.
    bool CopyFile(const std::string& srcName, const std::string& dest);
    // Copies the entries below a package folder to `dest` joined with each entry's name.
    // Entries whose names climb out of `dest` are not written; the result is then false.
    bool CopyDirectory(const std::string& subPath, const std::string& dest);
    // Starts an AysnCopyTask over `files` into `dataPath`.
    std::shared_ptr<AysnCopyTask> AsynCopyFiles(std::vector<std::string> files, std::string dataPath,
                                                OnCopyProgress copyProgress, OnCopyFinish copyFinish);

    const std::string& AssetsPath() const { return m_assetsPath; }
    int64_t IndexedCount() const { return static_cast<int64_t>(m_nameIndex.size()); }
    // The entry name a path stands for (remembered per path exactly as passed).
    std::string PathTransform(const std::string& path);

private:
    ApkReader(std::shared_ptr<PackageArchive> archive, std::string assetsPath);
    void BuildIndex();
    std::optional<int64_t> IndexOf(const std::string& pathOrName);
    // `dest` placed below the writable folder unless it already names it.
    static std::string InWritable(const std::string& dest);
    void CopyStream(ApkInputStream& in, const std::string& dest, std::size_t chunk);

    std::shared_ptr<PackageArchive> m_zipFile;
    std::unordered_map<std::string, int64_t> m_nameIndex;
    std::mutex m_pathCacheLock;
    std::unordered_map<std::string, std::string> m_pathCache;
    std::string m_assetsPath;
};

// One background copy of a list of entries. It runs on one worker of the pool and reports
// to the main thread through the run loop: a progress event each time the rounded-up percent
// changes (at most 100), then one finish event. A file that fails does not stop the rest;
// the finish carries an Error (code -1) naming the first file that failed, or null.
class ApkReader::AysnCopyTask : public std::enable_shared_from_this<AysnCopyTask> {
public:
    AysnCopyTask(std::shared_ptr<ApkReader> reader, std::vector<std::string> files, std::string dataPath,
                 OnCopyProgress copyProgress, OnCopyFinish copyFinish);

    std::vector<std::string> files;
    std::string dataPath;
    OnCopyProgress copyProgress;
    OnCopyFinish copyFinish;
    int progress = 0;    // the last percent reported; written by the worker
    ErrorPtr error;      // the first failure; written by the worker before the finish is queued

    // Queues Run on the worker pool and returns.
    void Start();
    void Run();

private:
    void CopyOne(const std::string& file);
    void RecordFailure(const std::string& file, const std::string& why);
    std::shared_ptr<ApkReader> m_reader;
};

// Carries one report of a copy task to the main thread.
class ApkReader::ApkCopyEvent : public RunloopObserver {
public:
    static constexpr int Progress = 1;
    static constexpr int Finish = 2;

    int curCount = 0;
    int totalCount = 0;
    int eventType = 0;
    std::shared_ptr<AysnCopyTask> task;

    void Operate() override;
    std::string ToString() const override { return "Orv.ApkReader.ApkCopyEvent"; }
};

}  // namespace Orv
