/*
 * Splits an address into scheme, host and port, and swaps the host in place. Parse and
 * ReplaceHostWithPort both find the authority through Authority and cut it with SplitHostPort, so
 * they agree on where a host ends. The fields are plain copies of parts of Url and stay in step
 * with it only through these two methods.
 */
#include "http/HttpURL.h"

#include <strings.h>

namespace Orv {

namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix, std::size_t n) {
    return s.size() >= n && ::strncasecmp(s.c_str(), prefix, n) == 0;
}

// "host" and "port" of "host:port"; a bracketed IPv6 host keeps its colons.
void SplitHostPort(const std::string& hostWithPort, std::string& host, std::string& port) {
    std::size_t colon = std::string::npos;
    // "[::1]:8080" gives host "[::1]" and port "8080"; searching for the first colon would cut
    // inside the brackets.
    if (!hostWithPort.empty() && hostWithPort.front() == '[') {
        const std::size_t close = hostWithPort.find(']');
        if (close != std::string::npos && close + 1 < hostWithPort.size() && hostWithPort[close + 1] == ':')
            colon = close + 1;
    } else {
        colon = hostWithPort.find(':');
    }
    host = colon == std::string::npos ? hostWithPort : hostWithPort.substr(0, colon);
    port = colon == std::string::npos ? "" : hostWithPort.substr(colon + 1);
}

}  // namespace

bool HttpURL::Authority(const std::string& url, std::size_t& begin, std::size_t& end, bool& https) {
    if (StartsWithNoCase(url, "https://", 8)) {
        begin = 8;
        https = true;
    } else if (StartsWithNoCase(url, "http://", 7)) {
        begin = 7;
        https = false;
    } else {
        return false;
    }
    end = url.find_first_of("/?#", begin);
    if (end == std::string::npos) end = url.size();
    return true;
}

void HttpURL::Parse(const std::optional<std::string>& url) {
    Url = url;
    std::size_t begin = 0, end = 0;
    bool https = false;
    if (!url || !Authority(*url, begin, end, https)) {
        IsHttps = false;
        // Empty texts, not null, even when the address itself is null.
        Host = Port = HostWithPort = std::string();
        return;
    }
    IsHttps = https;
    HostWithPort = url->substr(begin, end - begin);
    std::string host, port;
    SplitHostPort(*HostWithPort, host, port);
    Host = host;
    Port = port;
}

void HttpURL::ReplaceHostWithPort(const std::optional<std::string>& hostWithPort) {
    if (!hostWithPort) return;
    std::string host, port;
    SplitHostPort(*hostWithPort, host, port);
    // Without a port the colon goes too, so "b.com:" is stored as "b.com".
    const std::string replaced = port.empty() ? host : host + ":" + port;
    std::size_t begin = 0, end = 0;
    bool https = false;
    if (Url && Authority(*Url, begin, end, https)) Url = Url->substr(0, begin) + replaced + Url->substr(end);
    Host = host;
    Port = port;
    HostWithPort = replaced;
}

}  // namespace Orv
