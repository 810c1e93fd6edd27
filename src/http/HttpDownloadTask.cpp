/*
 * Downloads a file as several byte ranges, each into its own part file, and joins them at the end;
 * part files left by an earlier run are continued from their length. DownloadToFile asks for the
 * size on a pool thread, then AfterPrevious and Prepare run on the main thread and start the
 * parts, and whichever part finishes last performs the merge. m_busy holds the id of the current
 * run, or 0, which is how workers of a closed or failed run notice that they must stop. Progress
 * and finish reports reach the callbacks through HttpRunLoopParam items.
 */
#include "http/HttpDownloadTask.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/ThreadPool.h"
#include "engine/web/Transfer.h"
#include "files/AtomicFile.h"
#include "http/HttpDataTask.h"
#include "http/PartAnswer.h"

namespace fs = std::filesystem;

namespace Orv {

namespace {

constexpr std::size_t kPartBuffer = std::size_t{256} << 10;
constexpr std::size_t kMergeBuffer = std::size_t{1} << 20;

// The progress callback is given 32-bit counts, so a 3 GiB total of 3221225472 bytes is reported
// as 2147483647 instead of wrapping to a negative number.
int32_t Clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

ErrorPtr DownloadError(const std::string& text) { return std::make_shared<Error>(ErrorDomain::Download, -1, text); }

// The suffix differs from ".temp", so the scan for part files in Prepare does not pick the record
// up.
std::string RecordPath(const std::string& filePath) { return filePath + ".partinfo"; }

std::string RecordText(const std::string& url, int64_t size, const std::string& validator) {
    return url + "\n" + std::to_string(size) + "\n" + validator + "\n";
}

// A file that cannot be opened reads as empty text, which never equals a record, since RecordText
// always writes its line breaks.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Flushes a file's bytes to the disk; throws naming the file.
void SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    const bool ok = ::fsync(fd) == 0;
    // Saved at once, because close may overwrite errno before the message is built.
    const int e = errno;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write " + path + ": " + std::strerror(e));
}

// Parts running across all tasks; the rest wait here in order.
struct PartQueue {
    std::mutex lock;
    // Counts occupied slots, including parts handed to the pool that have not begun yet.
    int running = 0;
    std::deque<std::function<void()>> waiting;

    void Start(std::function<void()> part) {
        {
            std::lock_guard<std::mutex> l(lock);
            if (running >= HttpDownloadTask::PartLimit()) {
                waiting.push_back(std::move(part));
                return;
            }
            ++running;
        }
        Queue(std::move(part));
    }
    void Queue(std::function<void()> part) {
        engine::ThreadPool::QueueUserWorkItem([this, part = std::move(part)] {
            part();
            std::function<void()> next;
            {
                std::lock_guard<std::mutex> l(lock);
                if (waiting.empty()) {
                    --running;
                    return;
                }
                // The finished part's slot passes straight to the next one, so running stays
                // unchanged; it drops only when nothing waits.
                next = std::move(waiting.front());
                waiting.pop_front();
            }
            Queue(std::move(next));
        });
    }
};

PartQueue& Parts() {
    static PartQueue* q = new PartQueue;  // workers may still use it while the process ends
    return *q;
}

// A strong ETag, else Last-Modified: what If-Range may carry.
std::string ValidatorOf(const engine::web::AnswerHead& head) {
    // A weak tag such as W/"a1" is passed over for Last-Modified. The result is empty if the
    // answer has neither, and it also goes into the part record.
    if (!head.etag.empty() && head.etag.rfind("W/", 0) != 0) return head.etag;
    return head.lastModified;
}

}  // namespace

// ---- HttpRunLoopParam -------------------------------------------------------------------------

void HttpRunLoopParam::SendProgressMsg(const std::shared_ptr<HttpDownloadTask>& task, int64_t curBytes,
                                       int64_t totalBytes) {
    {
        std::lock_guard<std::mutex> l(m_lock);
        // The task reuses one progress item, so newer numbers overwrite those not yet delivered.
        // The pointer is weak because the task owns this item, and a strong one would form a
        // cycle.
        m_progressTask = task;
        m_curBytes = curBytes;
        m_totalBytes = totalBytes;
        m_msgType = HttpTaskProgress;
    }
    Runloop::Add(shared_from_this());
}

void HttpRunLoopParam::SendFinishMsg(const std::shared_ptr<HttpDownloadTask>& task, ErrorPtr error,
                                     std::shared_ptr<std::vector<uint8_t>> cdata) {
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_downloadTask = task;
        m_error = std::move(error);
        m_cdata = std::move(cdata);
        m_msgType = HttpTaskFinish;
    }
    Runloop::Add(shared_from_this());
}

std::optional<std::pair<int64_t, int64_t>> HttpRunLoopParam::TakeProgress() {
    std::lock_guard<std::mutex> l(m_lock);
    // Operate clears the pointer but leaves the type, so the expired test is what tells a
    // delivered progress from one still pending.
    if (m_msgType != HttpTaskProgress || m_progressTask.expired()) return std::nullopt;
    m_progressTask.reset();
    // With the type cleared, the item may still sit in the run loop but does nothing when it runs;
    // the caller now has to deliver the numbers.
    m_msgType = 0;
    return std::make_pair(m_curBytes, m_totalBytes);
}

void HttpRunLoopParam::SendFinishMsg(const std::shared_ptr<HttpDownloadTask>& task, ErrorPtr error,
                                     std::optional<std::pair<int64_t, int64_t>> lastProgress) {
    {
        std::lock_guard<std::mutex> l(m_lock);
        // Stored before the other overload queues the item, so Operate cannot run without it. The
        // lock is released first because that overload takes it again and std::mutex is not
        // recursive.
        m_lastProgress = lastProgress;
    }
    SendFinishMsg(task, std::move(error), nullptr);
}

void HttpRunLoopParam::SendDataTaskFinishMsg(const std::shared_ptr<HttpDataTask>& dataTask) {
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_dataTask = dataTask;
        m_msgType = HttpTaskFinish;
    }
    Runloop::Add(shared_from_this());
}

void HttpRunLoopParam::Operate() {
    std::shared_ptr<HttpDownloadTask> task;
    std::shared_ptr<HttpDataTask> dataTask;
    ErrorPtr error;
    std::shared_ptr<std::vector<uint8_t>> cdata;
    int64_t cur = 0, total = 0;
    int32_t type = 0;
    std::optional<std::pair<int64_t, int64_t>> lastProgress;
    {
        // Everything is moved or copied out under the lock and the callbacks run after it is
        // released, so a callback that leads back to this item cannot deadlock.
        std::lock_guard<std::mutex> l(m_lock);
        lastProgress = std::exchange(m_lastProgress, std::nullopt);
        // Taken, not kept: the task holds its reused progress item, which must not hold it back.
        task = std::move(m_downloadTask);
        if (!task) task = m_progressTask.lock();
        dataTask = std::move(m_dataTask);
        m_downloadTask.reset();
        m_progressTask.reset();
        m_dataTask.reset();
        error = m_error;
        cdata = m_cdata;
        cur = m_curBytes;
        total = m_totalBytes;
        type = m_msgType;
    }
    if (task) {
        if (type == HttpTaskFinish) {
            // Invoked directly, not through OnDownloadTaskProgress: the run has already left
            // m_busy, and that method would drop the report.
            if (lastProgress && task->OnTaskProgressCallback)
                task->OnTaskProgressCallback->Invoke(task, Clamp32(lastProgress->first), Clamp32(lastProgress->second));
            if (task->OnTaskFinishCallback) task->OnTaskFinishCallback->Invoke(task, error, cdata);
        } else if (type == HttpTaskProgress) {
            task->OnDownloadTaskProgress(cur, total);
        }
    }
    if (dataTask && type == HttpTaskFinish) dataTask->OnTaskFinish();
}

void HttpRunLoopParam::Reset() {
    std::lock_guard<std::mutex> l(m_lock);
    m_msgType = 0;
    m_lastProgress.reset();
    m_curBytes = m_totalBytes = 0;
    m_error.reset();
    m_cdata.reset();
    m_downloadTask.reset();
    m_progressTask.reset();
    m_dataTask.reset();
}

// ---- HttpDownloadTask -------------------------------------------------------------------------

HttpDownloadTask::HttpDownloadTask(std::optional<std::string> url)
    : Url(std::move(url)), m_processMsg(std::make_shared<HttpRunLoopParam>()) {}

HttpDownloadTask::~HttpDownloadTask() = default;

int HttpDownloadTask::PartLimit() {
    int workers = 0, io = 0;
    engine::ThreadPool::GetMaxThreads(workers, io);
    // Leaves one pool worker free for other work, such as size requests: 8 workers allow 7 parts
    // at a time, and 1 worker still allows 1.
    return workers - 1 > 1 ? workers - 1 : 1;
}

int32_t HttpDownloadTask::Percent(int64_t csize, int64_t size) {
    // An empty file has no meaningful ratio; this also avoids dividing by zero.
    if (size <= 0) return 0;
    // nearbyint keeps the default rounding mode: halves go to the even neighbour.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(csize) / static_cast<double>(size) * 100.0));
}

// Returns inclusive from/to pairs that cover the file without gaps. Size 10 in 3 parts gives 0-2,
// 3-5 and 6-9. With more parts than bytes some ranges are empty, their end one below their start:
// size 2 in 3 parts gives 0 to -1, then 0-0 and 1-1.
std::vector<int64_t> HttpDownloadTask::SplitFileSize(int64_t size, int32_t count) {
    std::vector<int64_t> ranges;
    if (count < 1) return ranges;
    ranges.reserve(static_cast<std::size_t>(count) * 2);
    // i*size/n without overflow for sizes near the 64-bit limit.
    auto at = [&](int64_t i) {
        // r is below count and i is at most count, both 32-bit, so r * i fits easily in 64 bits
        // where i * size might not.
        const int64_t q = size / count, r = size % count;
        return q * i + (r * i) / count;
    };
    for (int32_t i = 0; i < count; ++i) {
        ranges.push_back(at(i));
        ranges.push_back(at(i + 1) - 1);
    }
    return ranges;
}

void HttpDownloadTask::SendFinish(ErrorPtr error) {
    // A new item for each finish, apart from the reused progress item, so a late progress message
    // cannot overwrite it.
    std::make_shared<HttpRunLoopParam>()->SendFinishMsg(shared_from_this(), std::move(error), nullptr);
}

void HttpDownloadTask::OnError(const std::string& text) {
    m_busy.store(0, std::memory_order_release);
    SendFinish(DownloadError(text));
}

void HttpDownloadTask::FailPart(const DownloadRun& run, const std::string& text) {
    uint64_t expected = run.id;
    // Several parts may fail at about the same time; only the one that swaps the run's id for 0
    // reports, so a run gives one failure. A part of an older run finds another id and leaves the
    // newer run alone.
    if (m_busy.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) SendFinish(DownloadError(text));
}

// Sends no finish message. Workers stop when they next check the run, and the part files and
// record stay on disk for a later run to continue.
void HttpDownloadTask::Close() { m_busy.store(0, std::memory_order_release); }

HttpDownloadTask::SizeAnswer HttpDownloadTask::RequestSize(const std::string& url) {
    SizeAnswer answer;
    const engine::web::BlockingResult r = engine::web::Head(url);
    if (!r.ok) {
        OnError(r.error);
        return answer;
    }
    // Without a length the file cannot be divided into ranges, so this counts as a failure even
    // though the host answered.
    if (r.head.contentLength < 0) {
        OnError("the size answer declares no length");
        return answer;
    }
    answer.size = r.head.contentLength;
    answer.validator = ValidatorOf(r.head);
    return answer;
}

// Blocks the calling thread for the whole request; GetFileSizeAsyn does the same work on a pool
// thread.
int64_t HttpDownloadTask::GetFileSize() {
    if (!Url) {
        OnError("the address is null");
        return -1;
    }
    return RequestSize(*Url).size;
}

void HttpDownloadTask::GetFileSizeAsyn(std::shared_ptr<Std::Action_long> callback) {
    auto self = shared_from_this();
    // Copied on the calling thread, so assigning Url afterwards does not affect the request or
    // race with the worker.
    const std::optional<std::string> url = Url;
    engine::ThreadPool::QueueUserWorkItem([self, url, callback] {
        // The comma expression reports the null address and then yields -1, so the callback still
        // runs, with -1, beside the finish message.
        const int64_t size = url ? self->RequestSize(*url).size : (self->OnError("the address is null"), -1);
        self->PostMainThreadAction<int64_t>(
            [callback](int64_t s) {
                if (callback) callback->Invoke(s);
            },
            size);
    });
}

void HttpDownloadTask::DownloadToFile(int32_t threadCount, const std::optional<std::string>& filePath) {
    // A call during a run is ignored without a finish message, unlike the bad arguments below,
    // which are reported.
    if (IsBusy()) return;
    if (threadCount < 1) {
        SendFinish(DownloadError("the part count " + std::to_string(threadCount) + " is below 1"));
        return;
    }
    // A folder must be written out: "file.bin" has no parent path and "/data/" has no file name,
    // so both are refused.
    if (!filePath || fs::path(*filePath).parent_path().empty() || fs::path(*filePath).filename().empty()) {
        SendFinish(DownloadError("the destination " + filePath.value_or("(null)") + " names no folder and file"));
        return;
    }
    if (!Url) {
        SendFinish(DownloadError("the address is null"));
        return;
    }
    auto run = std::make_shared<DownloadRun>();
    run->id = ++m_nextRunId;
    run->threadCount = threadCount;
    run->filePath = *filePath;
    run->url = *Url;
    m_busy.store(run->id, std::memory_order_release);
    // Kept so that the new run can wait for the old one's workers, since both may use the same
    // part files.
    auto previous = m_lastRun;
    m_lastRun = run;

    auto self = shared_from_this();
    engine::ThreadPool::QueueUserWorkItem([self, run, previous] {
        const SizeAnswer answer = self->RequestSize(run->url);
        run->validator = answer.validator;
        self->PostMainThreadAction<int64_t>(
            [self, run, previous](int64_t size) {
                if (size == -1) return;  // the size request has reported it
                run->size = size;
                self->AfterPrevious(run, previous);
            },
            answer.size);
    });
}

void HttpDownloadTask::AfterPrevious(const std::shared_ptr<DownloadRun>& run,
                                     const std::shared_ptr<DownloadRun>& previous) {
    if (!InForce(*run)) return;  // closed meanwhile
    // Workers of a closed run may still be finishing a piece into the same part files: wait for
    // them a frame at a time, never blocking the frame.
    if (previous && previous->activeWorkers.load(std::memory_order_acquire) > 0) {
        auto self = shared_from_this();
        engine::MainThreadContext::Post([self, run, previous] { self->AfterPrevious(run, previous); });
        return;
    }
    Prepare(run);
}

// Decides whether earlier part files can be continued, opens one file per part and starts the
// parts that still lack bytes. It must run after the previous run's workers have ended, since it
// may delete and reopen their files.
void HttpDownloadTask::Prepare(const std::shared_ptr<DownloadRun>& run) {
    const int n = run->threadCount;
    run->tempFilePaths.assign(static_cast<std::size_t>(n), std::string());
    run->tempFileFileStreams.assign(static_cast<std::size_t>(n), nullptr);
    run->ranges = SplitFileSize(run->size, n);
    std::vector<int64_t> lengths(static_cast<std::size_t>(n), 0);
    try {
        const fs::path dest(run->filePath);
        const fs::path folder = dest.parent_path();
        const std::string name = dest.filename().string();
        fs::create_directories(folder);

        std::vector<fs::path> parts;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string entryName = entry.path().filename().string();
            // Asks for at least one character between the name and the suffix: for "a.zip",
            // "a.zip0.temp" has 11 characters against the 10 of name and suffix, while
            // "a.zip.temp" is left out.
            if (entryName.size() > name.size() + 5 && entryName.rfind(name, 0) == 0 &&
                entryName.compare(entryName.size() - 5, 5, ".temp") == 0)
                parts.push_back(entry.path());
        }
        const std::string record = RecordPath(run->filePath);
        const std::string wanted = RecordText(run->url, run->size, run->validator);
        // Another number of parts means other range borders, so bytes from a 4-part run cannot be
        // continued by a 2-part one.
        bool fresh = !parts.empty() && parts.size() != static_cast<std::size_t>(n);
        // Parts fetched for another address, size or version of the file start afresh.
        if (!fresh && !parts.empty() && fs::exists(record) && ReadAll(record) != wanted) fresh = true;
        for (int i = 0; i < n && !fresh; ++i) {
            std::error_code ec;
            const auto len = fs::file_size(run->filePath + std::to_string(i) + ".temp", ec);
            // Both ends are inclusive, hence the + 1; an empty range such as 0 to -1 gives 0.
            const int64_t rangeLength = run->ranges[2 * i + 1] - run->ranges[2 * i] + 1;
            if (!ec && static_cast<int64_t>(len) > rangeLength) fresh = true;  // longer than its range
        }
        if (fresh)
            for (const auto& p : parts) fs::remove(p);
        {
            // Written after unusable parts are gone and before any part receives bytes, so if the
            // process dies later, the bytes on disk are described by this record.
            AtomicFileWriter w(record);
            w.Write(reinterpret_cast<const uint8_t*>(wanted.data()), wanted.size());
            w.Commit();
        }

        for (int i = 0; i < n; ++i) {
            const std::string path = run->filePath + std::to_string(i) + ".temp";
            run->tempFilePaths[i] = path;
            // Append mode keeps the bytes already held and creates a missing file, so the length
            // read below is the point to resume from.
            std::FILE* f = std::fopen(path.c_str(), "ab");
            if (!f) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
            // Pieces arrive 8 KiB at a time: a larger buffer writes them in fewer calls. Bytes
            // still buffered when the process dies are fetched again by the resume, which goes
            // by the part file's length.
            std::setvbuf(f, nullptr, _IOFBF, kPartBuffer);
            run->tempFileFileStreams[i] = f;
            std::error_code ec;
            lengths[i] = static_cast<int64_t>(fs::file_size(path, ec));
            // Bytes from earlier runs count as received, so progress continues where it stopped
            // instead of starting at 0.
            run->csize.fetch_add(lengths[i], std::memory_order_relaxed);
        }
    } catch (const std::exception& e) {
        // No worker has started yet, so every stream opened so far is closed here.
        for (auto*& f : run->tempFileFileStreams)
            if (f) std::fclose(f), f = nullptr;
        FailPart(*run, e.what());
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int64_t from = run->ranges[2 * i], to = run->ranges[2 * i + 1];
        // Range 3-5 with 2 bytes held resumes at 5; with 3 held, 6 is past the end and the part
        // counts as done without a request. If all parts are complete, the last OnTrigger merges
        // right here.
        if (from + lengths[i] <= to) StartPart(run, i, from + lengths[i], to);
        else OnTrigger(run, i);
    }
}

void HttpDownloadTask::StartPart(const std::shared_ptr<DownloadRun>& run, int index, int64_t from, int64_t to) {
    // Counted before queueing, so AfterPrevious also waits for parts that have not begun. The
    // count drops only after RunPart returns, which includes a merge done by this part.
    run->activeWorkers.fetch_add(1, std::memory_order_acq_rel);
    auto self = shared_from_this();
    Parts().Start([self, run, index, from, to] {
        self->RunPart(run, index, from, to);
        run->activeWorkers.fetch_sub(1, std::memory_order_acq_rel);
    });
}

void HttpDownloadTask::RunPart(const std::shared_ptr<DownloadRun>& run, int index, int64_t from, int64_t to) {
    // The run may have ended while this part waited for a slot; its stream is already open and
    // still has to be closed.
    if (!InForce(*run)) {
        OnStop(*run, index);
        return;
    }
    const int64_t remaining = to + 1 - from;
    std::FILE* file = run->tempFileFileStreams[index];
    int64_t received = 0;
    // The callbacks can only stop the transfer, so these flags record why they did, and the code
    // after it can tell a closed run from a bad answer.
    bool closed = false, mismatch = false;
    std::string writeError;

    // Bytes go into the part only from an answer for exactly this range of this file.
    auto onAnswer = [&](const engine::web::AnswerHead& head) {
        if (PartAnswerFits(head.status, head.contentRange, head.contentLength, from, to, run->size)) return true;
        mismatch = true;
        return false;
    };
    auto onPiece = [&](const uint8_t* data, std::size_t n) {
        if (!InForce(*run)) {
            closed = true;
            return false;
        }
        // Checked before writing, so a part file never grows past its range and what it holds
        // remains usable for a resume.
        if (received + static_cast<int64_t>(n) > remaining) {
            mismatch = true;  // never past the range
            return false;
        }
        if (std::fwrite(data, 1, n, file) != n) {
            writeError = "cannot write " + run->tempFilePaths[index] + ": " + std::strerror(errno);
            return false;
        }
        received += static_cast<int64_t>(n);
        OnDownloading(*run, index, n);
        return true;
    };
    const engine::web::BlockingResult r =
        engine::web::RangedGet(run->url, from, to, run->validator, onAnswer, onPiece);

    // Tested first: the run is already over, so the interrupted transfer must not be reported as a
    // failure.
    if (closed) {
        OnStop(*run, index);
        return;
    }
    if (!writeError.empty()) {
        // Comes before the transfer's own error, because a failed write is what made the callback
        // stop the transfer.
        FailPart(*run, writeError);
    } else if (!r.ok && !mismatch) {
        FailPart(*run, r.error);
    } else if (mismatch || received != remaining) {
        // Also catches an answer that ended early without a transfer error, since received is then
        // below remaining.
        FailPart(*run, kSizeCheckFailed);
    } else if (std::fflush(file) != 0) {
        // Flushing here brings out a failure such as a full disk while it can still be reported;
        // OnStop does not look at the result of fclose.
        FailPart(*run, "cannot write " + run->tempFilePaths[index] + ": " + std::strerror(errno));
    } else {
        OnTrigger(run, index);
        return;
    }
    OnStop(*run, index);
}

void HttpDownloadTask::OnDownloading(DownloadRun& run, int, std::size_t count) {
    // fetch_add returns the value before the addition, so adding count again gives the total
    // including this piece, even with other parts adding at once.
    const int64_t csize = run.csize.fetch_add(static_cast<int64_t>(count), std::memory_order_relaxed) +
                          static_cast<int64_t>(count);
    m_processMsg->SendProgressMsg(shared_from_this(), csize, run.size);
    if (run.size > 0) {
        std::lock_guard<std::mutex> l(m_curProcessLock);
        // Reads the total again under the lock: with the value from above, a slower worker could
        // store a lower percentage over a newer, higher one.
        m_curProcess.store(Percent(run.csize.load(std::memory_order_relaxed), run.size), std::memory_order_relaxed);
    }
}

void HttpDownloadTask::OnStop(DownloadRun& run, int index) {
    std::FILE*& f = run.tempFileFileStreams[index];
    if (f) std::fclose(f);
    // The slot is a reference, so clearing it makes a second OnStop for the same part do nothing.
    f = nullptr;
}

void HttpDownloadTask::OnTrigger(const std::shared_ptr<DownloadRun>& run, int index) {
    // Closed before the part is counted, because the merge may start on another thread at once and
    // reopens the file by its path.
    OnStop(*run, index);
    // Each part gets a different count, so exactly one sees the total and merges: of 3 parts, the
    // one that reads 2. The acquire-release order makes the other parts' work visible to it.
    if (run->ocnt.fetch_add(1, std::memory_order_acq_rel) + 1 == run->threadCount) Merge(run);
}

void HttpDownloadTask::Merge(const std::shared_ptr<DownloadRun>& run) {
    ErrorPtr error;
    try {
        // Every part must hold exactly its range before anything is joined or deleted.
        for (int i = 0; i < run->threadCount; ++i) {
            const int64_t length = run->ranges[2 * i + 1] - run->ranges[2 * i] + 1;
            std::error_code ec;
            const auto held = fs::file_size(run->tempFilePaths[i], ec);
            // A part file that cannot be measured is accepted only if its range is empty.
            if (ec ? length != 0 : static_cast<int64_t>(held) != length)
                throw std::runtime_error(run->tempFilePaths[i] + " does not hold its " + std::to_string(length) +
                                         " bytes");
        }
        if (run->threadCount == 1) {
            // One part is the whole file: on the disk first, then in place by one rename.
            SyncFile(run->tempFilePaths[0]);
            fs::rename(run->tempFilePaths[0], run->filePath);
            fs::remove(RecordPath(run->filePath));
            EndRun(*run, nullptr);
            return;
        }
        AtomicFileWriter out(run->filePath);
        std::vector<uint8_t> buffer(kMergeBuffer);
        // The paths are in index order, which is also the order of the ranges, so plain
        // concatenation gives the file.
        for (const std::string& part : run->tempFilePaths) {
            std::FILE* in = std::fopen(part.c_str(), "rb");
            if (!in) continue;  // an empty part
            std::size_t n;
            while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) out.Write(buffer.data(), n);
            // fread returns 0 both at the end and on an error; without this test an unreadable
            // part would be joined cut short.
            const bool failed = std::ferror(in) != 0;
            std::fclose(in);
            if (failed) throw std::runtime_error("cannot read " + part);
        }
        out.Commit();
        // Parts are deleted only after the commit, so a failure while joining leaves them for
        // another run to use.
        for (const std::string& part : run->tempFilePaths) fs::remove(part);
        fs::remove(RecordPath(run->filePath));
    } catch (const std::exception& e) {
        error = DownloadError(e.what());
    }
    EndRun(*run, std::move(error));
}

void HttpDownloadTask::EndRun(const DownloadRun& run, ErrorPtr error) {
    // Taken while the run is still in m_busy: once that is cleared, a pending progress would be
    // dropped as belonging to no run. Carried by the finish item, it arrives just before the
    // finish.
    auto lastProgress = m_processMsg->TakeProgress();
    uint64_t expected = run.id;
    // Cleared before the finish is queued, so the finish callback can start the next download
    // without being turned away as busy.
    m_busy.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
    std::make_shared<HttpRunLoopParam>()->SendFinishMsg(shared_from_this(), std::move(error), lastProgress);
}

void HttpDownloadTask::OnDownloadTaskProgress(int64_t csize, int64_t size) {
    // Progress still queued when a run closes or fails is discarded here, unless another run has
    // begun by then.
    if (IsBusy() && OnTaskProgressCallback) OnTaskProgressCallback->Invoke(shared_from_this(), Clamp32(csize), Clamp32(size));
}

void HttpDownloadTask::OnDownloadTaskFinish(ErrorPtr error, std::shared_ptr<std::vector<uint8_t>> cdata) {
    if (OnTaskFinishCallback) OnTaskFinishCallback->Invoke(shared_from_this(), std::move(error), std::move(cdata));
}

}  // namespace Orv
