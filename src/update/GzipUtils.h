#pragma once
// Whole-buffer gzip (RFC 1952) and zlib-format (RFC 1950) compression over zlib. Nothing is
// kept between calls, so every operation may run on any thread.
//
// Failures throw std::runtime_error with a text that names the operation and what was wrong
// (bad header, bad deflate data, CRC or length mismatch, data cut short, trailing bytes, an
// output over the limit); nothing is returned then.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <span>
#include <sstream>
#include <vector>

namespace Orv {

class GzipUtils {
public:
    using Bytes = std::vector<uint8_t>;
    using BytesPtr = std::shared_ptr<const Bytes>;

    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

    // Everything the gzip data inflates to. Several members one after another give all their
    // bytes in order; bytes after the last member that start no member are an error.
    static Bytes Decompress(std::span<const uint8_t> input);
    // The same, failing as for bad data as soon as the output would pass `maxOutput` bytes.
    static Bytes Decompress(std::span<const uint8_t> input, std::size_t maxOutput);
    // No input at all (null) is an error (std::invalid_argument).
    static Bytes Decompress(const BytesPtr& input);

    // One gzip member at zlib's default level.
    static Bytes Compress(std::span<const uint8_t> input);

    // The zlib format, through the stream forms below.
    static Bytes deCompressBytes(std::span<const uint8_t> input);
    static Bytes compressBytes(std::span<const uint8_t> input);

    // Reads `source` to its end; a new in-memory stream, positioned at its start, holds the
    // zlib-format data.
    static std::unique_ptr<std::stringstream> compressStream(std::istream& source);
    // The inflating twin: a new in-memory stream holding what the zlib-format data in
    // `source` inflates to.
    static std::unique_ptr<std::stringstream> decompressStream(std::istream& source);

    // Copies in chunks of up to 2000 bytes until a read gives nothing, then flushes `output`.
    // A write failure throws.
    static void CopyStream(std::istream& input, std::ostream& output);
};

}  // namespace Orv
