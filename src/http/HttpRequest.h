#pragma once
// One HTTP data request as scripts describe it: address, query parameters in the order added,
// method, optional JSON body, time-out, and candidate hosts to fall back to when the host
// cannot be reached.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/HttpURL.h"

namespace Orv {

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    explicit HttpRequest(const std::optional<std::string>& url);

    // Ignored when either is null; a key already present is an error.
    void AddParam(const std::optional<std::string>& key, const std::optional<std::string>& value);
    void SetUrl(const std::optional<std::string>& url);
    std::shared_ptr<HttpURL> GetURL() const { return m_httpURL; }
    void SetPostMethod() { m_httpMethod = "POST"; }
    void SetGetMethod() { m_httpMethod = "GET"; }
    // The address as set with the parameters joined ("?" or "&" between), rebuilt when dirty.
    std::shared_ptr<HttpURL> GetFinalURL();
    std::shared_ptr<HttpURL> CurCandidateURL() const { return m_curCandiateURL; }
    // The next candidate host on the final address, or no candidate when none is left.
    void MoveNextCandidateHost();

    int32_t Timeout() const { return m_timeout; }
    void SetTimeout(int32_t seconds) { m_timeout = seconds; }
    const std::optional<std::string>& HttpMethod() const { return m_httpMethod; }
    void SetHttpMethod(const std::optional<std::string>& m) { m_httpMethod = m; }
    const std::optional<std::string>& HttpBody() const { return m_httpBody; }
    void SetHttpBody(const std::optional<std::string>& b) { m_httpBody = b; }
    const std::optional<std::string>& CandidateHosts() const { return m_candidateHosts; }
    // A text also splits at each '#' (empty entries kept); null keeps the earlier split.
    void SetCandidateHosts(const std::optional<std::string>& hosts);

    std::string ToString() const { return "Orv.HttpRequest"; }

private:
    std::optional<std::string> m_url;  // the address as set
    std::shared_ptr<HttpURL> m_httpURL = std::make_shared<HttpURL>();
    int32_t m_timeout = 20;
    std::optional<std::string> m_httpMethod = std::string("GET");
    std::optional<std::string> m_httpBody;
    std::vector<std::pair<std::string, std::string>> m_mapParams;
    bool m_isDirty = true;
    std::optional<std::string> m_candidateHosts;
    std::optional<std::vector<std::string>> m_candidateHostArray;
    int32_t m_nextCandidateHostIndex = 0;
    std::shared_ptr<HttpURL> m_curCandiateURL;
};

}  // namespace Orv
