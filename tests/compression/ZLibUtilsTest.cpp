// ZLibUtils.UnzipBase64ToString: Base64 of gzip data back to its text, with the byte-order
// marks of UTF-8, UTF-16 and UTF-32, and its errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "files/Base64.h"
#include "update/GzipUtils.h"
#include "update/ZLibUtils.h"

namespace {

using Orv::ZLibUtils;
using ::testing::HasSubstr;

// Covers the path from Base64 through gzip to text, where a leading byte-order mark selects the
// encoding and is dropped from the result. Fixed inputs come from another writer, and this helper
// packs the rest with the project's own compressor and encoder. Failures must carry the method's
// name together with the cause.
std::string Packed(const std::string& bytes) {
    const std::vector<uint8_t> raw(bytes.begin(), bytes.end());
    return Orv::Base64Encode(Orv::GzipUtils::Compress(raw));
}

TEST(ZLibUtils, UnzipsBase64GzipToItsText) {
    const std::string he = "h\xc3\xa9";  // "hé"
    // The four wide encodings must all yield the same UTF-8 bytes. In the case that is not UTF-8,
    // the explicit length of 4 keeps the zero byte, and 0xff followed by 0x00 is no mark, so the
    // bytes pass through unchanged.
    const struct {
        const char* name;
        std::string base64;
        std::string text;
    } cases[] = {
        // Made by another gzip writer.
        {"plain UTF-8", "H4sIAAAAAAACA0tMSgYAwkEkNQMAAAA=", "abc"},
        {"UTF-8 mark", "H4sIAAAAAAACA3u/e39iUjIA7fezvgYAAAA=", "abc"},
        {"UTF-16LE mark", "H4sIAAAAAAACA/v/L4PhJQMAGnMs0wYAAAA=", he},
        {"UTF-16BE mark", "H4sIAAAAAAACA/v3nyGD4SUAAt4sywYAAAA=", he},
        {"UTF-32LE mark", "H4sIAAAAAAACA/v/j4Ehg4GB4SUQAwDcTgA+DAAAAA==", he},
        {"UTF-32BE mark", "H4sIAAAAAAACA2Ng+PefgYEhA4hfAgBeEItMDAAAAA==", he},
        {"empty payload", Packed(""), ""},
        {"a mark alone", Packed("\xef\xbb\xbf"), ""},
        {"bytes that are not UTF-8 pass as they are", Packed(std::string("\xff\x00\x80z", 4)), std::string("\xff\x00\x80z", 4)},
        {"Base64 in MIME lines", "H4sIAAAAAAAC\r\nA0tMSgYAwkEkNQMAAAA=", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZLibUtils::UnzipBase64ToString(c.base64), c.text);
    }
    // Two members: both texts, in order.
    const auto a = Orv::Base64Decode(Packed("first, ")), b = Orv::Base64Decode(Packed("second"));
    std::vector<uint8_t> both = *a;
    both.insert(both.end(), b->begin(), b->end());
    EXPECT_EQ(ZLibUtils::UnzipBase64ToString(Orv::Base64Encode(both)), "first, second");
}

TEST(ZLibUtils, BadInputRaisesAClearError) {
    std::vector<uint8_t> damaged = *Orv::Base64Decode(Packed("some text to damage"));
    // The sixth byte from the end lies in the CRC, which takes up the first four of the eight
    // trailer bytes. The data still inflates, and only the check fails.
    damaged[damaged.size() - 6] ^= 0x10;
    // In the last case three bytes follow the mark, which is one and a half UTF-16 units. Its
    // literal is split because the hex escape would otherwise take in the letters after it.
    const struct {
        const char* name;
        std::string base64;
        const char* text;
    } cases[] = {
        {"not Base64", "not base64!", "not valid Base64"},
        {"Base64 without its padding", "H4sIAAAAAAACA0tMSgYAwkEkNQMAAAA", "not valid Base64"},
        {"empty text", "", "the input is empty"},
        {"Base64 of text that is not gzip", "aGVsbG8gd29ybGQ=", "incorrect header check"},
        {"damaged CRC", Orv::Base64Encode(damaged), "incorrect data check"},
        {"a UTF-16 mark before an odd byte count", Packed("\xff\xfe" "abc"), "not valid text in UTF-16LE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ZLibUtils::UnzipBase64ToString(c.base64);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // The prefix names the method that was called, even when the fault shows up only
            // during inflation.
            EXPECT_THAT(e.what(), HasSubstr("ZLibUtils.UnzipBase64ToString: "));
            EXPECT_THAT(e.what(), HasSubstr(c.text));
        }
    }
}

}  // namespace
