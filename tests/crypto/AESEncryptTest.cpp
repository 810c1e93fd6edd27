// AESEncrypt: the cipher against reference values, the key sizes, padding, the offset, the
// text forms, and the failures, none of which shows the key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/AESEncrypt.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::HasSubstr;
using ::testing::Not;

// Copies the characters one for one as bytes, with no change of encoding.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes two digits per byte. The condition i + 1 < size keeps substr on whole pairs, so an odd
// last digit is dropped: "abc" gives the single byte 0xab.
Bytes Hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// E has to be named by the caller, while F is deduced. Classes derived from E are caught too; an
// unrelated exception passes through and fails the test. When nothing is thrown, the failure is
// recorded and the empty result then also fails the caller's search for a text.
template <class E, class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    ADD_FAILURE() << "no error of the expected type";
    return {};
}

// Each character is one byte, so the three lengths of 16, 24 and 32 choose AES-128, AES-192 and
// AES-256.
const std::string k128 = "0123456789abcdef";
const std::string k192 = "0123456789abcdef01234567";
const std::string k256 = "0123456789abcdef0123456789abcdef";

TEST(AESEncrypt, MatchesAesEcbWithPkcs7Padding) {
    // The block of the standard's ECB example: the first cipher block is the standard's, the
    // second is the full block of padding.
    const std::string key(reinterpret_cast<const char*>(Hex("2b7e151628aed2a6abf7158809cf4f3c").data()), 16);
    const Bytes cipher = AESEncrypt::Encrypt(Hex("6bc1bee22e409f96e93d7e117393172a"), key);
    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 16), Hex("3ad77bb40d7a3660a89ecaf32466ef97"));
    // Decrypting takes the padding block off again, so 32 cipher bytes give back 16.
    EXPECT_EQ(AESEncrypt::Decrypt(cipher, key), Hex("6bc1bee22e409f96e93d7e117393172a"));

    // Reference texts from another AES-ECB implementation, one per key size.
    EXPECT_EQ(AESEncrypt::Encrypt(std::string("hello"), k128), "Z0x+8454yr2c7JwSWCOmOQ==");
    EXPECT_EQ(AESEncrypt::Encrypt(std::string("hello"), k192), "96Mzp/yW0lz/FjdWJkjljA==");
    EXPECT_EQ(AESEncrypt::Encrypt(std::string("hello"), k256), "pZwJZBLuy3mDACEQT4YTBw==");
    // Eight two-byte characters are sixteen bytes of UTF-8: AES-128 too.
    const std::string wide = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
    EXPECT_EQ(AESEncrypt::Encrypt(std::string("hello"), wide), "dt/sm38cG8MCOhYkrdSYsg==");
}

TEST(AESEncrypt, CipherLengthIsThePaddedLength) {
    // The lengths sit on both sides of the block borders, where the padding changes size, with the
    // empty input among them.
    for (const std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1000u}) {
        SCOPED_TRACE(n);
        const Bytes plain(n, 0x5a);
        const Bytes cipher = AESEncrypt::Encrypt(plain, k128);
        // Padding adds between 1 and 16 bytes, never none: 0 and 15 bytes give 16, 16 bytes give
        // 32, and 1000 bytes give 1008.
        EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16);
        EXPECT_EQ(AESEncrypt::Decrypt(cipher, k128), plain);
    }
}

TEST(AESEncrypt, DecryptStartsAtTheOffset) {
    const Bytes cipher = AESEncrypt::Encrypt(B("payload after a header"), k256);
    // The header is 16 bytes and the 22-byte payload encrypts to 32, so framed holds 48. Offset 16
    // leaves two whole blocks, while offset 3 leaves 45 bytes, which is no multiple of 16.
    Bytes framed = B("0123456789ABCDEF");
    framed.insert(framed.end(), cipher.begin(), cipher.end());
    EXPECT_EQ(AESEncrypt::Decrypt(framed, k256, 16), B("payload after a header"));
    // What follows the offset must still be whole blocks.
    EXPECT_THAT(ErrorOf<std::runtime_error>([&] { AESEncrypt::Decrypt(framed, k256, 3); }), HasSubstr("16-byte blocks"));
    // With 48 bytes these are -1 and 49, the nearest offsets out of range. 48 itself is in range
    // and fails differently, as a runtime_error for having no blocks.
    for (const int offset : {-1, static_cast<int>(framed.size()) + 1}) {
        SCOPED_TRACE(offset);
        EXPECT_THAT(ErrorOf<std::invalid_argument>([&] { AESEncrypt::Decrypt(framed, k256, offset); }),
                    HasSubstr("outside the array"));
    }
    // At the very end nothing is left to decrypt.
    EXPECT_THROW(AESEncrypt::Decrypt(framed, k256, static_cast<int>(framed.size())), std::runtime_error);
}

TEST(AESEncrypt, TextFormsRoundTripAndPassNullOrEmptyThrough) {
    // The 16-character text needs a whole extra block of padding. The last text is not valid UTF-8
    // and must still come back byte for byte.
    for (const std::string& text : {std::string("plain ascii"), std::string("\xe4\xbd\xa0\xe5\xa5\xbd, UTF-8"),
                                    std::string(16, 'x'), std::string("\xff\xfe not UTF-8")}) {
        SCOPED_TRACE(text);
        const auto cipher = AESEncrypt::Encrypt(text, k192);
        // The text forms return an optional, so this has to hold before the value is read below.
        ASSERT_TRUE(cipher);
        EXPECT_NE(*cipher, text);
        EXPECT_EQ(AESEncrypt::Decrypt(cipher, k192), text);
    }
    // Neither looks at the key then.
    EXPECT_EQ(AESEncrypt::Encrypt(std::string(), ""), "");
    // A five-byte key would raise if it were looked at, so the empty result shows that the text is
    // checked first.
    EXPECT_EQ(AESEncrypt::Decrypt(std::string(), "short"), "");
    EXPECT_EQ(AESEncrypt::Encrypt(std::nullopt, ""), std::nullopt);
    // Null stays null and doesn't turn into an empty text; callers can tell the two apart.
    EXPECT_EQ(AESEncrypt::Decrypt(std::nullopt, ""), std::nullopt);
}

TEST(AESEncrypt, FailuresRaiseWithoutShowingTheKey) {
    const std::string secret = "S3cretKeyMaterial";  // 17 bytes
    const Bytes cipher = AESEncrypt::Encrypt(B("message"), k128);
    Bytes tampered = cipher;
    // "message" fits in one block, and changing one bit of a cipher block garbles everything it
    // decrypts to, the padding included. Key and text are fixed, so the outcome is the same on
    // every run.
    tampered.back() ^= 0x40;
    // The calls are stored unrun, so that each one throws inside ErrorOf. "aGVsbG8=" in the last
    // case is valid Base64 for the five bytes of "hello", which gets it past the Base64 step and
    // stops it at the block check.
    const struct {
        const char* name;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"empty key", [&] { AESEncrypt::Encrypt(B("x"), ""); }, "16, 24 or 32 bytes"},
        {"17-byte key", [&] { AESEncrypt::Encrypt(B("x"), secret); }, "not 17"},
        {"text form, bad key", [&] { AESEncrypt::Encrypt(std::string("x"), secret); }, "not 17"},
        {"decrypt, bad key", [&] { AESEncrypt::Decrypt(cipher, secret); }, "not 17"},
        {"not whole blocks", [&] { AESEncrypt::Decrypt(Bytes(cipher.begin(), cipher.end() - 1), k128); }, "16-byte blocks"},
        {"empty cipher", [&] { AESEncrypt::Decrypt(Bytes{}, k128); }, "16-byte blocks"},
        {"wrong padding", [&] { AESEncrypt::Decrypt(tampered, k128); }, "bad padding"},
        {"wrong key", [&] { AESEncrypt::Decrypt(cipher, "fedcba9876543210"); }, "bad padding"},
        {"text form, not Base64", [&] { AESEncrypt::Decrypt(std::string("not base64!"), k128); }, "not valid Base64"},
        {"text form, not whole blocks", [&] { AESEncrypt::Decrypt(std::string("aGVsbG8="), k128); }, "16-byte blocks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // std::exception takes both the argument errors and the runtime errors, as only the
        // message matters here.
        const std::string error = ErrorOf<std::exception>(c.call);
        EXPECT_THAT(error, HasSubstr("AESEncrypt."));
        EXPECT_THAT(error, HasSubstr(c.text));
        // Both keys are searched for in every message, whichever one the case used.
        EXPECT_THAT(error, Not(HasSubstr(secret)));
        EXPECT_THAT(error, Not(HasSubstr(k128)));
    }
}

}  // namespace
