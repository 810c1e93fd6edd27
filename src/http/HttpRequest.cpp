/*
 * Builds the address a data request is sent to and steps through fallback hosts on it. AddParam
 * and SetUrl mark the address dirty, and GetFinalURL then parses the joined text into the one
 * shared HttpURL, so a pointer obtained earlier sees the new address too. MoveNextCandidateHost
 * puts one host of the list from SetCandidateHosts into a separate copy of that final address at
 * each call.
 */
#include "http/HttpRequest.h"

#include <stdexcept>

namespace Orv {

HttpRequest::HttpRequest(const std::optional<std::string>& url) : m_url(url) { m_httpURL->Parse(url); }

void HttpRequest::AddParam(const std::optional<std::string>& key, const std::optional<std::string>& value) {
    if (!key || !value) return;
    for (const auto& [k, v] : m_mapParams)
        if (k == *key) throw std::invalid_argument("HttpRequest.AddParam: the key \"" + *key + "\" is already added");
    m_mapParams.emplace_back(*key, *value);
    m_isDirty = true;
}

void HttpRequest::SetUrl(const std::optional<std::string>& url) {
    m_url = url;
    m_httpURL->Parse(url);
    m_isDirty = true;
}

std::shared_ptr<HttpURL> HttpRequest::GetFinalURL() {
    if (!m_isDirty) return m_httpURL;
    std::string params;
    for (const auto& [k, v] : m_mapParams) {
        if (!params.empty()) params += '&';
        params += k + "=" + v;  // as given: callers encode their own values
    }
    // Starts from the address as set, not from the last joined one, so a second rebuild does not
    // add the parameters twice.
    std::optional<std::string> url = m_url;
    if (url && !params.empty()) {
        if (url->find('?') == std::string::npos) *url += "?" + params;
        else if (url->back() == '?' || url->back() == '&') *url += params;
        else *url += "&" + params;
    }
    m_httpURL->Parse(url);
    m_isDirty = false;
    return m_httpURL;
}

void HttpRequest::SetCandidateHosts(const std::optional<std::string>& hosts) {
    m_candidateHosts = hosts;
    if (!hosts) return;
    std::vector<std::string> entries;
    std::size_t start = 0;
    // "a##b" gives "a", "" and "b"; an empty text gives one empty entry.
    for (;;) {
        const std::size_t hash = hosts->find('#', start);
        entries.push_back(hosts->substr(start, hash == std::string::npos ? std::string::npos : hash - start));
        if (hash == std::string::npos) break;
        start = hash + 1;
    }
    m_candidateHostArray = std::move(entries);
}

void HttpRequest::MoveNextCandidateHost() {
    if (!m_candidateHostArray || m_nextCandidateHostIndex < 0 ||
        m_nextCandidateHostIndex >= static_cast<int32_t>(m_candidateHostArray->size())) {
        m_curCandiateURL = nullptr;
        return;
    }
    const std::string entry = (*m_candidateHostArray)[static_cast<std::size_t>(m_nextCandidateHostIndex)];
    ++m_nextCandidateHostIndex;
    // The copy keeps host changes out of m_httpURL. It is reused for the following hosts, so
    // parameters added in between do not reach it.
    if (!m_curCandiateURL) {
        auto candidate = std::make_shared<HttpURL>();
        candidate->Parse(GetFinalURL()->Url);
        m_curCandiateURL = candidate;
    }
    if (!m_curCandiateURL->HostWithPort || m_curCandiateURL->HostWithPort->empty()) {
        m_curCandiateURL = nullptr;  // no host part to replace
        return;
    }
    m_curCandiateURL->ReplaceHostWithPort(entry);
}

}  // namespace Orv
