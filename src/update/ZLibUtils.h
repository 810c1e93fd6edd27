#pragma once
// Base64 text that holds gzip data, back to the text it carries: for scripts. No state.
#include <string>

namespace Orv {

class ZLibUtils {
public:
    ZLibUtils() = default;

    // Base64 (RFC 4648) -> gzip (every member) -> text. A byte-order mark at the start selects
    // UTF-8, UTF-16 or UTF-32 and is dropped; without one the bytes are UTF-8 and pass as they
    // are. Text that is not Base64, bad gzip data and bytes invalid in a marked encoding raise
    // std::runtime_error.
    static std::string UnzipBase64ToString(const std::string& base64);
};

}  // namespace Orv
