#pragma once
// Builds the HTTP layer's request for a data request's address, and turns the layer's
// failures into Error records.
#include <memory>
#include <optional>
#include <string>

#include "app/Error.h"
#include "engine/web/Transfer.h"

namespace Orv {

class HttpRequest;
class HttpURL;

struct HttpUtil {
    // The platform request for the request's final address, or none with the address Error.
    static std::optional<engine::web::AsyncRequest> GenHttpWebRequest(HttpRequest& request, ErrorPtr& error);
    // The same for the request's current candidate address.
    static std::optional<engine::web::AsyncRequest> GenCandidateHttpWebRequest(HttpRequest& request, ErrorPtr& error);
    // Method, time-out, keep-alive and body of `request` for `url`; http and https only.
    static std::optional<engine::web::AsyncRequest> GenWithHttpURL(HttpRequest& request, const HttpURL* url,
                                                                   ErrorPtr& error);
    // The Error of a failure of kind `kind` (the status for an HTTP error status).
    static ErrorPtr GenHttpError(int kind, const std::string& text, long status);
    static bool IsHostError(const ErrorPtr& error);
};

}  // namespace Orv
