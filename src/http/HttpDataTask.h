#pragma once
// Sends one HttpRequest and hands the answer's body as text, or the failure, to the callback on
// the main thread. A failure to reach the host moves on to the request's next candidate host;
// the callback runs once per Start, with the last attempt's outcome. One request at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace engine::web {
class AsyncTransfer;
struct AsyncRequest;
}  // namespace engine::web

namespace Orv {

class HttpRequest;
class HttpURL;

class HttpDataTask : public std::enable_shared_from_this<HttpDataTask> {
public:
    ORV_CALLBACK_TYPE(OnDataTaskFinish, "Orv.HttpDataTask.OnDataTaskFinish",
                      void(std::shared_ptr<HttpDataTask> task, std::optional<std::string> data, ErrorPtr error));

    // May be null (no callback).
    std::shared_ptr<OnDataTaskFinish> OnTaskFinishCallback;

    // Main thread. Starting while an attempt is in flight is an error.
    void Start(const std::shared_ptr<HttpRequest>& request);
    // Main thread, run by the finish item: the next candidate, or the callback.
    void OnTaskFinish();

    std::string ToString() const { return "Orv.HttpDataTask"; }

    // What one attempt's transfer fills in (transfer thread until the finish is queued).
    struct Attempt {
        std::vector<uint8_t> bytes;
        bool answered = false;
        ErrorPtr error;
    };

private:
    void Send(std::optional<engine::web::AsyncRequest> request, ErrorPtr addressError);
    void Clean();

    std::shared_ptr<HttpRequest> m_rawRequest;
    std::shared_ptr<HttpURL> m_curURL;
    std::shared_ptr<Attempt> m_attempt;
    std::shared_ptr<engine::web::AsyncTransfer> m_webRequest;
    bool m_inFlight = false;
};

}  // namespace Orv
