// DESEncrypt for scripts: text and byte forms, and what each returns on a failure.
#include "FilesFixture.h"

namespace filestest {
namespace {

using BytesPtr = DESEncrypt::BytesPtr;

BytesPtr P(const std::string& s) { return std::make_shared<Bytes>(B(s)); }

TEST(DESEncrypt, MatchesDesEcbWithPkcs7Padding) {
    ASSERT_TRUE(DESEncrypt::IsAvailable());
    // Reference values: DES-ECB, key "abcdefgh", PKCS#7 padding.
    EXPECT_EQ(*DESEncrypt::Encrypt(P("hello"), "abcdefgh"), (Bytes{0x48, 0xf8, 0xdd, 0xac, 0x08, 0x0a, 0x06, 0x98}));
    EXPECT_EQ(*DESEncrypt::Encrypt(P(""), "abcdefgh"), (Bytes{0x24, 0x1b, 0xc9, 0x1e, 0x5e, 0x55, 0xb3, 0xd6}));
}

TEST(DESEncrypt, TextRoundTripsForAnyKeyOfAtLeastEightCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abcdefgh", "plain ascii"},
        {"abcdefghXYZ", "a longer key"},
        {"12345678", "exactly one block!"},
        {"zzzzzzzz", "\xe4\xbd\xa0\xe5\xa5\xbd, UTF-8 text"},
    };
    for (const auto& [key, text] : cases) {
        SCOPED_TRACE(key);
        const std::string cipher = DESEncrypt::Encrypt(text, key);
        EXPECT_NE(cipher, text);
        EXPECT_EQ(DESEncrypt::Decrypt(cipher, key), text);
    }
}

TEST(DESEncrypt, OnlyTheFirstEightCharactersOfTheKeyCount) {
    const std::string cipher = DESEncrypt::Encrypt("same key", "abcdefgh-one");
    EXPECT_EQ(cipher, DESEncrypt::Encrypt("same key", "abcdefgh-two"));
    EXPECT_EQ(DESEncrypt::Decrypt(cipher, "abcdefgh"), "same key");
}

TEST(DESEncrypt, TextFormsOnFailure) {
    EXPECT_EQ(DESEncrypt::Encrypt("", "abcdefgh"), "");
    EXPECT_EQ(DESEncrypt::Encrypt("", "short"), "");
    EXPECT_EQ(DESEncrypt::Decrypt("", "abcdefgh"), "");
    // A short key: the byte form hands back the plain bytes, so the result is their Base64.
    EXPECT_EQ(DESEncrypt::Encrypt("hello", "short"), "aGVsbG8=");
    // Not Base64: the input text comes back.
    EXPECT_EQ(DESEncrypt::Decrypt("not base64!", "abcdefgh"), "not base64!");
    EXPECT_EQ(DESEncrypt::Decrypt("aGVsbG8", "abcdefgh"), "aGVsbG8");
    // Valid Base64 of bytes that do not decrypt (5 bytes): those bytes, read as UTF-8.
    EXPECT_EQ(DESEncrypt::Decrypt("aGVsbG8=", "abcdefgh"), "hello");
    // Decrypted bytes that are not UTF-8: the input text comes back.
    const std::string cipher = DESEncrypt::Encrypt("\xff\xfe binary", "abcdefgh");
    EXPECT_EQ(DESEncrypt::Decrypt(cipher, "abcdefgh"), cipher);
}

TEST(DESEncrypt, ByteFormsReturnTheirInputArrayItselfOnFailure) {
    const BytesPtr cipher = DESEncrypt::Encrypt(P("secret"), "abcdefgh");
    const BytesPtr odd = P("12345");
    const struct {
        const char* name;
        BytesPtr input;
        std::string key;
        int offset;
    } cases[] = {
        {"null input", nullptr, "abcdefgh", 0},
        {"key shorter than 8", cipher, "abcdefg", 0},
        {"non-ASCII key characters", cipher, "\xc3\xa9" "bcdefgh", 0},
        {"length not a multiple of 8", odd, "abcdefgh", 0},
        {"wrong key", cipher, "hgfedcba", 0},
        {"negative offset", cipher, "abcdefgh", -1},
        {"offset past the end", cipher, "abcdefgh", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes before = c.input ? *c.input : Bytes{};
        EXPECT_EQ(DESEncrypt::Decrypt(c.input, c.key, c.offset), c.input);
        if (c.input) {
            EXPECT_EQ(*c.input, before);
        }
    }
    EXPECT_EQ(DESEncrypt::Encrypt(cipher, "short", 0), cipher);
}

TEST(DESEncrypt, ByteFormsStartAtTheOffset) {
    const BytesPtr marked = P("XYZ");
    const BytesPtr cipher = DESEncrypt::Encrypt(P("payload"), "abcdefgh");
    marked->insert(marked->end(), cipher->begin(), cipher->end());
    EXPECT_EQ(*DESEncrypt::Decrypt(marked, "abcdefgh", 3), B("payload"));
    EXPECT_EQ(*DESEncrypt::Encrypt(P("XYZpayload"), "abcdefgh", 3), *cipher);
}

}  // namespace
}  // namespace filestest
