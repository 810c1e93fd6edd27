// Md5: digests of texts, byte strings and files as scripts see them, and the control-character filter.
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "files/Md5.h"

namespace {

using Orv::Md5;

// Boots a new application for each test. Main.lua is the start script, and inpackage.txt exists
// only as a package entry, which the FileGen error test relies on.
struct Md5Script : ::testing::Test {
    std::unique_ptr<testsupport::AppHarness> app;
    void SetUp() override {
        app = std::make_unique<testsupport::AppHarness>(testsupport::AppHarness::Files{
            {"Lua64/App/Main.lua", "function Main() end"}, {"inpackage.txt", "abc"}});
    }
    // The expression is Lua source inside a C++ literal, so a doubled backslash here reaches Lua
    // as one: '\\255' becomes the single byte 255.
    std::string Str(const std::string& expr) { return app->Eval<std::string>(expr); }
};

// A text and its MD5 digest as 32 lower-case hex digits, two for each of the 16 bytes.
struct DigestCase {
    const char* text;
    const char* digest;
};

// RFC 1321's own test suite.
const DigestCase kRfcCases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5Digest, MatchesTheRfcSuiteForTextsAndBytes) {
    for (const auto& c : kRfcCases) {
        std::string t = c.text;
        EXPECT_EQ(Md5::Gen(t), c.digest) << t;
        // The vector holds the same bytes as the text, so both entry points must agree. The first
        // case also runs BufferGen on an empty vector.
        EXPECT_EQ(Md5::BufferGen(std::vector<uint8_t>(t.begin(), t.end())), c.digest) << t;
    }
}

TEST(Md5Filter, DropsOnlyTheCharactersBelow32AndDel) {
    // The literal is split after \x7f because the hex escape would otherwise take in the d that
    // follows. The case with a leading NUL gives its length, 3, since a plain literal would end at
    // that NUL.
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\tb\nc\x7f" "d", "abcd"},
        {"\xc2\xa0x", "\xc2\xa0x"},          // non-breaking space stays
        {std::string("\0\x1f ", 3), " "},     // NUL and 31 go, the space stays
        {"\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5::DeleteControlChar(c.in), c.out);
}

TEST_F(Md5Script, TextAndByteStringGiveTheSameDigest) {
    EXPECT_EQ(Str("Orv.Md5.Gen('')"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Str("Orv.Md5.Gen('abc')"), Str("Orv.Md5.BufferGen('abc')"));
    // Bytes that are not UTF-8 are hashed byte for byte.
    EXPECT_EQ(Str("Orv.Md5.BufferGen('\\255\\0\\128')"), Md5::BufferGen(std::vector<uint8_t>{255, 0, 128}));
}

TEST_F(Md5Script, NonAsciiTextIsHashedAsUtf8) {
    // The decimal escapes 228, 184 and 173 are the bytes e4, b8 and ad, the UTF-8 form of one
    // character.
    EXPECT_EQ(Str("Orv.Md5.Gen('\\228\\184\\173')"), Md5::BufferGen(std::vector<uint8_t>{0xe4, 0xb8, 0xad}));
}

TEST_F(Md5Script, FileGenHashesTheStoredBytesOrGivesEmptyWhenMissing) {
    // The length 8 is three bytes of byte order mark plus the five of hello. The mark belongs to
    // the digest, so a reader that strips it would fail the check below.
    app->WriteWritable("Update/data.bin", std::string("\xef\xbb\xbfhello", 8));
    app->Run("P = '" + app->Writable() + "/Update/data.bin'");
    EXPECT_EQ(Str("Orv.Md5.FileGen(P)"), Md5::Gen(std::string("\xef\xbb\xbfhello", 8)));
    // A missing file gives an empty string and no script error, for a full path and for a relative
    // one.
    EXPECT_EQ(Str("Orv.Md5.FileGen('" + app->Writable() + "/Update/none.bin')"), "");
    EXPECT_EQ(Str("Orv.Md5.FileGen('no/such/file.txt')"), "");
}

TEST_F(Md5Script, FileGenOfAPackageEntryIsAnError) {
    // Proves first that the lookup finds the entry. Otherwise the failure below could be mistaken
    // for a missing name, which gives an empty string instead.
    EXPECT_EQ(app->Eval<std::string>("Orv.FileUtils.Instance:FullPathForFilename('inpackage.txt') ~= '' and 'found' or ''"),
              "found");
    // pcall returns false when the call raises. The outer parentheses keep that flag and drop the
    // message.
    EXPECT_FALSE(app->Eval<bool>("(pcall(Orv.Md5.FileGen, 'inpackage.txt'))"));
}

TEST_F(Md5Script, NilArgumentsAreErrors) {
    for (const char* fn : {"Gen", "BufferGen", "FileGen", "DeleteControlChar"})
        EXPECT_FALSE(app->Eval<bool>(std::string("(pcall(Orv.Md5.") + fn + ", nil))")) << fn;
}

TEST_F(Md5Script, DeleteControlCharFromScript) {
    // Tab, newline and 127 are dropped. The bytes 194 and 160 are c2 and a0, a non-breaking space,
    // and stay.
    EXPECT_EQ(Str("Orv.Md5.DeleteControlChar('a\\tb\\nc\\127d\\194\\160')"), "abcd\xc2\xa0");
    EXPECT_TRUE(app->Eval<bool>("Orv.Md5.New() ~= nil"));
}

}  // namespace
