// Any bytes as gzip data, directly, under an output limit, and as Base64 text behind
// UnzipBase64ToString: no crash, no endless loop; the limit holds; what inflates once inflates
// the same after a round trip; the script operation agrees with the direct one.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "files/Base64.h"
#include "update/GzipUtils.h"
#include "update/ZLibUtils.h"

using Orv::GzipUtils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    // Deflate expands little; a larger output comes from many members or long runs.
    constexpr std::size_t kLimit = 1 << 20;
    bool inflated = false;
    bool overLimit = false;
    GzipUtils::Bytes plain;
    try {
        plain = GzipUtils::Decompress(input, kLimit);
        inflated = true;
    } catch (const std::runtime_error& e) {
        overLimit = std::string(e.what()).find("inflates to more than") != std::string::npos;
    }
    if (inflated) {
        if (plain.size() > kLimit) std::abort();
        if (GzipUtils::Decompress(GzipUtils::Compress(plain)) != plain) std::abort();
    }

    bool unzipped = false;
    try {
        (void)Orv::ZLibUtils::UnzipBase64ToString(Orv::Base64Encode(input));
        unzipped = true;
    } catch (const std::runtime_error&) {
    }
    // The text step may refuse bytes behind a byte-order mark, never the reverse.
    if (unzipped && !inflated && !overLimit) std::abort();

    try {
        (void)Orv::ZLibUtils::UnzipBase64ToString(std::string(data, data + size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
