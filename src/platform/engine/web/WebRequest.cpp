#include "WebRequest.h"

#include <utility>

#include "../MainThreadContext.h"
#include "../Time.h"
#include "Transfer.h"

namespace engine {

// Shared by the request (main thread) and the transfer thread. The atomics are touched by
// both; the rest is written by the transfer thread only and read on the main thread after the
// hand-over.
struct WebRequest::Transfer {
    int sentFrame = 0;
    std::atomic<uint64_t> received{0};
    std::atomic<int64_t> expected{-1};
    std::shared_ptr<web::AsyncTransfer> handle;

    std::vector<uint8_t> body;
    std::string error;
    long responseCode = 0;
    bool networkError = false;
    bool httpError = false;
};

namespace {

constexpr const char* kAbortedText = "Request aborted";

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) { return std::make_shared<WebRequest>(std::move(url)); }

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<MultipartFormSection> form) {
    auto r = std::make_shared<WebRequest>(std::move(url));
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
    auto self = shared_from_this();
    if (m_sent || isDone()) return self;
    m_sent = true;
    const web::TransferSettings settings = web::Settings();
    m_transfer = std::make_shared<Transfer>();
    m_transfer->sentFrame = Time::frameCount();

    web::AsyncRequest request;
    request.url = m_url;
    request.method = m_method;
    request.protocols = "http,https,file";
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
    request.onPiece = [t, hold = m_transfer](const uint8_t* data, std::size_t n) {
        t->body.insert(t->body.end(), data, data + n);
        t->received.store(t->body.size(), std::memory_order_relaxed);
    };
    request.onAnswer = [t, hold = m_transfer](const web::AnswerHead& head) {
        if (head.contentLength > 0) t->expected.store(head.contentLength, std::memory_order_relaxed);
    };
    std::weak_ptr<WebRequest> weak = self;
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
    if (m_transfer && m_transfer->handle) m_transfer->handle->Cancel();
    m_error = kAbortedText;
    m_networkError = true;
    m_data.clear();
    Complete();
}

std::string WebRequest::text() const { return web::DecodeUtf8Lenient(m_data.data(), m_data.size()); }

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
