#pragma once
// The engine's HTTP layer over libcurl, shared by every transfer of the process:
// - blocking transfers for callers that own a worker (a HEAD for the declared length, a ranged
//   GET handing the body in pieces to a callback that can stop it);
// - asynchronous transfers, all run by one transfer thread on libcurl's multi interface, so
//   that waiting for a slow server holds no worker; connections are kept alive and shared.
// Failures are told by kind (the numbers below are the engine's failure kinds) and text.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::web {

// Kinds of a failed transfer.
enum FailureKind : int {
    Success = 0,
    NameResolutionFailure = 1,
    ConnectFailure = 2,
    ReceiveFailure = 3,
    SendFailure = 4,
    PipelineFailure = 5,
    RequestCanceled = 6,
    ProtocolError = 7,  // the server answered with an HTTP error status
    ConnectionClosed = 8,
    TrustFailure = 9,
    SecureChannelFailure = 10,
    ServerProtocolViolation = 11,
    KeepAliveFailure = 12,
    Pending = 13,
    Timeout = 14,
    ProxyNameResolutionFailure = 15,
    UnknownError = 16,
    MessageLengthLimitExceeded = 17,
};

// Limits of the HTTP layer. Process-wide; tests lower them. Read when a transfer starts.
struct TransferSettings {
    // Blocking transfers: time until the answer's headers have arrived, and the longest time
    // a body may go without a byte.
    long answerDeadlineMs = 100000;
    long readStallSeconds = 300;
    // Engine web requests: connect time-out, the longest time without a byte, the body cap.
    long connectTimeoutMs = 30000;
    long stallSeconds = 60;
    int64_t maxBodyBytes = int64_t{256} << 20;
    // Connections per host on the transfer thread.
    long maxHostConnections = 512;
    // Certificate authorities for https; empty: the system's store. Starts from ORV_CA_FILE.
    std::string caFile;
};
TransferSettings Settings();
void SetSettings(const TransferSettings& settings);

// Maps a transfer library code onto a failure kind.
int KindOf(int curlCode);

// The headers of the final answer (after redirects).
struct AnswerHead {
    long status = 0;
    std::string statusLine;     // "HTTP/1.1 206 Partial Content"
    int64_t contentLength = -1;  // -1 when not declared
    std::string contentRange;   // the header's value, "" when absent
    std::string etag;
    std::string lastModified;
};

// "404 Not Found" from the status line; the bare code when it has no reason.
std::string StatusText(const AnswerHead& head);

// ---- Blocking transfers (the caller's thread) -------------------------------------------------

struct BlockingResult {
    bool ok = false;
    bool stopped = false;  // a callback asked to stop
    int kind = Success;
    std::string error;  // the failure's text
    AnswerHead head;
};

// A HEAD of `url`: ok with the answer's headers; a status of 400 or more fails with its text.
BlockingResult Head(const std::string& url);

// A GET of bytes `from` to `to` (inclusive) of `url`, with If-Range when `ifRange` is set.
// `onAnswer` sees the final answer's headers before any byte and may refuse it (false: the
// transfer stops, nothing is read). `onPiece` receives the body in pieces of at most 8192
// bytes; false stops the transfer. A status of 400 or more fails with its text, no byte read.
BlockingResult RangedGet(const std::string& url, int64_t from, int64_t to, const std::string& ifRange,
                         const std::function<bool(const AnswerHead&)>& onAnswer,
                         const std::function<bool(const uint8_t*, std::size_t)>& onPiece);

// "bytes first-last/total"; false for anything else (a '*' total included).
bool ParseContentRange(const std::string& value, int64_t& first, int64_t& last, int64_t& total);

// ---- Asynchronous transfers (the transfer thread) ---------------------------------------------

struct AsyncRequest {
    std::string url;
    std::string method = "GET";
    std::string protocols = "http,https";  // what the address may name; redirects: http(s) only
    long timeoutMs = 0;         // the whole transfer; 0: none
    long connectTimeoutMs = 0;  // 0: the library's
    long stallSeconds = 0;      // no byte for this long fails; 0: no limit
    int64_t maxBodyBytes = -1;  // -1: no cap
    bool keepAlive = true;
    bool followRedirects = true;
    // A body, sent with its type and length (POST, PUT ...).
    bool hasBody = false;
    std::string contentType;
    std::vector<uint8_t> body;
    // A multipart form of name/value parts, in order (makes the request a POST).
    bool multipart = false;
    std::vector<std::pair<std::string, std::string>> formSections;
    // Transfer thread: the body in pieces of at most 8192 bytes; the body of an answer with an
    // error status only when keepErrorBody is set.
    std::function<void(const uint8_t*, std::size_t)> onPiece;
    bool keepErrorBody = true;
    // Transfer thread: the final answer's headers, once, before its body.
    std::function<void(const AnswerHead&)> onAnswer;
};

struct AsyncResult {
    int kind = Success;
    std::string error;
    AnswerHead head;
    bool answered = false;  // headers of an answer arrived
};

// A running asynchronous transfer; Cancel ends it with RequestCanceled.
class AsyncTransfer {
public:
    void Cancel();
    bool Cancelled() const { return m_cancel.load(std::memory_order_acquire); }

private:
    friend class TransferThread;
    std::atomic<bool> m_cancel{false};
};

// Queues `request` on the transfer thread; `onDone` runs there once, when it has ended. Nothing
// runs for transfers still open when the process ends.
std::shared_ptr<AsyncTransfer> StartAsync(AsyncRequest request, std::function<void(AsyncResult&)> onDone);

// Text of bytes as UTF-8; every malformed sequence becomes U+FFFD.
std::string DecodeUtf8Lenient(const uint8_t* data, std::size_t size);

}  // namespace engine::web
