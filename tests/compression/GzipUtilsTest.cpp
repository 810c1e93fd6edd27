// GzipUtils: round trips, the gzip and zlib formats as other readers see them, several
// members, the output limit, and every kind of bad data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "update/GzipUtils.h"

namespace {

using Orv::GzipUtils;
using Bytes = std::vector<uint8_t>;
using ::testing::HasSubstr;

// Tests compression in two formats, gzip and zlib, from byte vectors and from streams. Small
// helpers build the inputs: random bytes that hardly shrink, repeated text that shrinks well, and
// joined or damaged copies of good data. Results are compared with the input, with zlib's own
// reader and with bytes from another writer. Bad data must raise an error whose text names the
// fault.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The first argument is taken by value, so the caller's bytes stay as they were and calls can be
// nested.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A fixed seed gives the same bytes on each run; the cast keeps the low eight bits of each number.
Bytes Random(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

// Text-like data that compresses well.
Bytes Repetitive(std::size_t n) {
    // Whole lines are added until the size is reached, then the excess is cut. For n = 30, two
    // lines of 22 bytes make 44, and the resize leaves 30.
    Bytes out;
    out.reserve(n);
    for (std::size_t i = 0; out.size() < n; ++i) {
        const std::string line = "line " + std::to_string(i % 977) + " of the payload\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    out.resize(n);
    return out;
}

// The error text of `f`, which must throw std::runtime_error.
template <class F>
std::string ErrorOf(F&& f) {
    // Only std::runtime_error is caught, so an exception of another kind escapes and fails the
    // test. If nothing is thrown, the failure is recorded and the empty text returned.
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

// gzip of "abc" as another gzip writer made it (no file name, time 0).
const Bytes kGzipAbc = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x4b, 0x4c,
                        0x4a, 0x06, 0x00, 0xc2, 0x41, 0x24, 0x35, 0x03, 0x00, 0x00, 0x00};

TEST(GzipUtils, RoundTripsAnyBytesInBothFormats) {
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"one byte", {0x00}},
        {"short text", B("hello, gzip")},
        {"incompressible", Random(100'000, 1)},
        {"repetitive, several MiB", Repetitive(5 << 20)},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        const Bytes gz = GzipUtils::Compress(data);
        EXPECT_EQ(GzipUtils::Decompress(gz), data);
        const Bytes z = GzipUtils::compressBytes(data);
        EXPECT_EQ(GzipUtils::deCompressBytes(z), data);
        // The zlib form as zlib's own one-call reader sees it.
        uLongf size = static_cast<uLongf>(data.size());
        // The spare byte keeps the buffer from being empty when the payload is. The size goes in
        // as the room available and comes back as the number of bytes written.
        Bytes plain(data.size() + 1);
        ASSERT_EQ(uncompress(plain.data(), &size, z.data(), static_cast<uLong>(z.size())), Z_OK);
        plain.resize(size);
        EXPECT_EQ(plain, data);
    }
}

TEST(GzipUtils, WritesStandardGzipAndReadsOtherWriters) {
    // Header with deflate and no flags, then the payload, then CRC-32 and length.
    const Bytes empty = GzipUtils::Compress({});
    // A gzip member has at least 10 bytes of header and 8 of trailer.
    ASSERT_GE(empty.size(), 18u);
    EXPECT_EQ(Bytes(empty.begin(), empty.begin() + 4), (Bytes{0x1f, 0x8b, 0x08, 0x00}));
    // With no input, both the CRC-32 and the length are 0, so all eight trailer bytes are zero.
    EXPECT_EQ(Bytes(empty.end() - 8, empty.end()), Bytes(8, 0));
    EXPECT_TRUE(GzipUtils::Decompress(empty).empty());

    const Bytes abc = GzipUtils::Compress(B("abc"));
    // Only the trailers are compared. They depend on the content alone, while the header and the
    // deflate data may differ between writers.
    EXPECT_EQ(Bytes(abc.end() - 8, abc.end()), Bytes(kGzipAbc.end() - 8, kGzipAbc.end()));
    EXPECT_EQ(GzipUtils::Decompress(kGzipAbc), B("abc"));
    // The zlib form starts with the default-level header.
    const Bytes z = GzipUtils::compressBytes(B("abc"));
    EXPECT_EQ(Bytes(z.begin(), z.begin() + 2), (Bytes{0x78, 0x9c}));
}

TEST(GzipUtils, SeveralMembersGiveAllTheirBytesInOrder) {
    const Bytes big = Repetitive(300'000);
    // The empty member in the middle must neither add bytes nor end the reading. The result is 3 +
    // 300000 + 3 bytes.
    const Bytes joined = Cat(Cat(kGzipAbc, GzipUtils::Compress({})), Cat(GzipUtils::Compress(big), kGzipAbc));
    EXPECT_EQ(GzipUtils::Decompress(joined), Cat(Cat(B("abc"), big), B("abc")));
}

TEST(GzipUtils, BadDataRaisesAndNamesTheFault) {
    const Bytes good = GzipUtils::Compress(Repetitive(50'000));
    // Flips one bit at a distance from the end. The trailer is the last 8 bytes, so 8 hits the
    // first byte of the CRC and 4 the first byte of the length.
    auto damaged = [&](std::size_t fromEnd) {
        Bytes b = good;
        b[b.size() - fromEnd] ^= 0x01;
        return b;
    };
    Bytes badHeader = good;
    // Byte 0 belongs to the magic number and byte 2 is the method. The member from the other
    // writer has no optional header fields, so its deflate data starts at byte 10.
    badHeader[0] = 0x1e;
    Bytes badMethod = good;
    badMethod[2] = 0x07;
    Bytes badDeflate = kGzipAbc;
    badDeflate[10] = 0xff;  // a reserved block type
    // The cuts fall in different parts: 5 bytes are half a header, and dropping 3 leaves the CRC
    // and one byte of the length. After a complete member, bytes that do not start another one are
    // reported by position, while 12 of the 23 bytes of a real second member count as cut short.
    const struct {
        const char* name;
        Bytes input;
        const char* text;
    } cases[] = {
        {"empty input", {}, "the input is empty"},
        {"damaged CRC", damaged(8), "incorrect data check"},
        {"damaged length", damaged(4), "incorrect length check"},
        {"bad magic", badHeader, "incorrect header check"},
        {"unknown method", badMethod, "unknown compression method"},
        {"bad deflate data", badDeflate, "invalid gzip data"},
        {"cut in the header", Bytes(good.begin(), good.begin() + 5), "cut short"},
        {"cut in the data", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), "cut short"},
        {"cut in the trailer", Bytes(good.begin(), good.end() - 3), "cut short"},
        {"zlib data", GzipUtils::compressBytes(B("abc")), "incorrect header check"},
        {"trailing bytes", Cat(kGzipAbc, B("junk")), "after member 1"},
        {"trailing zeros", Cat(kGzipAbc, Bytes(4, 0)), "after member 1"},
        {"half a second member", Cat(kGzipAbc, Bytes(kGzipAbc.begin(), kGzipAbc.begin() + 12)), "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = ErrorOf([&] { GzipUtils::Decompress(c.input); });
        EXPECT_THAT(error, HasSubstr("GzipUtils.Decompress: "));
        EXPECT_THAT(error, HasSubstr(c.text));
    }
    // A default pointer is a caller's mistake and not bad data, so it raises a different type, one
    // that ErrorOf would not catch.
    EXPECT_THROW(GzipUtils::Decompress(GzipUtils::BytesPtr()), std::invalid_argument);
}

TEST(GzipUtils, ZlibFormBadDataRaises) {
    const Bytes good = GzipUtils::compressBytes(Repetitive(50'000));
    Bytes damaged = good;
    damaged.back() ^= 0x01;  // the Adler-32 check
    // Empty input has no message of its own in this format and counts as cut short. Dropping 10
    // bytes removes the 4-byte check and the last 6 bytes of the deflate data.
    const struct {
        const char* name;
        Bytes input;
        const char* text;
    } cases[] = {
        {"empty", {}, "cut short"},
        {"gzip data", kGzipAbc, "incorrect header check"},
        {"damaged check", damaged, "incorrect data check"},
        {"cut short", Bytes(good.begin(), good.end() - 10), "cut short"},
        {"trailing bytes", Cat(good, B("x")), "bytes follow the end of the zlib stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(ErrorOf([&] { GzipUtils::deCompressBytes(c.input); }), HasSubstr(c.text));
    }
}

TEST(GzipUtils, OutputLimitFailsAsForBadData) {
    const Bytes data = Repetitive(200'000);
    const Bytes gz = GzipUtils::Compress(data);
    // The limit is inclusive: 200000 bytes pass under a limit of 200000 and fail under 199999.
    EXPECT_EQ(GzipUtils::Decompress(gz, data.size()), data);
    EXPECT_THAT(ErrorOf([&] { GzipUtils::Decompress(gz, data.size() - 1); }),
                HasSubstr("the data inflates to more than 199999 bytes"));
    // Zero is a real limit and does not mean unlimited; only data that inflates to nothing passes
    // it.
    EXPECT_THROW(GzipUtils::Decompress(gz, 0), std::runtime_error);
    EXPECT_TRUE(GzipUtils::Decompress(GzipUtils::Compress({}), 0).empty());
    // The limit covers all members together.
    const Bytes twice = Cat(gz, gz);
    EXPECT_EQ(GzipUtils::Decompress(twice, 2 * data.size()).size(), 2 * data.size());
    // Each member alone stays well below 399999 bytes, so only a running total can fail here.
    EXPECT_THROW(GzipUtils::Decompress(twice, 2 * data.size() - 1), std::runtime_error);
    // A trailer that claims a huge size does not make the output bigger than the limit.
    Bytes lying = kGzipAbc;
    // The length is stored lowest byte first, so this changes the claim from 3 to 0x7f000003. The
    // limit is held against the bytes really produced: 3 exceed a limit of 2, while under 100 the
    // data inflates and the false length is what fails.
    lying[lying.size() - 1] = 0x7f;
    EXPECT_THROW(GzipUtils::Decompress(lying, 2), std::runtime_error);
    EXPECT_THAT(ErrorOf([&] { GzipUtils::Decompress(lying, 100); }), HasSubstr("incorrect length check"));
}

// Records the size of every write and every flush.
class RecordingBuf : public std::stringbuf {
public:
    std::vector<std::streamsize> writes;
    int flushes = 0;
    bool refuse = false;

protected:
    // Reporting zero characters written makes the stream that owns this buffer go bad, which is
    // how a failing target is imitated.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (refuse) return 0;
        writes.push_back(n);
        return std::stringbuf::xsputn(s, n);
    }
    // Flushing the stream ends up here, so the counter shows how often the copy flushed.
    int sync() override {
        ++flushes;
        return 0;
    }
};

TEST(GzipUtils, CopyStreamCopiesInChunksOf2000BytesThenFlushes) {
    const Bytes data = Random(4500, 2);
    std::istringstream in(std::string(data.begin(), data.end()));
    RecordingBuf buf;
    std::ostream out(&buf);
    GzipUtils::CopyStream(in, out);
    // 4500 bytes split into two full chunks and a rest of 500, so the last write carries only what
    // was read.
    EXPECT_EQ(buf.writes, (std::vector<std::streamsize>{2000, 2000, 500}));
    EXPECT_EQ(buf.flushes, 1);
    EXPECT_EQ(buf.str(), std::string(data.begin(), data.end()));

    std::istringstream again("abc");
    RecordingBuf refusing;
    refusing.refuse = true;
    std::ostream bad(&refusing);
    EXPECT_THROW(GzipUtils::CopyStream(again, bad), std::runtime_error);
}

TEST(GzipUtils, StreamFormsReadTheSourceToItsEndAndStartAtTheBeginning) {
    const Bytes data = Repetitive(10'000);
    std::istringstream source(std::string(data.begin(), data.end()));
    auto compressed = GzipUtils::compressStream(source);
    ASSERT_TRUE(compressed);
    EXPECT_TRUE(source.eof());
    // The compressed stream is passed on without being rewound, so it has to come back positioned
    // at its first byte.
    auto plain = GzipUtils::decompressStream(*compressed);
    std::ostringstream all;
    all << plain->rdbuf();
    EXPECT_EQ(all.str(), std::string(data.begin(), data.end()));

    std::istringstream junk("not zlib data at all");
    EXPECT_THROW(GzipUtils::decompressStream(junk), std::runtime_error);
}

}  // namespace
