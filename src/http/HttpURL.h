#pragma once
// An http or https address split into scheme, host and port, whose host can be replaced.
#include <memory>
#include <optional>
#include <string>

namespace Orv {

class HttpURL : public std::enable_shared_from_this<HttpURL> {
public:
    std::optional<std::string> Url;
    std::optional<std::string> Host;
    std::optional<std::string> Port;
    std::optional<std::string> HostWithPort;
    bool IsIP = false;  // set by scripts only
    bool IsHttps = false;

    // Stores the address. One starting with "https://" or "http://" (any case) has its host and
    // port taken from the authority, which ends at the first '/', '?' or '#'; any other leaves
    // host, port and host-with-port empty.
    void Parse(const std::optional<std::string>& url);
    // "host" or "host:port": replaces the authority of the address (scheme, path and query stay)
    // and stores the new host, port and host-with-port. Null is ignored.
    void ReplaceHostWithPort(const std::optional<std::string>& hostWithPort);

    std::string ToString() const { return "Orv.HttpURL"; }

    // Where the authority of `url` lies: false when it has no http(s) scheme.
    static bool Authority(const std::string& url, std::size_t& begin, std::size_t& end, bool& https);
};

}  // namespace Orv
