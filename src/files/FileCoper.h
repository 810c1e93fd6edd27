#pragma once
// A job that copies one file or a folder tree: reports its progress and its end to scripts.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "app/Error.h"
#include "app/Runloop.h"
#include "engine/Delegate.h"

namespace Orv {

class FileCoper;

// One report of a copy job, carried from the worker to the main thread by the run loop.
class FileCoperEvent : public RunloopObserver {
public:
    static constexpr int32_t FileHandleProgress = 1;
    static constexpr int32_t FileHandleFinish = 2;

    std::shared_ptr<FileCoper> HandleFile;
    ErrorPtr Error;  // the job's error at the time of a finish report; null in progress reports
    int32_t CurCount = 0;
    int32_t TotalCount = 0;
    int32_t EventType = 0;

    void Operate() override;
    void Reset() override;
    std::string ToString() const override { return "Orv.FileCoperEvent"; }
};

class FileCoper : public std::enable_shared_from_this<FileCoper> {
public:
    ORV_CALLBACK_TYPE(OnFileCoperProgress, "Orv.FileCoper.OnFileCoperProgress",
                      void(std::shared_ptr<FileCoper> fileCoper, int32_t curCount, int32_t totalCount));
    ORV_CALLBACK_TYPE(OnFileCoperFinish, "Orv.FileCoper.OnFileCoperFinish",
                      void(std::shared_ptr<FileCoper> fileCoper, ErrorPtr error));

    // Each may be null (no callback). Read on the main thread only.
    std::shared_ptr<OnFileCoperProgress> OnHandleFileProgressCallback;
    std::shared_ptr<OnFileCoperFinish> OnHandleFileFinishCallback;

    static std::shared_ptr<FileCoper> Create(const std::string& rawPath, const std::string& destPath);

    // Decides the job's kind; false (with the failure in Error) when the source is missing.
    bool Open();
    // Adds an ignored ending of relative file paths ('\' read as '/').
    void AddIgnoreEntry(const std::string& fileName);
    // The copy on the calling thread, without reports; a file-system failure propagates.
    void SyncHandleFile();
    // The copy on the worker pool, with progress reports and a finish report on the main thread.
    void AsynHandleFile();
    // Delivers one report (main thread): calls the callback its type names.
    void Operate(const std::shared_ptr<FileCoperEvent>& mfEvt);
    void Close() {}

    // Written by the worker, read by scripts: under the job's lock.
    ErrorPtr GetError() const;
    void SetError(ErrorPtr error);
    bool GetCleanDest() const { return m_cleanDest.load(); }
    void SetCleanDest(bool v) { m_cleanDest.store(v); }

    const std::string& RawPath() const { return m_fileRawPath; }
    const std::string& DestPath() const { return m_destPath; }
    bool IsFile() const { return m_isFile.load(); }

    std::string ToString() const { return "Orv.FileCoper"; }

private:
    friend class FileCoperEvent;
    FileCoper(std::string rawPath, std::string destPath);

    void HandleFiles(bool withReports);
    void Deliver(const FileCoperEvent& evt);
    void Record(const std::string& message);
    void Post(int32_t type, int32_t cur, int32_t total, ErrorPtr error);

    const std::string m_fileRawPath;
    const std::string m_destPath;
    mutable std::mutex m_mutex;  // guards m_ignoreFile, m_error
    std::set<std::string> m_ignoreFile;
    ErrorPtr m_error;
    std::atomic<bool> m_isFile{true};
    std::atomic<bool> m_opened{false};
    std::atomic<int32_t> m_percent{0};
    std::atomic<bool> m_cleanDest{false};
};

}  // namespace Orv
