#pragma once
// One archive extraction job. Two modes: AsynUnzip walks every entry on a worker of the pool
// and reports progress and the end to callbacks on the main thread through the run loop; the
// step members extract one entry per call on the caller's thread, without reports. Entries
// whose names begin with a text on the ignore list are skipped (".DS_Store" from the start).
//
// Threads: every member is called on the main thread. The worker writes files, m_error (under
// m_errorLock, since scripts may read Error meanwhile) and the progress item's counts (atomic).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Error.h"
#include "app/Runloop.h"
#include "engine/Delegate.h"

namespace Orv {

class PackageArchive;
class PackageInputStream;
class Unzip;
class ZipExtractor;

// Carries one report of an extraction to the main thread: a progress pair, or the end.
class UnzipEvent : public RunloopObserver {
public:
    // The two report types; scripts may change them (any thread reads them).
    static int32_t UnzipProgress();
    static void SetUnzipProgress(int32_t v);
    static int32_t UnzipFinish();
    static void SetUnzipFinish(int32_t v);

    UnzipEvent() = default;
    explicit UnzipEvent(std::shared_ptr<Orv::Unzip> unzip) : m_unzip(std::move(unzip)) {}

    void Operate() override;
    void Reset() override;
    std::string ToString() const override { return "Orv.UnzipEvent"; }

    std::shared_ptr<Orv::Unzip> GetUnzip() const { return m_unzip; }
    void SetUnzip(std::shared_ptr<Orv::Unzip> v) { m_unzip = std::move(v); }
    ErrorPtr GetError() const { return m_error; }
    void SetError(ErrorPtr v) { m_error = std::move(v); }
    int32_t GetCurCount() const { return m_curCount.load(std::memory_order_relaxed); }
    void SetCurCount(int32_t v) { m_curCount.store(v, std::memory_order_relaxed); }
    int32_t GetTotalCount() const { return m_totalCount.load(std::memory_order_relaxed); }
    void SetTotalCount(int32_t v) { m_totalCount.store(v, std::memory_order_relaxed); }
    int32_t GetEventType() const { return m_eventType; }
    void SetEventType(int32_t v) { m_eventType = v; }

private:
    std::shared_ptr<Orv::Unzip> m_unzip;
    ErrorPtr m_error;
    // The worker overwrites these while the main thread may read them.
    std::atomic<int32_t> m_curCount{0};
    std::atomic<int32_t> m_totalCount{0};
    int32_t m_eventType = 0;
};

class Unzip : public std::enable_shared_from_this<Unzip> {
public:
    ORV_CALLBACK_TYPE(OnUnzipProgress, "Orv.Unzip.OnUnzipProgress",
                      void(std::shared_ptr<Unzip> unzip, int32_t curCount, int32_t totalCount));
    ORV_CALLBACK_TYPE(OnUnzipFinish, "Orv.Unzip.OnUnzipFinish", void(std::shared_ptr<Unzip> unzip, ErrorPtr error));

    // Each may be null (no callback).
    std::shared_ptr<OnUnzipProgress> OnUnzipProgressCallback;
    std::shared_ptr<OnUnzipFinish> OnUnzipFinishCallback;

    // Backslashes become '/'; the destination gets a trailing '/' and is made when missing.
    static std::shared_ptr<Unzip> Create(const std::string& srcZipPath, const std::string& destPath);
    static ErrorPtr CreateError(int32_t code, const std::optional<std::string>& message);
    ~Unzip();

    // Opens the archive; false, with Error set, on failure.
    bool Open();
    // The same on archive bytes read from a stream (a package entry) or held in memory.
    bool OpenWithStream(PackageInputStream& stream);
    bool OpenWithStream(std::vector<uint8_t> bytes);
    void AddIgnoreEntry(const std::string& fileName);

    // The worker extraction. Raises "the archive is not open" or "an extraction is already
    // running" (as do EntryCount, BeginUnzip and UnzipEntry where they apply).
    void AsynUnzip();
    int32_t EntryCount();

    void BeginUnzip();
    bool HasNextEntry();
    bool UnzipNextEntry();
    void EndUnzip();
    // True when written or ignored; false with Error set when the name is refused or the file
    // cannot be written. Raises for a name the archive lacks and a folder it cannot make.
    bool UnzipEntry(const std::string& entryName);
    // Every entry in turn, carrying on past failures (the last one stays in Error).
    void UnZipSync();
    void Close();

    // Delivers one report on the main thread.
    void Operate(const std::shared_ptr<UnzipEvent>& unzipEvent);

    ErrorPtr GetError() const;
    float CurProcess() const { return m_curProcess; }
    bool IsOpen() const { return m_zipFile != nullptr; }
    bool IsRunning() const { return m_running.load(); }
    const std::string& SrcZipPath() const { return m_srcZipPath; }
    const std::string& DestPath() const { return m_destPath; }

    std::string ToString() const { return "Orv.Unzip"; }

private:
    friend class UnzipEvent;
    Unzip(std::string srcZipPath, std::string destPath);

    bool Opened(std::shared_ptr<PackageArchive> archive, const std::string& reason);
    void RequireOpen(const char* member) const;
    void RequireIdle() const;
    static bool Ignored(const std::set<std::string>& ignore, const std::string& name);
    bool InWalk() const;
    void SetError(const std::string& text);
    // The worker's walk over every entry.
    void RunWorker(std::shared_ptr<PackageArchive> archive, std::set<std::string> ignore);
    void Deliver(const UnzipEvent& evt);
    void DeliverProgress(int32_t cur, int32_t total);

    std::shared_ptr<PackageArchive> m_zipFile;
    const std::string m_srcZipPath;
    const std::string m_destPath;
    mutable std::mutex m_errorLock;  // guards m_error
    ErrorPtr m_error;
    int64_t m_iterator = -1;  // the walk's entry; -1 before the first
    bool m_walking = false;
    std::set<std::string> m_ignoreFile;
    float m_curProcess = 0.0f;
    // Made by the worker on its first entry and reused for every later report of the
    // extraction; the worker lets go of it at the end (the item holds this object).
    std::shared_ptr<UnzipEvent> m_unzipEvent;
    // The last pair the worker posted, for the finish delivery.
    std::atomic<int32_t> m_postedCount{0};
    std::atomic<int32_t> m_postedTotal{0};
    std::atomic<bool> m_running{false};
    // Main thread: the progress pair last handed to the callback in this extraction.
    int32_t m_deliveredCount = 0;
    // The walk's writer (its folders and byte count), from BeginUnzip to the walk's end.
    std::unique_ptr<ZipExtractor> m_stepExtractor;
};

}  // namespace Orv
