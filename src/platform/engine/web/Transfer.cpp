/*
 * Runs HTTP transfers over libcurl in two ways that share option setup, header parsing and the
 * mapping of failures to kinds. A blocking transfer runs on the caller's thread with its state on
 * that stack, and libcurl's callbacks read and write that state. An asynchronous one is a
 * heap-held job that passes through a locked queue to a single thread, which alone starts, drives
 * and finishes jobs. In both, callbacks that end a transfer early leave a flag behind, because
 * libcurl's own code does not tell the reason; the flags are read before that code. The settings
 * sit behind a mutex and are read as copies.
 */
#include "Transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace engine::web {

namespace {

constexpr std::size_t kPiece = 8192;

// Both paths come through here before their first handle, so libcurl's process-wide setup runs
// exactly once even when several threads start transfers together.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Held around each access to SettingsStore. As a function-local static it exists by the time its
// first user needs it, whatever the order of static initialisation.
std::mutex& SettingsLock() {
    static std::mutex m;
    return m;
}
TransferSettings& SettingsStore() {
    // The environment is read once, at first use. A later SetSettings replaces the whole struct,
    // the certificate file included.
    static TransferSettings s = [] {
        TransferSettings d;
        if (const char* ca = std::getenv("ORV_CA_FILE")) d.caFile = ca;
        return d;
    }();
    return s;
}

using Clock = std::chrono::steady_clock;

// Header lines of the answers of one transfer; a new status line starts a new answer, so what
// is left at the end is the final answer's.
void TakeHeaderLine(AnswerHead& head, const char* data, std::size_t n) {
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        // Dropping the previous head keeps a redirect's length, range and etag from being taken
        // for the final answer's.
        head = AnswerHead{};
        head.statusLine = line;
        const std::size_t sp = line.find(' ');
        // The number parse stops at the first non-digit: "HTTP/1.1 206 Partial Content" has its
        // first space at index 8 and gives 206.
        if (sp != std::string::npos) head.status = std::strtol(line.c_str() + sp + 1, nullptr, 10);
        return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    std::string name = line.substr(0, colon);
    // Header names are case-insensitive, so "ETag" and "etag" must meet the same comparison below.
    // The value keeps its case.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t v = colon + 1;
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
    std::string value = line.substr(v);
    if (name == "content-length") {
        char* end = nullptr;
        const long long len = std::strtoll(value.c_str(), &end, 10);
        // A value with no digits or a negative one leaves the length at -1, not declared. When a
        // header repeats, its last usable value stands.
        if (end != value.c_str() && len >= 0) head.contentLength = len;
    } else if (name == "content-range") {
        head.contentRange = value;
    } else if (name == "etag") {
        head.etag = value;
    } else if (name == "last-modified") {
        head.lastModified = value;
    }
}

bool IsRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Options common to both paths; callers may override them afterwards, as Begin does with
// redirects. libcurl copies the url but keeps only the pointer to errorBuffer, so the buffer must
// outlive the handle.
void CommonOptions(CURL* curl, const std::string& url, char* errorBuffer, const TransferSettings& s) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Transfers run on worker threads, and signals used for time-outs would hit the whole process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Applies to redirect targets only. The protocols allowed for the first url are set by each
    // caller, so a wider list there does not widen what a redirect may reach.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 32L);
    if (!s.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, s.caFile.c_str());
}

// The buffer holds the more specific text when libcurl wrote one; it starts zeroed, so an empty
// buffer falls back to the generic text of the code.
std::string ErrorText(CURLcode rc, const char* errorBuffer) {
    return errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(rc));
}

// ---- Blocking ---------------------------------------------------------------------------------

struct Blocking {
    AnswerHead head;
    bool headersDone = false;
    bool refused = false;  // onAnswer said no, or an error status
    bool stopped = false;
    bool timedOut = false;
    Clock::time_point deadline;
    // Non-null also means the answer has not been accepted yet: AcceptAnswer clears it, and
    // RunBlocking tests it after the transfer to find a body that never came.
    const std::function<bool(const AnswerHead&)>* onAnswer = nullptr;
    const std::function<bool(const uint8_t*, std::size_t)>* onPiece = nullptr;
};

size_t BlockingHeader(char* data, size_t size, size_t count, void* user) {
    auto* b = static_cast<Blocking*>(user);
    const size_t n = size * count;
    if (n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n')) {
        // The blank line ends an answer's headers; the final one is neither interim nor a redirect.
        if (b->head.status >= 200 && !IsRedirect(b->head.status)) b->headersDone = true;
        return n;
    }
    TakeHeaderLine(b->head, data, n);
    return n;
}

// Runs once per transfer, before the first byte (or at the end of an empty body).
bool AcceptAnswer(Blocking& b) {
    if (b.refused) return false;
    // An error status refuses the answer before onAnswer is asked, so the callback does not see
    // statuses of 400 or more.
    if (b.head.status >= 400 || (b.onAnswer && *b.onAnswer && !(*b.onAnswer)(b.head))) {
        b.refused = true;
        return false;
    }
    b.onAnswer = nullptr;  // accepted: not asked again
    return true;
}

size_t BlockingBody(char* data, size_t size, size_t count, void* user) {
    auto* b = static_cast<Blocking*>(user);
    const size_t n = size * count;
    if (b->onAnswer && !AcceptAnswer(*b)) return CURL_WRITEFUNC_ERROR;
    if (b->refused) return CURL_WRITEFUNC_ERROR;
    // libcurl's chunks may exceed the promised piece size, so they are cut: 10000 bytes go out as
    // 8192 and then 1808.
    for (size_t off = 0; off < n; off += kPiece) {
        const size_t piece = std::min(kPiece, n - off);
        if (b->onPiece && *b->onPiece && !(*b->onPiece)(reinterpret_cast<const uint8_t*>(data) + off, piece)) {
            b->stopped = true;
            return CURL_WRITEFUNC_ERROR;
        }
    }
    return n;
}

int BlockingProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* b = static_cast<Blocking*>(user);
    // libcurl calls this regularly even when no data moves, which lets the deadline fire on a
    // silent server. The deadline is one fixed moment for the whole redirect chain, and it stops
    // mattering once the final headers are in; a slow body is then left to the low-speed limit.
    if (!b->headersDone && Clock::now() > b->deadline) {
        b->timedOut = true;
        return 1;
    }
    return 0;
}

// Shared body of Head and RangedGet. The callbacks run inside curl_easy_perform on this thread, so
// pointers to the locals and to the caller's functions stay valid for as long as libcurl uses
// them.
BlockingResult RunBlocking(const std::string& url, bool head, int64_t from, int64_t to, const std::string& ifRange,
                           const std::function<bool(const AnswerHead&)>* onAnswer,
                           const std::function<bool(const uint8_t*, std::size_t)>* onPiece) {
    GlobalInit();
    BlockingResult result;
    const TransferSettings s = Settings();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.kind = UnknownError;
        result.error = "the transfer library could not start a transfer";
        return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    CommonOptions(curl, url, errorBuffer, s);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    Blocking b;
    b.deadline = Clock::now() + std::chrono::milliseconds(s.answerDeadlineMs);
    b.onAnswer = onAnswer;
    b.onPiece = onPiece;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &BlockingHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &b);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &BlockingBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &b);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &BlockingProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &b);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, s.answerDeadlineMs);
    // Together with the next option this fails a transfer that stays below 1 byte a second for
    // readStallSeconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, s.readStallSeconds);
    struct curl_slist* headers = nullptr;
    std::string range;
    if (head) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        // Both ends are inclusive: from 0 to 99 asks for "0-99", which is 100 bytes.
        range = std::to_string(from) + "-" + std::to_string(to);
        curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
        if (!ifRange.empty()) headers = curl_slist_append(headers, ("If-Range: " + ifRange).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }

    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // libcurl does not copy the header list, so it is freed only after the transfer is over. The
    // call accepts the null left by a HEAD or by an absent If-Range.
    curl_slist_free_all(headers);

    result.head = b.head;
    // With no body byte BlockingBody never ran, so the question is put here. A refusal sets
    // b.refused, which the checks below then read.
    if (rc == CURLE_OK && !head && b.onAnswer) AcceptAnswer(b);  // an empty body: asked at the end
    // The order matters. Refusing a 404's body also sets refused and makes rc a write error;
    // testing the status first reports "404 Not Found" instead of a stopped transfer. Likewise
    // timedOut must come before rc, which would only say that a callback aborted.
    if (b.head.status >= 400) {
        result.kind = ProtocolError;
        result.error = StatusText(b.head);
    } else if (b.timedOut) {
        result.kind = Timeout;
        result.error = "no answer within " + std::to_string(s.answerDeadlineMs) + " ms";
    } else if (b.stopped || b.refused) {
        result.stopped = true;
        result.kind = RequestCanceled;
        result.error = "the transfer was stopped";
    } else if (rc != CURLE_OK) {
        result.kind = KindOf(rc);
        result.error = ErrorText(rc, errorBuffer);
    } else {
        result.ok = true;
    }
    return result;
}

// ---- Asynchronous -----------------------------------------------------------------------------

struct Job {
    AsyncRequest request;
    std::function<void(AsyncResult&)> onDone;
    // Shared with the caller, who may drop or keep it freely; the job's own reference keeps the
    // cancel flag alive for the transfer thread.
    std::shared_ptr<AsyncTransfer> handle;
    CURL* curl = nullptr;
    curl_mime* mime = nullptr;
    struct curl_slist* headers = nullptr;
    // libcurl writes here through a raw pointer. Jobs stay at one heap address while their
    // unique_ptr moves, so the pointer holds.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    AsyncResult result;
    int64_t received = 0;
    bool tooLarge = false;
};

size_t AsyncHeader(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    const size_t n = size * count;
    if (n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n')) {
        const long status = job->result.head.status;
        // Interim 1xx answers are skipped, and so are redirects that will be followed. With
        // followRedirects off, a 302 is itself the final answer and is reported.
        if (status >= 200 && !(IsRedirect(status) && job->request.followRedirects)) {
            job->result.answered = true;
            if (job->request.onAnswer) job->request.onAnswer(job->result.head);
        }
        return n;
    }
    TakeHeaderLine(job->result.head, data, n);
    return n;
}

size_t AsyncBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    const size_t n = size * count;
    job->received += static_cast<int64_t>(n);
    // Counts bytes as they arrive, which also catches answers that declare no length. The chunk
    // that crosses the cap is not handed out at all: with a cap of 10000, 8192 bytes followed by
    // 4000 deliver only the first 8192.
    if (job->request.maxBodyBytes >= 0 && job->received > job->request.maxBodyBytes) {
        job->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // Returning n tells libcurl the bytes were consumed. An unwanted error body is thus read and
    // dropped, and the transfer still ends normally with its status.
    if (!job->request.onPiece || (job->result.head.status >= 400 && !job->request.keepErrorBody)) return n;
    for (size_t off = 0; off < n; off += kPiece)
        job->request.onPiece(reinterpret_cast<const uint8_t*>(data) + off, std::min(kPiece, n - off));
    return n;
}

// A non-zero return aborts the transfer; Done then sees the cancel flag and reports the
// cancellation.
int AsyncProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Job*>(user)->handle->Cancelled() ? 1 : 0;
}

}  // namespace

// One thread drives every asynchronous transfer through a multi handle.
class TransferThread {
public:
    static TransferThread& Get() {
        static TransferThread t;
        return t;
    }

    void Add(std::unique_ptr<Job> job) {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_incoming.push_back(std::move(job));
        }
        // The wake-up is remembered if the thread is not polling yet, so a job queued just before
        // the poll does not wait out its one-second limit.
        curl_multi_wakeup(m_multi);
    }
    void Wake() { curl_multi_wakeup(m_multi); }

    ~TransferThread() {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_stop = true;
        }
        curl_multi_wakeup(m_multi);
        // Run uses the multi handle until its last line, so the join must come before the cleanup.
        if (m_thread.joinable()) m_thread.join();
        curl_multi_cleanup(m_multi);
    }

private:
    TransferThread() {
        GlobalInit();
        m_multi = curl_multi_init();
        if (!m_multi) throw std::runtime_error("the transfer library could not start its transfer thread");
        // Read once, when first use builds the thread. Calling Settings here also completes its
        // statics before this object, so they are destroyed after it and the thread can still read
        // them during shutdown.
        curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, Settings().maxHostConnections);
        // Started last: Run touches the multi handle, the lock and the queues at once.
        m_thread = std::thread([this] { Run(); });
    }

    // Turns a queued job into a running libcurl handle, on the transfer thread. Of the settings
    // only the certificate file is used here; time-outs and the body cap come from the request.
    void Begin(std::unique_ptr<Job> job) {
        const TransferSettings s = Settings();
        CURL* curl = curl_easy_init();
        if (!curl) {
            job->result.kind = UnknownError;
            job->result.error = "the transfer library could not start a transfer";
            Finish(*job);
            return;
        }
        job->curl = curl;
        AsyncRequest& r = job->request;
        CommonOptions(curl, r.url, job->errorBuffer, s);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, r.protocols.c_str());
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &AsyncHeader);
        // The raw job pointers given to libcurl survive the move into m_running below, since only
        // the unique_ptr moves.
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, job.get());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AsyncBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, job.get());
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AsyncProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, job.get());
        curl_easy_setopt(curl, CURLOPT_PRIVATE, job.get());
        // Closes this side's connection after the transfer, while the "Connection: close" header
        // below asks the server to do the same.
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, r.keepAlive ? 0L : 1L);
        if (r.timeoutMs > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, r.timeoutMs);
        if (r.connectTimeoutMs > 0) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
        if (r.stallSeconds > 0) {
            curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, r.stallSeconds);
        }
        // Lets libcurl fail early on a declared length above the cap; AsyncBody covers lengths
        // that are not declared.
        if (r.maxBodyBytes >= 0) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
        if (r.multipart) {
            job->mime = curl_mime_init(curl);
            for (const auto& [name, value] : r.formSections) {
                curl_mimepart* part = curl_mime_addpart(job->mime);
                curl_mime_name(part, name.c_str());
                curl_mime_data(part, value.data(), value.size());
            }
            curl_easy_setopt(curl, CURLOPT_MIMEPOST, job->mime);
        } else if (r.hasBody) {
            // The explicit size lets the body contain zero bytes. The data itself is not copied,
            // so it must stay in the job until the handle is gone.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.data());
            // Setting post fields already makes the request a POST; for PUT and others only the
            // method's name is replaced.
            if (r.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        } else if (r.method == "HEAD") {
            // Naming the method HEAD alone would leave libcurl waiting for a body that does not
            // come.
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        } else if (r.method != "GET") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }
        if (r.hasBody && !r.contentType.empty())
            job->headers = curl_slist_append(job->headers, ("Content-Type: " + r.contentType).c_str());
        if (!r.keepAlive) job->headers = curl_slist_append(job->headers, "Connection: close");
        if (job->headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, job->headers);

        m_running.emplace(curl, std::move(job));
        curl_multi_add_handle(m_multi, curl);
    }

    // Reports first, then frees. The handle goes before the form and header list it refers to. A
    // job whose start failed has null pointers here and is only reported.
    void Finish(Job& job) {
        if (job.onDone) {
            try {
                job.onDone(job.result);
            } catch (...) {
                // A caller's hand-over must not end the transfer thread.
            }
        }
        if (job.curl) curl_easy_cleanup(job.curl);
        if (job.mime) curl_mime_free(job.mime);
        if (job.headers) curl_slist_free_all(job.headers);
        job.curl = nullptr;
    }

    void Done(CURL* curl, CURLcode rc) {
        auto it = m_running.find(curl);
        if (it == m_running.end()) return;
        // The job leaves the map before its callback runs, so a transfer is finished once: a
        // second Done for the same handle finds nothing and returns.
        std::unique_ptr<Job> job = std::move(it->second);
        m_running.erase(it);
        // A handle has to leave the multi handle before Finish cleans it up.
        curl_multi_remove_handle(m_multi, curl);
        AsyncResult& res = job->result;
        // A cancel seen here wins over any other outcome, even a transfer that completed. The size
        // check precedes rc because AsyncBody's refusal arrives as a plain write error.
        if (job->handle->Cancelled()) {
            res.kind = RequestCanceled;
            res.error = "Request aborted";
        } else if (job->tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            res.kind = MessageLengthLimitExceeded;
            res.error = "the body is larger than " + std::to_string(job->request.maxBodyBytes) + " bytes";
        } else if (rc != CURLE_OK) {
            res.kind = KindOf(rc);
            res.error = ErrorText(rc, job->errorBuffer);
        } else if (res.head.status >= 400) {
            res.kind = ProtocolError;
            res.error = StatusText(res.head);
        }
        Finish(*job);
    }

    void Run() {
        for (;;) {
            std::deque<std::unique_ptr<Job>> incoming;
            {
                std::lock_guard<std::mutex> l(m_lock);
                if (m_stop) break;
                // Taking the whole queue under the lock lets Begin run without it. Begin can call
                // onDone on failure, and an onDone that starts another transfer needs the same
                // lock.
                incoming.swap(m_incoming);
            }
            for (auto& job : incoming) Begin(std::move(job));
            // Cancelled transfers end at once, without waiting for their next progress call.
            std::vector<CURL*> cancelled;
            // Handles are collected first because Done erases from the map being walked.
            for (auto& [curl, job] : m_running)
                if (job->handle->Cancelled()) cancelled.push_back(curl);
            for (CURL* c : cancelled) Done(c, CURLE_ABORTED_BY_CALLBACK);

            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            // The message is only valid until its handle is removed, so Done receives the handle
            // and result by value.
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left))
                if (msg->msg == CURLMSG_DONE) Done(msg->easy_handle, msg->data.result);
            // Sleeps until a socket is ready, a wake-up arrives, libcurl's own timer is due or one
            // second has passed.
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        // The process ends: open transfers are dropped without a report.
        for (auto& [curl, job] : m_running) {
            curl_multi_remove_handle(m_multi, curl);
            // With the callback cleared, Finish only frees the handles.
            job->onDone = nullptr;
            Finish(*job);
        }
        m_running.clear();
    }

    CURLM* m_multi = nullptr;
    std::thread m_thread;
    std::mutex m_lock;
    bool m_stop = false;
    std::deque<std::unique_ptr<Job>> m_incoming;
    std::unordered_map<CURL*, std::unique_ptr<Job>> m_running;  // transfer thread only
};

void AsyncTransfer::Cancel() {
    // Only the first call wakes the thread. Done or AsyncProgress reads the flag there, so the
    // transfer ends on its own thread and not inside Cancel.
    if (m_cancel.exchange(true, std::memory_order_acq_rel)) return;
    TransferThread::Get().Wake();
}

std::shared_ptr<AsyncTransfer> StartAsync(AsyncRequest request, std::function<void(AsyncResult&)> onDone) {
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    job->onDone = std::move(onDone);
    job->handle = std::make_shared<AsyncTransfer>();
    // Copied before the job is moved away. The transfer may finish, and onDone run, before this
    // function returns.
    auto handle = job->handle;
    TransferThread::Get().Add(std::move(job));
    return handle;
}

// ---- Shared -----------------------------------------------------------------------------------

TransferSettings Settings() {
    std::lock_guard<std::mutex> l(SettingsLock());
    return SettingsStore();
}

void SetSettings(const TransferSettings& settings) {
    std::lock_guard<std::mutex> l(SettingsLock());
    SettingsStore() = settings;
}

// Takes an int so that the header needs no libcurl types. Codes without a case, a write error
// among them, become UnknownError, which is why callers check their own stop and size flags first.
int KindOf(int code) {
    switch (static_cast<CURLcode>(code)) {
    case CURLE_OK: return Success;
    case CURLE_COULDNT_RESOLVE_HOST: return NameResolutionFailure;
    case CURLE_COULDNT_RESOLVE_PROXY: return ProxyNameResolutionFailure;
    case CURLE_COULDNT_CONNECT: return ConnectFailure;
    case CURLE_SEND_ERROR:
    case CURLE_READ_ERROR: return SendFailure;
    case CURLE_RECV_ERROR: return ReceiveFailure;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING: return ConnectionClosed;
    case CURLE_OPERATION_TIMEDOUT: return Timeout;
    case CURLE_PEER_FAILED_VERIFICATION: return TrustFailure;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED: return SecureChannelFailure;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_RANGE_ERROR: return ServerProtocolViolation;
    case CURLE_ABORTED_BY_CALLBACK: return RequestCanceled;
    case CURLE_FILESIZE_EXCEEDED: return MessageLengthLimitExceeded;
    case CURLE_HTTP_RETURNED_ERROR: return ProtocolError;
    case CURLE_AGAIN: return Pending;
    default: return UnknownError;
    }
}

// Cuts the protocol off the status line: "HTTP/1.1 404 Not Found" becomes "404 Not Found". Without
// a status line the result is "0".
std::string StatusText(const AnswerHead& head) {
    const std::size_t space = head.statusLine.find(' ');
    if (space == std::string::npos || space + 1 >= head.statusLine.size()) return std::to_string(head.status);
    return head.statusLine.substr(space + 1);
}

BlockingResult Head(const std::string& url) { return RunBlocking(url, true, 0, 0, "", nullptr, nullptr); }

BlockingResult RangedGet(const std::string& url, int64_t from, int64_t to, const std::string& ifRange,
                         const std::function<bool(const AnswerHead&)>& onAnswer,
                         const std::function<bool(const uint8_t*, std::size_t)>& onPiece) {
    return RunBlocking(url, false, from, to, ifRange, &onAnswer, &onPiece);
}

// Parses strictly from left to right: "bytes 0-99/500" gives 0, 99 and 500. Use the outputs only
// on true, since a failure midway leaves earlier ones already written.
bool ParseContentRange(const std::string& value, int64_t& first, int64_t& last, int64_t& total) {
    static const std::string unit = "bytes ";
    if (value.size() <= unit.size() || value.compare(0, unit.size(), unit) != 0) return false;
    auto number = [&](std::size_t& i, int64_t& out) {
        const std::size_t start = i;
        out = 0;
        while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
            // Checked before multiplying, so that ten times the value plus a digit cannot
            // overflow; larger numbers make the parse fail.
            if (out > (INT64_MAX - 9) / 10) return false;
            out = out * 10 + (value[i] - '0');
            ++i;
        }
        // At least one digit is required, which is what rejects a '*' total.
        return i > start;
    };
    std::size_t i = unit.size();
    while (i < value.size() && value[i] == ' ') ++i;
    if (!number(i, first) || i >= value.size() || value[i++] != '-') return false;
    if (!number(i, last) || i >= value.size() || value[i++] != '/') return false;
    if (!number(i, total)) return false;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    // Positions count from zero, so the last byte must lie below the total: "0-499/500" passes and
    // "0-500/500" does not.
    return i == value.size() && first <= last && last < total;
}

std::string DecodeUtf8Lenient(const uint8_t* s, std::size_t n) {
    std::string out;
    // Only a starting size: one malformed byte grows to the three bytes of the replacement
    // character.
    out.reserve(n);
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::size_t i = 0;
    while (i < n) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        std::size_t len = 0;
        // Bounds for the second byte only. The lead bytes E0, ED, F0 and F4 narrow them to shut
        // out overlong forms, surrogates and values above U+10FFFF.
        uint8_t lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) len = 3;
        else if (c == 0xED) len = 3, hi = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) len = 3;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) len = 4, hi = 0x8F;
        // Stray continuation bytes and the leads C0, C1 and F5 to FF start no sequence, so each
        // becomes its own replacement.
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        // The longest valid prefix of a sequence becomes one replacement character.
        std::size_t k = 1;
        // Also stops at the end of the input, so a sequence cut short there counts as malformed.
        for (; k < len && i + k < n; ++k) {
            const uint8_t b = s[i + k];
            const uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (b < l || b > h) break;
        }
        if (k == len) out.append(reinterpret_cast<const char*>(s + i), len);
        else out += kReplacement;
        // Skips just the bytes that matched, and the one that broke the sequence is read again as
        // a new start. For E2 82 41, k stops at 2: one replacement goes out and 41 follows as "A".
        // As k is at least 1, the loop always advances.
        i += k;
    }
    return out;
}

}  // namespace engine::web
