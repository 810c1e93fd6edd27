#pragma once
// One HTTP download in resumable parts: the size from a HEAD, the file split into contiguous
// ranges fetched in parallel on the worker pool into numbered part files beside the
// destination ("<dest>0.temp", "<dest>1.temp", ...), joined into the destination once every
// range is whole. A stopped download leaves its parts; the next one with the same destination
// and part count resumes them. Beside the parts a record ("<dest>.partinfo") keeps the address,
// size and validator they were fetched for, so parts of another file start afresh.
// Progress and the finish reach the callbacks on the main thread as run-loop items.
// Make tasks on the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/Error.h"
#include "app/Runloop.h"
#include "engine/Delegate.h"
#include "engine/MainThreadContext.h"
#include "scripting/StdActions.h"

namespace Orv {

class HttpDataTask;
class HttpDownloadTask;

// Carries a download's progress or finish, or a data request's finish, to the main thread.
// The fields are guarded: the parts of a download overwrite the counts of one reused item
// while the main thread may be reading them.
// Made with std::make_shared (it queues itself).
class HttpRunLoopParam : public RunloopObserver, public std::enable_shared_from_this<HttpRunLoopParam> {
public:
    static constexpr int32_t HttpTaskFinish = 1;
    static constexpr int32_t HttpTaskProgress = 2;

    // Any thread: stores the values and queues the item.
    void SendProgressMsg(const std::shared_ptr<HttpDownloadTask>& task, int64_t curBytes, int64_t totalBytes);
    void SendFinishMsg(const std::shared_ptr<HttpDownloadTask>& task, ErrorPtr error,
                       std::shared_ptr<std::vector<uint8_t>> cdata);
    // Takes the progress report still waiting in this item, if any (it is not delivered then).
    std::optional<std::pair<int64_t, int64_t>> TakeProgress();
    // A finish that delivers the run's last progress report just before itself.
    void SendFinishMsg(const std::shared_ptr<HttpDownloadTask>& task, ErrorPtr error,
                       std::optional<std::pair<int64_t, int64_t>> lastProgress);
    void SendDataTaskFinishMsg(const std::shared_ptr<HttpDataTask>& dataTask);

    void Operate() override;
    void Reset() override;
    std::string ToString() const override { return "Orv.HttpRunLoopParam"; }

private:
    std::mutex m_lock;
    int64_t m_curBytes = 0;
    int64_t m_totalBytes = 0;
    ErrorPtr m_error;
    std::shared_ptr<std::vector<uint8_t>> m_cdata;
    std::shared_ptr<HttpDownloadTask> m_downloadTask;
    // A progress report names its task weakly: the task owns its reused progress item, and a
    // report left in the queue must not keep the two alive through each other.
    std::weak_ptr<HttpDownloadTask> m_progressTask;
    std::shared_ptr<HttpDataTask> m_dataTask;
    int32_t m_msgType = 0;
    // A finish's last progress report, delivered before it.
    std::optional<std::pair<int64_t, int64_t>> m_lastProgress;
};

// One accepted DownloadToFile, shared by the preparation, the part workers and the merge.
struct DownloadRun {
    uint64_t id = 0;  // the value of the task's busy word while this run is the one in force
    int32_t threadCount = 0;
    std::string filePath;
    std::string url;
    std::string validator;  // If-Range of every part ("" when the size answer gave none)
    std::atomic<int64_t> csize{0};
    std::atomic<int32_t> ocnt{0};
    int64_t size = 0;
    std::vector<std::string> tempFilePaths;
    std::vector<std::FILE*> tempFileFileStreams;  // each written by its own part only
    std::vector<int64_t> ranges;
    std::atomic<int32_t> activeWorkers{0};  // parts still on a worker
};

class HttpDownloadTask : public std::enable_shared_from_this<HttpDownloadTask> {
public:
    ORV_CALLBACK_TYPE(OnTaskProgress, "Orv.HttpDownloadTask.OnTaskProgress",
                      void(std::shared_ptr<HttpDownloadTask> task, int32_t csize, int32_t size));
    ORV_CALLBACK_TYPE(OnTaskFinish, "Orv.HttpDownloadTask.OnTaskFinish",
                      void(std::shared_ptr<HttpDownloadTask> task, ErrorPtr error,
                           std::shared_ptr<std::vector<uint8_t>> cdata));

    static constexpr const char* kSizeCheckFailed = "文件大小校验不通过";

    explicit HttpDownloadTask(std::optional<std::string> url);
    ~HttpDownloadTask();

    // The address; read on the main thread when a download, a size request or a part starts.
    std::optional<std::string> Url;
    // Each may be null (no callback). Read on the main thread only.
    std::shared_ptr<OnTaskProgress> OnTaskProgressCallback;
    std::shared_ptr<OnTaskFinish> OnTaskFinishCallback;

    // Main thread. Ignored while busy; a part count below 1 or a path without a folder ends
    // with a finish carrying the Error.
    void DownloadToFile(int32_t threadCount, const std::optional<std::string>& filePath);
    // The size from a HEAD on the calling thread; -1 on failure (reported through OnError).
    int64_t GetFileSize();
    // The size request on the worker pool; the callback runs on the main thread.
    void GetFileSizeAsyn(std::shared_ptr<Std::Action_long> callback);
    // Clears the busy flag: running parts stop at their next piece, without a report.
    void Close();
    void OnDownloadTaskProgress(int64_t csize, int64_t size);
    void OnDownloadTaskFinish(ErrorPtr error, std::shared_ptr<std::vector<uint8_t>> cdata);
    int32_t CurProcess() const { return m_curProcess.load(std::memory_order_relaxed); }
    bool IsBusy() const { return m_busy.load(std::memory_order_acquire) != 0; }

    // csize / size in percent, rounded to the nearest integer, halves to even.
    static int32_t Percent(int64_t csize, int64_t size);
    // Ranges of `count` parts of `size` bytes: start and end (inclusive) of each part.
    static std::vector<int64_t> SplitFileSize(int64_t size, int32_t count);
    // Any thread: clears the busy flag and sends a finish with the Error of `text`.
    void OnError(const std::string& text);

    // Runs the action with its arguments on the main thread (a null action is skipped).
    template <class... A>
    void PostMainThreadAction(std::type_identity_t<std::function<void(A...)>> action, A... args) {
        static_assert(sizeof...(A) <= 4, "at most four arguments");
        engine::MainThreadContext::Post([action = std::move(action), args...]() mutable {
            if (action) action(args...);
        });
    }
    void PostMainThreadAction(std::function<void()> action) {
        engine::MainThreadContext::Post([action = std::move(action)] {
            if (action) action();
        });
    }

    std::string ToString() const { return "Orv.HttpDownloadTask"; }

    // Parts running at once across all tasks: the worker limit - 1 (at least 1), so other
    // pool work always finds a worker.
    static int PartLimit();

private:
    struct SizeAnswer {
        int64_t size = -1;
        std::string validator;
    };
    SizeAnswer RequestSize(const std::string& url);
    void AfterPrevious(const std::shared_ptr<DownloadRun>& run, const std::shared_ptr<DownloadRun>& previous);
    void Prepare(const std::shared_ptr<DownloadRun>& run);
    void StartPart(const std::shared_ptr<DownloadRun>& run, int index, int64_t from, int64_t to);
    void RunPart(const std::shared_ptr<DownloadRun>& run, int index, int64_t from, int64_t to);
    void OnDownloading(DownloadRun& run, int index, std::size_t count);
    void OnStop(DownloadRun& run, int index);
    void OnTrigger(const std::shared_ptr<DownloadRun>& run, int index);
    void Merge(const std::shared_ptr<DownloadRun>& run);
    // A part's failure: reported only by the run in force, which it ends (one atomic step).
    void FailPart(const DownloadRun& run, const std::string& text);
    bool InForce(const DownloadRun& run) const { return m_busy.load(std::memory_order_acquire) == run.id; }
    void SendFinish(ErrorPtr error);
    // The end of a run whose parts have all stopped: its last progress report is taken from the
    // reused item while the task is still busy, so it reaches scripts just before the finish
    // rather than being dropped as a report of a task that is no longer busy.
    void EndRun(const DownloadRun& run, ErrorPtr error);

    // 0 when idle, else the id of the run in force (the busy flag and the run's live flag in one).
    std::atomic<uint64_t> m_busy{0};
    uint64_t m_nextRunId = 0;
    std::shared_ptr<DownloadRun> m_lastRun;  // main thread: the run whose workers a new one waits for
    std::atomic<int32_t> m_curProcess{0};
    // Held while the percentage is worked out from the run's byte count and stored, so parts
    // finishing pieces at once cannot leave an older percentage last.
    std::mutex m_curProcessLock;
    std::shared_ptr<HttpRunLoopParam> m_processMsg;
};

}  // namespace Orv
