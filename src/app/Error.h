/*
 * Describes a failure by a domain, a code, a native code and an optional text, shared between
 * holders through ErrorPtr. The domain and code constants are plain integers, so the compiler does
 * not notice when one is passed in place of the other.
 */
#pragma once
// The failure record handed to callbacks (null means success), and the named codes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Orv {

class Error {
public:
    // Gives zeros and no description. Such an object is still an error to callbacks, because
    // success is the null pointer and not a zero code.
    Error() = default;
    Error(int32_t domain, int32_t code, std::optional<std::string> description, int32_t nativeCode = 0)
        : m_domain(domain), m_code(code), m_nativeCode(nativeCode), m_description(std::move(description)) {}

    int32_t Domain() const { return m_domain; }
    void SetDomain(int32_t v) { m_domain = v; }
    int32_t Code() const { return m_code; }
    void SetCode(int32_t v) { m_code = v; }
    int32_t NativeCode() const { return m_nativeCode; }
    void SetNativeCode(int32_t v) { m_nativeCode = v; }
    // No description at all (nil for scripts) is told apart from an empty one.
    const std::optional<std::string>& Description() const { return m_description; }
    void SetDescription(std::optional<std::string> v) { m_description = std::move(v); }


private:
    int32_t m_domain = 0;
    int32_t m_code = 0;
    int32_t m_nativeCode = 0;
    std::optional<std::string> m_description;
};

using ErrorPtr = std::shared_ptr<Error>;

// Domains are spaced 1000 apart, and the codes named below keep to the thousand of their domain:
// HttpTimeout is -1001 under Http, -1000.
struct ErrorDomain {
    static constexpr int32_t Http = -1000;
    static constexpr int32_t Unzip = -2000;
    static constexpr int32_t Update = -3000;
    static constexpr int32_t RPC = -4000;
    static constexpr int32_t SDK = -5000;
    static constexpr int32_t Download = -6000;
};

// The first code of a group can equal its domain's number: HttpBadUrl and ErrorDomain::Http are
// both -1000. Compare a code with Code() and a domain with Domain(), as the number alone does not
// tell which is meant.
struct ErrorCode {
    static constexpr int32_t HttpBadUrl = -1000;
    static constexpr int32_t HttpTimeout = -1001;
    static constexpr int32_t HttpUnsupportURL = -1002;
    static constexpr int32_t HttpCannotFindHost = -1003;
    static constexpr int32_t HttpCannotConnectToHost = -1004;
    static constexpr int32_t HttpNetworkConnectionLost = -1005;
    static constexpr int32_t HttpDNSLookupFailed = -1006;
    static constexpr int32_t HttpCannotParseResponse = -1017;
    static constexpr int32_t HttpSecureConnectionFailed = -1200;
    static constexpr int32_t HttpServerCertificateUntrusted = -1202;
    static constexpr int32_t HttpOtherError = -1999;
    static constexpr int32_t SDKAccountLoignFailed = -5000;
    static constexpr int32_t SDKAccountBindingFailed = -5001;
    static constexpr int32_t SDKRewardedAdFailedToLoad = -5003;
    static constexpr int32_t SDKRewardedAdFailedToShow = -5004;
};

}  // namespace Orv
