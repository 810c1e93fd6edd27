/*
 * Turns a data request into the platform request that is sent, and a transfer failure into an
 * Error. The final and the candidate address share GenWithHttpURL, which checks the address before
 * filling in any request field, so a caller gets either a request or an Error. GenHttpError maps
 * the failure kind to an app code, and IsHostError reads both the code and the native kind to tell
 * failures that concern the host.
 */
#include "http/HttpUtil.h"

#include "engine/web/Uri.h"
#include "http/HttpRequest.h"

namespace Orv {

namespace {

ErrorPtr AddressError(int32_t code, const std::string& text) {
    return std::make_shared<Error>(ErrorDomain::Http, code, text);
}

}  // namespace

std::optional<engine::web::AsyncRequest> HttpUtil::GenHttpWebRequest(HttpRequest& request, ErrorPtr& error) {
    auto url = request.GetFinalURL();
    return GenWithHttpURL(request, url.get(), error);
}

std::optional<engine::web::AsyncRequest> HttpUtil::GenCandidateHttpWebRequest(HttpRequest& request, ErrorPtr& error) {
    auto url = request.CurCandidateURL();
    return GenWithHttpURL(request, url.get(), error);
}

std::optional<engine::web::AsyncRequest> HttpUtil::GenWithHttpURL(HttpRequest& request, const HttpURL* url,
                                                                  ErrorPtr& error) {
    // Cleared first, so an Error left from an earlier attempt is not taken for this one's.
    error.reset();
    if (!url || !url->Url) {
        error = AddressError(ErrorCode::HttpBadUrl, "the address is null");
        return std::nullopt;
    }
    std::string normalised, why;
    if (!engine::Uri::TryParseAbsolute(*url->Url, normalised, why)) {
        error = AddressError(ErrorCode::HttpBadUrl, "invalid address " + *url->Url + ": " + why);
        return std::nullopt;
    }
    // The test is on the normalised text because that is what goes into the request; the message
    // quotes the address as given.
    if (normalised.rfind("http://", 0) != 0 && normalised.rfind("https://", 0) != 0) {
        error = AddressError(ErrorCode::HttpUnsupportURL, "the address scheme is not supported: " + *url->Url);
        return std::nullopt;
    }
    engine::web::AsyncRequest r;
    r.url = normalised;
    r.protocols = "http,https";
    // Seconds to milliseconds: 20 becomes 20000, while zero or a negative value becomes 0. The
    // cast comes before the multiplication so that it is done in long.
    r.timeoutMs = request.Timeout() > 0 ? static_cast<long>(request.Timeout()) * 1000 : 0;
    r.keepAlive = true;
    r.keepErrorBody = false;  // an error status has no answer to read
    // A body forces POST whatever method was set, and an empty but non-null body counts as one.
    if (request.HttpBody()) {
        r.method = "POST";
        r.hasBody = true;
        r.contentType = "application/json;charset=UTF-8";
        r.body.assign(request.HttpBody()->begin(), request.HttpBody()->end());
    } else {
        r.method = request.HttpMethod().value_or("GET");
        if (r.method == "POST") r.hasBody = true;  // an empty body, with its length
    }
    return r;
}

ErrorPtr HttpUtil::GenHttpError(int kind, const std::string& text, long status) {
    using namespace engine::web;
    int32_t code = ErrorCode::HttpOtherError;
    // Only ProtocolError uses the status, so a 404 answer gives the code 404; several connection
    // failures share one code.
    switch (kind) {
    case NameResolutionFailure:
    case ProxyNameResolutionFailure: code = ErrorCode::HttpDNSLookupFailed; break;
    case ConnectFailure:
    case ReceiveFailure:
    case SendFailure:
    case PipelineFailure:
    case ConnectionClosed: code = ErrorCode::HttpNetworkConnectionLost; break;
    case ProtocolError: code = static_cast<int32_t>(status); break;
    case TrustFailure: code = ErrorCode::HttpServerCertificateUntrusted; break;
    case SecureChannelFailure: code = ErrorCode::HttpSecureConnectionFailed; break;
    case ServerProtocolViolation: code = ErrorCode::HttpCannotParseResponse; break;
    case Timeout: code = ErrorCode::HttpTimeout; break;
    case UnknownError: code = 0; break;
    default: code = ErrorCode::HttpOtherError; break;
    }
    auto e = std::make_shared<Error>(0, code, text, kind);
    return e;
}

bool HttpUtil::IsHostError(const ErrorPtr& error) {
    if (!error) return false;
    const int32_t c = error->Code();
    const int32_t k = error->NativeCode();
    // A SendFailure carries HttpNetworkConnectionLost, a code it shares with four other kinds, so
    // only the native kind can single it out.
    return c == ErrorCode::HttpCannotFindHost || c == ErrorCode::HttpDNSLookupFailed ||
           c == ErrorCode::HttpCannotConnectToHost || k == engine::web::SendFailure || k == engine::web::Timeout;
}

}  // namespace Orv
