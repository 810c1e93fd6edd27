// Any bytes as zlib-format data, through the byte form and the stream form: no crash, no
// endless loop; both agree; what inflates survives a round trip.
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "update/GzipUtils.h"

using Orv::GzipUtils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    bool inflated = false;
    GzipUtils::Bytes plain;
    try {
        plain = GzipUtils::deCompressBytes(input);
        inflated = true;
    } catch (const std::runtime_error&) {
    }
    std::istringstream source(std::string(data, data + size));
    bool streamed = false;
    try {
        auto out = GzipUtils::decompressStream(source);
        streamed = true;
        if (inflated && out->str() != std::string(plain.begin(), plain.end())) std::abort();
    } catch (const std::runtime_error&) {
    }
    if (inflated != streamed) std::abort();
    if (inflated && GzipUtils::deCompressBytes(GzipUtils::compressBytes(plain)) != plain) std::abort();
    return 0;
}
