/*
 * Runs one request as a chain of attempts, one per host, and reports only the last. Start builds
 * the first platform request and Send starts its transfer, which fills an Attempt and queues a
 * finish item. On the main thread that item calls OnTaskFinish, which either sends to the next
 * candidate host or invokes the callback. The lambdas hold the task, so it outlives its owner's
 * reference until the finish has run.
 */
#include "http/HttpDataTask.h"

#include <stdexcept>

#include "engine/web/Transfer.h"
#include "http/HttpDownloadTask.h"
#include "http/HttpRequest.h"
#include "http/HttpUtil.h"

namespace Orv {

void HttpDataTask::Start(const std::shared_ptr<HttpRequest>& request) {
    if (!request) throw std::invalid_argument("HttpDataTask.Start: the request is null");
    if (m_inFlight) throw std::logic_error("HttpDataTask.Start: a request is already in flight");
    m_rawRequest = request;
    ErrorPtr error;
    auto platform = HttpUtil::GenHttpWebRequest(*request, error);
    auto url = std::make_shared<HttpURL>(*request->GetFinalURL());
    m_curURL = url;
    Send(std::move(platform), std::move(error));
}

void HttpDataTask::Send(std::optional<engine::web::AsyncRequest> request, ErrorPtr addressError) {
    m_inFlight = true;
    auto attempt = std::make_shared<Attempt>();  // each attempt starts with no text
    m_attempt = attempt;
    auto self = shared_from_this();
    if (!request) {
        attempt->error = std::move(addressError);
        // A request that could not be built ends through the same finish item as a transfer, so
        // OnTaskFinish alone decides about candidates and the callback.
        std::make_shared<HttpRunLoopParam>()->SendDataTaskFinishMsg(self);
        return;
    }
    // Captures the attempt, not the task, so pieces can only land in the buffer of the attempt
    // they belong to.
    request->onPiece = [attempt](const uint8_t* data, std::size_t n) {
        attempt->bytes.insert(attempt->bytes.end(), data, data + n);
    };
    m_webRequest = engine::web::StartAsync(std::move(*request), [self, attempt](engine::web::AsyncResult& result) {
        // An answer ending in ProtocolError counts as unanswered: its body is withheld and the
        // callback gets no data beside the error.
        attempt->answered = result.answered && result.kind != engine::web::ProtocolError;
        if (result.kind != engine::web::Success)
            attempt->error = HttpUtil::GenHttpError(result.kind, result.error, result.head.status);
        std::make_shared<HttpRunLoopParam>()->SendDataTaskFinishMsg(self);
    });
}

void HttpDataTask::Clean() {
    m_attempt.reset();
    m_webRequest.reset();
    m_inFlight = false;
}

void HttpDataTask::OnTaskFinish() {
    if (!m_inFlight || !m_rawRequest) return;
    HttpRequest& request = *m_rawRequest;
    // Advances after every attempt, even a successful one; the candidate is used only if the error
    // is a host error.
    request.MoveNextCandidateHost();
    auto candidate = request.CurCandidateURL();
    if (candidate && HttpUtil::IsHostError(m_attempt->error)) {
        Clean();
        ErrorPtr error;
        auto platform = HttpUtil::GenCandidateHttpWebRequest(request, error);
        m_curURL = std::make_shared<HttpURL>(*candidate);
        Send(std::move(platform), std::move(error));
        return;
    }
    // Clean drops m_attempt, so this copy keeps the bytes and the error for the callback.
    const std::shared_ptr<Attempt> attempt = m_attempt;
    // Cleaned before the callback, so that the callback may start this task again.
    Clean();
    if (!OnTaskFinishCallback) return;
    std::optional<std::string> data;
    if (attempt->answered) data = engine::web::DecodeUtf8Lenient(attempt->bytes.data(), attempt->bytes.size());
    OnTaskFinishCallback->Invoke(shared_from_this(), std::move(data), attempt->error);
}

}  // namespace Orv
