#include "WebRequest.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>

#include "../MainThreadContext.h"
#include "../ThreadPool.h"
#include "../Time.h"

namespace engine {

// Shared by the request (main thread) and its worker. The atomics are touched by both; the
// rest is written by the worker only and read on the main thread after the hand-over.
struct WebRequest::Transfer {
    std::string url;
    long timeoutSeconds = 0;
    int sentFrame = 0;
    std::atomic<bool> abort{false};
    std::atomic<uint64_t> received{0};
    std::atomic<int64_t> expected{-1};

    std::vector<uint8_t> body;
    std::string statusLine;
    std::string error;
    long responseCode = 0;
    bool networkError = false;
    bool httpError = false;
};

namespace {

constexpr const char* kAbortedText = "Request aborted";

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<WebRequest::Transfer*>(user);
    const size_t n = size * count;
    t->body.insert(t->body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
    t->received.store(t->body.size(), std::memory_order_relaxed);
    return n;
}

// Keeps the last status line, so that after redirects it is the final response's.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<WebRequest::Transfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        t->statusLine = line;
    }
    return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<WebRequest::Transfer*>(user);
    if (total > 0) t->expected.store(static_cast<int64_t>(total), std::memory_order_relaxed);
    return t->abort.load(std::memory_order_relaxed) ? 1 : 0;  // non-zero ends the transfer
}

// "404 Not Found" from "HTTP/1.1 404 Not Found"; the bare code when the line has no reason.
std::string StatusText(const std::string& statusLine, long code) {
    const std::size_t space = statusLine.find(' ');
    if (space == std::string::npos || space + 1 >= statusLine.size()) return std::to_string(code);
    return statusLine.substr(space + 1);
}

// The worker's part: one blocking transfer with libcurl's easy interface.
void Run(WebRequest::Transfer& t) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.error = "the transfer library could not start a transfer";
        t.networkError = true;
        return;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, t.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.responseCode);
    curl_easy_cleanup(curl);

    if (rc != CURLE_OK) {
        t.networkError = true;
        t.error = rc == CURLE_ABORTED_BY_CALLBACK ? kAbortedText : errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    } else if (t.responseCode >= 400) {
        t.httpError = true;
        t.error = StatusText(t.statusLine, t.responseCode);
    }
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) { return std::make_shared<WebRequest>(std::move(url)); }

WebRequest::WebRequest(std::string url) : m_url(std::move(url)) {}

WebRequest::~WebRequest() {
    // Nobody can read the result any more: let the worker stop early.
    if (m_transfer) m_transfer->abort.store(true);
}

std::shared_ptr<WebRequest> WebRequest::SendWebRequest() {
    auto self = shared_from_this();
    if (m_sent || isDone()) return self;
    m_sent = true;
    GlobalInit();
    m_transfer = std::make_shared<Transfer>();
    m_transfer->url = m_url;
    m_transfer->timeoutSeconds = timeout > 0 ? timeout : 0;
    m_transfer->sentFrame = Time::frameCount();

    std::weak_ptr<WebRequest> weak = self;
    ThreadPool::QueueUserWorkItem([weak, t = m_transfer] {
        Run(*t);
        MainThreadContext::Post([weak, t] { Deliver(weak, t); });
    });
    return self;
}

void WebRequest::Deliver(const std::weak_ptr<WebRequest>& weak, const std::shared_ptr<Transfer>& t) {
    auto request = weak.lock();
    if (!request) return;
    // The hand-over waits for a frame after the sending one.
    if (Time::frameCount() == t->sentFrame) {
        MainThreadContext::Post([weak, t] { Deliver(weak, t); });
        return;
    }
    request->Finish(*t);
}

void WebRequest::Finish(Transfer& result) {
    if (isDone()) return;  // aborted meanwhile
    m_error = std::move(result.error);
    m_networkError = result.networkError;
    m_httpError = result.httpError;
    m_responseCode = result.responseCode;
    m_data = std::move(result.body);
    Complete();
}

void WebRequest::Abort() {
    if (isDone()) return;
    if (m_transfer) m_transfer->abort.store(true);
    m_error = kAbortedText;
    m_networkError = true;
    m_data.clear();
    Complete();
}

float WebRequest::progress() const {
    if (isDone()) return 1.0f;
    if (!m_transfer) return 0.0f;
    const int64_t expected = m_transfer->expected.load(std::memory_order_relaxed);
    if (expected <= 0) return 0.0f;
    const auto got = static_cast<double>(m_transfer->received.load(std::memory_order_relaxed));
    const double p = got / static_cast<double>(expected);
    return static_cast<float>(p < 1.0 ? p : 1.0);
}

uint64_t WebRequest::downloadedBytes() const {
    if (isDone()) return m_data.size();
    return m_transfer ? m_transfer->received.load(std::memory_order_relaxed) : 0;
}

}  // namespace engine
