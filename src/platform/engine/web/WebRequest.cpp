/*
 * Sends web requests and reads local files, and completes both kinds on the main thread.
 * SendWebRequest either fills a Transfer at once from a file or archive entry, or starts an
 * asynchronous transfer whose callbacks fill it. Both paths post Deliver, which waits for a later
 * frame and lets Finish move the results into the request. Pending work holds the Transfer
 * strongly and the request weakly, so a request can be dropped at any time. Abort completes the
 * request early, and a result that arrives afterwards is ignored.
 */
#include "WebRequest.h"

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <utility>

#include "../MainThreadContext.h"
#include "../Time.h"
#include "Transfer.h"

namespace engine {

// Shared by the request (main thread) and the transfer thread. The atomics are touched by
// both; the rest is written by the transfer thread only and read on the main thread after the
// hand-over.
struct WebRequest::Transfer {
    // Set before the transfer starts; Deliver compares it with the current frame.
    int sentFrame = 0;
    // Repeats the size of `body`, so that the main thread can show progress without touching a
    // vector that is still growing.
    std::atomic<uint64_t> received{0};
    // Stays -1 until an answer announces a positive length; progress() reads 0 until then.
    std::atomic<int64_t> expected{-1};
    // Empty for local reads, so it is tested before each Cancel.
    std::shared_ptr<web::AsyncTransfer> handle;

    std::vector<uint8_t> body;
    std::string error;
    long responseCode = 0;
    bool networkError = false;
    bool httpError = false;
};

namespace {

constexpr const char* kAbortedText = "Request aborted";

// An address without a scheme names a local file: "<package>!/<entry>" an entry of a zip
// archive (the installed package), anything else a path. Read at once; false with the reason.
bool ReadLocal(const std::string& url, uint64_t maxBytes, std::vector<uint8_t>& body, std::string& error) {
    // The first "!/" splits the address: "a.zip!/x/y" is entry "x/y" of "a.zip".
    const std::size_t bang = url.find("!/");
    if (bang != std::string::npos) {
        const std::string archive = url.substr(0, bang);
        const std::string entry = url.substr(bang + 2);
        int code = 0;
        zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
        if (!za) {
            error = "Cannot open package " + archive;
            return false;
        }
        bool ok = false;
        zip_stat_t st;
        const zip_int64_t index = entry.empty() ? -1 : zip_name_locate(za, entry.c_str(), 0);
        // The order matters: the index must be valid before the stat call, and the size field may
        // be used only if libzip marks it as filled in.
        if (index < 0 || zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            error = "No entry " + entry + " in " + archive;
        } else if (maxBytes > 0 && st.size > maxBytes) {
            error = "Entry " + entry + " is larger than " + std::to_string(maxBytes) + " bytes";
        } else if (zip_file_t* zf = zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0)) {
            body.resize(static_cast<std::size_t>(st.size));
            // An empty entry needs no read and counts as success with 0 of 0 bytes; a short read
            // is a failure.
            const zip_int64_t n = body.empty() ? 0 : zip_fread(zf, body.data(), body.size());
            ok = n == static_cast<zip_int64_t>(body.size());
            if (!ok) error = "Cannot read entry " + entry + " of " + archive;
            zip_fclose(zf);
        } else {
            error = "Cannot read entry " + entry + " of " + archive;
        }
        zip_close(za);
        // A failed read leaves no partial bytes behind.
        if (!ok) body.clear();
        return ok;
    }
    // Opened at its end, so that tellg() gives the size and the cap can be checked before memory
    // is taken.
    std::ifstream in(url, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "Cannot open file " + url;
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || (maxBytes > 0 && static_cast<uint64_t>(size) > maxBytes)) {
        error = size < 0 ? "Cannot read file " + url : "File " + url + " is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    body.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(body.data()), size)) {
        body.clear();
        error = "Cannot read file " + url;
        return false;
    }
    return true;
}

bool IsLocal(const std::string& url) { return !url.empty() && url.find("://") == std::string::npos; }

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) { return std::make_shared<WebRequest>(std::move(url)); }

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<MultipartFormSection> form) {
    auto r = std::make_shared<WebRequest>(std::move(url));
    // This also rules out the local read, which is for GET only.
    r->m_method = "POST";
    r->m_form = std::move(form);
    return r;
}

WebRequest::WebRequest(std::string url) : m_url(std::move(url)) {}

WebRequest::~WebRequest() {
    // Nobody can read the result any more: let the transfer stop early.
    if (m_transfer && m_transfer->handle) m_transfer->handle->Cancel();
}

std::shared_ptr<WebRequest> WebRequest::SendWebRequest() {
    // Needs an owning shared_ptr, as Get and Post provide; on an object without one this throws.
    auto self = shared_from_this();
    // A request aborted before sending is already done and is never sent.
    if (m_sent || isDone()) return self;
    m_sent = true;
    const web::TransferSettings settings = web::Settings();
    m_transfer = std::make_shared<Transfer>();
    m_transfer->sentFrame = Time::frameCount();

    // A strong pointer in the callbacks would keep an abandoned request alive until its transfer
    // ended.
    std::weak_ptr<WebRequest> weak = self;
    if (IsLocal(m_url) && m_method == "GET") {
        Transfer* t = m_transfer.get();
        // ReadLocal takes a cap of 0 as no limit, so a negative setting is mapped to 0. The read
        // runs inside this call and blocks the caller until it ends.
        t->networkError = !ReadLocal(m_url, settings.maxBodyBytes < 0 ? 0 : static_cast<uint64_t>(settings.maxBodyBytes), t->body, t->error);
        t->received.store(t->body.size(), std::memory_order_relaxed);
        // Even a finished read goes through the queue, so the caller can start waiting before the
        // request completes.
        MainThreadContext::Post([weak, t = m_transfer] { Deliver(weak, t); });
        return self;
    }

    web::AsyncRequest request;
    request.url = m_url;
    request.method = m_method;
    request.protocols = "http,https,file";
    // Seconds to milliseconds, 5 to 5000; zero and negative values both become 0.
    request.timeoutMs = timeout > 0 ? static_cast<long>(timeout) * 1000 : 0;
    request.connectTimeoutMs = settings.connectTimeoutMs;
    request.stallSeconds = settings.stallSeconds;
    request.maxBodyBytes = settings.maxBodyBytes;
    if (m_method == "POST") {
        request.multipart = true;
        for (const auto& section : m_form) request.formSections.emplace_back(section.name, section.value);
    }
    // The transfer owns its state; the request may go away meanwhile.
    Transfer* t = m_transfer.get();
    // `hold` is what keeps the raw pointer `t` valid once the request is gone.
    request.onPiece = [t, hold = m_transfer](const uint8_t* data, std::size_t n) {
        t->body.insert(t->body.end(), data, data + n);
        t->received.store(t->body.size(), std::memory_order_relaxed);
    };
    request.onAnswer = [t, hold = m_transfer](const web::AnswerHead& head) {
        if (head.contentLength > 0) t->expected.store(head.contentLength, std::memory_order_relaxed);
    };
    // This callback writes only to the Transfer and leaves the request's members to Finish. An
    // HTTP error status and a failed connection set different flags, never both.
    m_transfer->handle = web::StartAsync(std::move(request), [weak, t = m_transfer](web::AsyncResult& result) {
        t->responseCode = result.head.status;
        if (result.kind == web::ProtocolError) {
            t->httpError = true;
        } else if (result.kind != web::Success) {
            t->networkError = true;
        }
        t->error = result.kind == web::RequestCanceled ? kAbortedText : result.error;
        MainThreadContext::Post([weak, t] { Deliver(weak, t); });
    });
    return self;
}

void WebRequest::Deliver(const std::weak_ptr<WebRequest>& weak, const std::shared_ptr<Transfer>& t) {
    auto request = weak.lock();
    // The request was destroyed meanwhile, so its result is dropped.
    if (!request) return;
    // The hand-over waits for a frame after the sending one.
    if (Time::frameCount() == t->sentFrame) {
        // Sent and answered in frame 10, the result is posted again until the frame count has
        // moved on, to 11 for instance.
        MainThreadContext::Post([weak, t] { Deliver(weak, t); });
        return;
    }
    request->Finish(*t);
}

void WebRequest::Finish(Transfer& result) {
    if (isDone()) return;  // aborted meanwhile
    // The moves empty the Transfer, so a result can be handed over only once.
    m_error = std::move(result.error);
    m_networkError = result.networkError;
    m_httpError = result.httpError;
    m_responseCode = result.responseCode;
    m_data = std::move(result.body);
    // Comes last, because waiting code may read the fields as soon as the request is done.
    Complete();
}

void WebRequest::Abort() {
    if (isDone()) return;
    // Before sending there is no transfer to cancel, yet the request still completes as aborted.
    if (m_transfer && m_transfer->handle) m_transfer->handle->Cancel();
    m_error = kAbortedText;
    m_networkError = true;
    m_data.clear();
    Complete();
}

// Decodes the whole body on each call; keep the result if it is needed repeatedly.
std::string WebRequest::text() const { return web::DecodeUtf8Lenient(m_data.data(), m_data.size()); }

float WebRequest::progress() const {
    if (isDone()) return 1.0f;
    if (!m_transfer) return 0.0f;
    const int64_t expected = m_transfer->expected.load(std::memory_order_relaxed);
    // Without a known length there is no fraction to give, and a division by zero is avoided.
    if (expected <= 0) return 0.0f;
    const auto got = static_cast<double>(m_transfer->received.load(std::memory_order_relaxed));
    const double p = got / static_cast<double>(expected);
    // With 500 of 2000 bytes this is 0.25; the cap covers bodies longer than announced.
    return static_cast<float>(p < 1.0 ? p : 1.0);
}

uint64_t WebRequest::downloadedBytes() const {
    // Finish has moved the body here by now; after an abort the count is 0.
    if (isDone()) return m_data.size();
    return m_transfer ? m_transfer->received.load(std::memory_order_relaxed) : 0;
}

}  // namespace engine
