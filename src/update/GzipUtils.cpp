/*
 * Compresses and expands byte buffers and streams with zlib, along two paths with different
 * formats. Decompress and Compress work on whole buffers in gzip format through Inflate and
 * Deflate. The stream methods and compressBytes/deCompressBytes use the zlib format and push their
 * data through a ZlibSinkBuf by way of CopyStream. Output of one path is therefore not valid input
 * for the other. Failures surface as exceptions whose text starts with the name of the public
 * method.
 */
#include "GzipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace Orv {

namespace {

// Adding 16 to the window bits makes zlib use the gzip header and trailer; with MAX_WBITS at 15
// this is 31. The plain value selects the zlib wrapper.
constexpr int kGzipWindow = 16 + MAX_WBITS;
constexpr int kZlibWindow = MAX_WBITS;
// zlib counts in uInt; larger buffers go through in pieces of this size.
constexpr std::size_t kMaxPiece = std::size_t(1) << 30;
constexpr std::size_t kMinOutput = 64 * 1024;
// Deflate cannot expand data by more than about 1032:1, so a size hint beyond that is a lie.
constexpr std::size_t kMaxRatio = 1032;

[[noreturn]] void Fail(const char* op, const std::string& what) { throw std::runtime_error(std::string(op) + ": " + what); }

// zlib does not set a message for every error, so the general text for the code stands in.
std::string Reason(const z_stream& z, int rc) { return z.msg ? z.msg : zError(rc); }

// The result fits uInt; callers loop until the rest has gone through.
uInt Piece(std::size_t n) { return static_cast<uInt>(std::min(n, kMaxPiece)); }

struct InflateStream {
    z_stream z{};
    explicit InflateStream(int windowBits, const char* op) {
        if (inflateInit2(&z, windowBits) != Z_OK) Fail(op, "zlib could not start an inflate stream");
    }
    ~InflateStream() { inflateEnd(&z); }
    // Not copyable: two copies would share zlib's internal state, and both would end it.
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

struct DeflateStream {
    z_stream z{};
    explicit DeflateStream(int windowBits, const char* op) {
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            Fail(op, "zlib could not start a deflate stream");
    }
    ~DeflateStream() { deflateEnd(&z); }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
};

// The uncompressed size that a gzip trailer records (modulo 2^32), as a first guess of the
// output size when it is plausible for the input's length.
std::size_t GzipSizeHint(std::span<const uint8_t> in) {
    if (in.size() < 18) return 0;
    const uint8_t* t = in.data() + in.size() - 4;
    const std::size_t isize = std::size_t(t[0]) | std::size_t(t[1]) << 8 | std::size_t(t[2]) << 16 | std::size_t(t[3]) << 24;
    // For 1000 bytes of input, a recorded size of 1000000 gives 968 and is accepted, while 2000000
    // gives 1937 and is dropped. With several members the trailer speaks only for the last one,
    // which is fine for a first guess, as Inflate grows its buffer when needed.
    return isize / kMaxRatio <= in.size() ? isize : 0;
}

// Inflates all of `in`. The gzip form takes one member after another; the zlib form takes
// exactly one stream. The output may hold at most `maxOutput` bytes.
GzipUtils::Bytes Inflate(std::span<const uint8_t> in, bool gzip, std::size_t maxOutput, const char* op) {
    const char* format = gzip ? "gzip" : "zlib";
    if (in.empty()) Fail(op, std::string("the input is empty, not ") + format + " data");
    InflateStream s(gzip ? kGzipWindow : kZlibWindow, op);
    z_stream& z = s.z;

    // One byte over the limit is room enough to notice that the limit is passed.
    const std::size_t cap = maxOutput == GzipUtils::kNoLimit ? GzipUtils::kNoLimit : maxOutput + 1;
    const std::size_t guess = std::max({kMinOutput, in.size() * 4, gzip ? GzipSizeHint(in) + 1 : 0});
    // The limit wins over the guess: with maxOutput 100 the buffer holds 101 bytes, and filling
    // the last one triggers the failure below.
    GzipUtils::Bytes out(std::min(cap, guess));
    std::size_t produced = 0;
    std::size_t consumed = 0;
    int members = 0;
    for (;;) {
        // Doubles up to the cap. A buffer already at a limited cap never gets here, because the
        // check after inflate has thrown by then, so the resize does add room.
        if (produced == out.size()) out.resize(std::min(cap, std::max(out.size() * 2, kMinOutput)));
        // All four stream fields are set afresh each round, since a resize may move the buffer and
        // Piece may have passed on only part of the input or the room.
        z.next_in = const_cast<Bytef*>(in.data() + consumed);
        z.avail_in = Piece(in.size() - consumed);
        z.next_out = out.data() + produced;
        z.avail_out = Piece(out.size() - produced);
        const int rc = inflate(&z, Z_NO_FLUSH);
        consumed = static_cast<std::size_t>(z.next_in - in.data());
        produced = static_cast<std::size_t>(z.next_out - out.data());
        if (produced > maxOutput) Fail(op, "the data inflates to more than " + std::to_string(maxOutput) + " bytes");
        if (rc == Z_STREAM_END) {
            ++members;
            if (consumed == in.size()) break;
            // Data after the end is taken as another member only in gzip form.
            if (!gzip) Fail(op, std::to_string(in.size() - consumed) + " bytes follow the end of the zlib stream");
            // The next member; bytes that start none fail at its header.
            if (inflateReset(&z) != Z_OK) Fail(op, "zlib could not restart the inflate stream");
            continue;
        }
        if (rc == Z_OK) continue;
        // No progress with a full buffer only means that room is missing; the next round adds it.
        // With room left, the same code means that the input has run out before the stream's end.
        if (rc == Z_BUF_ERROR && produced == out.size()) continue;
        if (rc == Z_BUF_ERROR) Fail(op, std::string("the ") + format + " data is cut short");
        if (rc == Z_NEED_DICT) Fail(op, "the zlib stream needs a preset dictionary");
        std::string what = std::string("invalid ") + format + " data (" + Reason(z, rc) + ")";
        if (members > 0) what += " after member " + std::to_string(members);
        Fail(op, what);
    }
    out.resize(produced);
    // Gives memory back only when the spare room exceeds a quarter of the data: 1000 bytes in a
    // 65536-byte buffer are shrunk, 60000 bytes are not.
    if (out.capacity() - produced > produced / 4) out.shrink_to_fit();
    return out;
}

// Makes a single stream of all the input. Empty input is valid and gives a complete stream with no
// content.
GzipUtils::Bytes Deflate(std::span<const uint8_t> in, int windowBits, const char* op) {
    DeflateStream s(windowBits, op);
    z_stream& z = s.z;
    // The bound is normally enough for the whole result; the doubling in the loop covers the case
    // where it is not.
    GzipUtils::Bytes out(deflateBound(&z, static_cast<uLong>(in.size())));
    std::size_t produced = 0;
    std::size_t consumed = 0;
    for (;;) {
        if (produced == out.size()) out.resize(out.size() * 2);
        z.next_in = const_cast<Bytef*>(in.data() + consumed);
        z.avail_in = Piece(in.size() - consumed);
        z.next_out = out.data() + produced;
        z.avail_out = Piece(out.size() - produced);
        // Z_FINISH may be given only once the rest fits in one piece: 2.5 GiB goes in as 1, 1 and
        // 0.5 GiB, with the last piece finishing. The rest never grows, so no other flush mode
        // follows Z_FINISH, as zlib requires.
        const bool last = in.size() - consumed <= kMaxPiece;
        const int rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        consumed = static_cast<std::size_t>(z.next_in - in.data());
        produced = static_cast<std::size_t>(z.next_out - out.data());
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) Fail(op, "deflate failed (" + Reason(z, rc) + ")");
    }
    out.resize(produced);
    return out;
}

// A write-only stream buffer that pipes what is written through a zlib stream into a text.
// Finish ends the stream; bad data throws from the write that brings it.
class ZlibSinkBuf : public std::streambuf {
public:
    ZlibSinkBuf(bool deflating, const char* op) : m_deflating(deflating), m_op(op) {
        const int rc = deflating ? deflateInit2(&m_z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kZlibWindow, 8, Z_DEFAULT_STRATEGY)
                                 : inflateInit2(&m_z, kZlibWindow);
        if (rc != Z_OK) Fail(op, "zlib could not start a stream");
    }
    ~ZlibSinkBuf() override { m_deflating ? deflateEnd(&m_z) : inflateEnd(&m_z); }

    // Call once, after the last write, as it moves the collected text out. When inflating, it
    // throws if the stream's end has not been seen, which includes the case of no input at all.
    std::string Finish() {
        Run(nullptr, 0, true);
        return std::move(m_sink);
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        Run(reinterpret_cast<const Bytef*>(s), static_cast<std::size_t>(n), false);
        return n;
    }
    int_type overflow(int_type c) override {
        // An eof argument carries no character to write, so success is reported without touching
        // the stream.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }

private:
    // Feeds one write to zlib and collects output chunk by chunk until zlib needs more input or
    // the stream ends. With `finish` set, running dry is an error instead of a reason to wait.
    void Run(const Bytef* data, std::size_t size, bool finish) {
        Bytef chunk[16384];
        m_z.next_in = const_cast<Bytef*>(data);
        m_z.avail_in = static_cast<uInt>(size);
        for (;;) {
            m_z.next_out = chunk;
            m_z.avail_out = sizeof chunk;
            int rc;
            if (m_deflating) {
                rc = deflate(&m_z, finish ? Z_FINISH : Z_NO_FLUSH);
            } else {
                // Once the stream has ended, inflate is not called again; an empty call such as
                // the one from Finish passes, further bytes do not.
                if (m_ended && m_z.avail_in > 0) Fail(m_op, "bytes follow the end of the zlib stream");
                rc = m_ended ? Z_STREAM_END : inflate(&m_z, Z_NO_FLUSH);
            }
            m_sink.append(reinterpret_cast<const char*>(chunk), sizeof chunk - m_z.avail_out);
            if (rc == Z_STREAM_END) {
                m_ended = true;
                if (m_z.avail_in > 0) Fail(m_op, "bytes follow the end of the zlib stream");
                return;
            }
            // Z_OK with a full chunk is not a stall, as zlib may hold more output; the loop then
            // goes round with the chunk emptied.
            const bool stalled = rc == Z_BUF_ERROR || (rc == Z_OK && m_z.avail_out > 0 && m_z.avail_in == 0);
            if (stalled && !finish) return;
            if (rc == Z_BUF_ERROR) Fail(m_op, m_deflating ? "deflate could not finish" : "the zlib data is cut short");
            if (rc == Z_NEED_DICT) Fail(m_op, "the zlib stream needs a preset dictionary");
            if (rc != Z_OK) Fail(m_op, std::string(m_deflating ? "deflate failed (" : "invalid zlib data (") + Reason(m_z, rc) + ")");
        }
    }

    z_stream m_z{};
    bool m_deflating;
    // Set once zlib reports the end of the stream, and kept across writes.
    bool m_ended = false;
    // Not owned; it must outlive the buffer, as the string literals passed in this code do.
    const char* m_op;
    std::string m_sink;
};

// A read-only stream over bytes held elsewhere.
class MemorySourceBuf : public std::streambuf {
public:
    // The bytes must outlive this buffer. The cast only satisfies setg, which takes a non-const
    // pointer; just a read area is set up, and its end reads as end of file.
    explicit MemorySourceBuf(std::span<const uint8_t> bytes) {
        char* p = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(p, p, p + bytes.size());
    }
};

std::unique_ptr<std::stringstream> PipeThrough(std::istream& source, bool deflating, const char* op) {
    ZlibSinkBuf buf(deflating, op);
    std::ostream sink(&buf);
    // The buffer's own error (bad data) leaves the write as it was thrown.
    sink.exceptions(std::ios::badbit);
    // The flush at the end of CopyStream does not end the zlib stream; Finish does, so it has to
    // come after the copy.
    GzipUtils::CopyStream(source, sink);
    return std::make_unique<std::stringstream>(buf.Finish(), std::ios::in | std::ios::out);
}

GzipUtils::Bytes ThroughStream(std::span<const uint8_t> input, bool deflating, const char* op) {
    MemorySourceBuf buf(input);
    std::istream source(&buf);
    auto result = PipeThrough(source, deflating, op);
    const std::string& s = result->str();
    return GzipUtils::Bytes(s.begin(), s.end());
}

}  // namespace

GzipUtils::Bytes GzipUtils::Decompress(std::span<const uint8_t> input) { return Decompress(input, kNoLimit); }

GzipUtils::Bytes GzipUtils::Decompress(std::span<const uint8_t> input, std::size_t maxOutput) {
    return Inflate(input, true, maxOutput, "GzipUtils.Decompress");
}

// A null pointer gives std::invalid_argument, while bad data gives std::runtime_error.
GzipUtils::Bytes GzipUtils::Decompress(const BytesPtr& input) {
    if (!input) throw std::invalid_argument("GzipUtils.Decompress: no input (null)");
    return Decompress(std::span<const uint8_t>(*input));
}

GzipUtils::Bytes GzipUtils::Compress(std::span<const uint8_t> input) { return Deflate(input, kGzipWindow, "GzipUtils.Compress"); }

// Expects the zlib format that compressBytes writes; output of Compress is refused at its header.
GzipUtils::Bytes GzipUtils::deCompressBytes(std::span<const uint8_t> input) {
    return ThroughStream(input, false, "GzipUtils.deCompressBytes");
}

GzipUtils::Bytes GzipUtils::compressBytes(std::span<const uint8_t> input) {
    return ThroughStream(input, true, "GzipUtils.compressBytes");
}

std::unique_ptr<std::stringstream> GzipUtils::compressStream(std::istream& source) {
    return PipeThrough(source, true, "GzipUtils.compressStream");
}

std::unique_ptr<std::stringstream> GzipUtils::decompressStream(std::istream& source) {
    return PipeThrough(source, false, "GzipUtils.decompressStream");
}

void GzipUtils::CopyStream(std::istream& input, std::ostream& output) {
    char chunk[2000];
    for (;;) {
        input.read(chunk, sizeof chunk);
        // A short last read sets the fail state but still delivers its bytes, so the count decides
        // and not the stream's state: 4500 bytes arrive as 2000, 2000 and 500, and the next read
        // gives 0.
        const std::streamsize n = input.gcount();
        if (n <= 0) break;
        if (!output.write(chunk, n)) throw std::runtime_error("GzipUtils.CopyStream: the output stream refused a write");
    }
    if (!output.flush()) throw std::runtime_error("GzipUtils.CopyStream: the output stream could not be flushed");
}

}  // namespace Orv
