// Base64Encrypt through named encodings, and the encode direction of the text conversion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "files/TextEncoding.h"
#include "server/Base64Encrypt.h"

namespace {

using ::testing::HasSubstr;

TEST(Base64Encrypt, EncodesAndDecodesThroughTheNamedEncoding) {
    // Two characters but three bytes in UTF-8. The same text becomes 68 00 e9 00 in UTF-16LE and
    // 68 e9 in ISO-8859-1, so each encoding below needs its own Base64 text.
    const std::string he = "h\xc3\xa9";  // "hé"
    const struct {
        const char* encoding;
        std::string text;
        const char* base64;
    } cases[] = {
        {"utf-8", "hello", "aGVsbG8="},
        {"UTF-8", he, "aMOp"},
        {"utf8", "", ""},
        {"UTF-16LE", he, "aADpAA=="},
        {"UTF-16BE", he, "AGgA6Q=="},
        {"UTF-32LE", "h", "aAAAAA=="},
        {"ISO-8859-1", he, "aOk="},
        {"GBK", "\xe4\xbd\xa0\xe5\xa5\xbd", "xOO6ww=="},  // "你好"
    };
    // Both directions run for each row, so a mistake that cancels itself out in a round trip still
    // shows against the fixed Base64 text. The first three rows also show that case and the hyphen
    // don't matter in "utf-8".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(Base64Encrypt::EncodeBase64(c.encoding, c.text), c.base64);
        EXPECT_EQ(Base64Encrypt::DecodeBase64(c.encoding, c.base64), c.text);
    }
}

TEST(Base64Encrypt, OnlyTheInnerStepFallsBack) {
    // Decoding: the Base64 step raises; the encoding step gives the input back.
    EXPECT_EQ(Base64Encrypt::DecodeBase64("no-such-encoding", "aGVsbG8="), "aGVsbG8=");
    EXPECT_EQ(Base64Encrypt::DecodeBase64("UTF-16LE", "aGVsbG8="), "aGVsbG8=");  // 5 bytes: half a character
    EXPECT_THAT([] { Base64Encrypt::DecodeBase64("utf-8", "not base64!"); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("Base64Encrypt.DecodeBase64: the text is not valid Base64")));
    // Both the encoding name and the text are bad here: the final "=" is missing. The Base64 step
    // runs first and raises, so the fallback for the encoding is never reached.
    EXPECT_THROW(Base64Encrypt::DecodeBase64("no-such-encoding", "aGVsbG8"), std::runtime_error);
    // Encoding: both failures raise.
    EXPECT_THAT([] { Base64Encrypt::EncodeBase64("no-such-encoding", "hello"); },
                ::testing::ThrowsMessage<std::invalid_argument>(HasSubstr("unknown text encoding: no-such-encoding")));
    // The character has no place in ISO-8859-1, and the call raises where it could have put in a
    // substitute.
    EXPECT_THAT([] { Base64Encrypt::EncodeBase64("ISO-8859-1", "\xe4\xbd\xa0"); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("cannot be written in ISO-8859-1")));
}

TEST(TextEncoding, EncodeIsTheInverseOfDecode) {
    using Orv::text::Decode;
    using Orv::text::Encode;
    // Holds characters of one, two, three and four UTF-8 bytes. The last lies beyond U+FFFF and so
    // needs a surrogate pair in UTF-16.
    const std::string text = "plain, \xc3\xa9, \xe4\xbd\xa0\xe5\xa5\xbd, \xf0\x9f\x98\x80";
    for (const char* encoding : {"", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE", "GB18030"}) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(Decode(Encode(text, encoding), encoding), text);
    }
    // A stateful encoding ends back in its start state.
    const auto jis = Encode("\xe6\x97\xa5", "ISO-2022-JP");  // "日"
    // Keeps end() - 3 below within the array.
    ASSERT_GE(jis.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(jis.end() - 3, jis.end()), (std::vector<uint8_t>{0x1b, 0x28, 0x42}));
    EXPECT_THROW(Encode("\xc3", "UTF-16LE"), std::runtime_error);  // cut short
    // The same cut-off byte that raises above is returned unchanged, because no conversion takes
    // place.
    EXPECT_EQ(Encode("\xc3", "utf-8"), (std::vector<uint8_t>{0xc3}));  // UTF-8 passes as it is
}

}  // namespace
