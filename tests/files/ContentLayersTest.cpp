// The content-layer decoder: markers, nesting in any order, failures that end the removal.
#include <optional>

#include "FilesFixture.h"
#include "LogCapture.h"
#include "files/ContentKey.h"

namespace filestest {
namespace {

using Orv::FileUtils;

// Eight characters, the least that DESEncrypt accepts as a key.
constexpr const char* kKey = "testkeyq";

// The content key is set through static calls, so it outlives a test. SetUp gives each test the
// same key and TearDown resets it, so a test that changes the key leaves nothing behind.
class ContentLayers : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetConsoleEcho(false);
        Orv::ContentKey::Set(kKey);
    }
    void TearDown() override { Orv::ContentKey::Reset(); }
};

// In both fields nullopt means no data at all, which differs from an empty array: a bom with
// nothing behind it gives an empty array, a layer that fails to decode gives nullopt.
struct LayerCase {
    const char* name;
    std::optional<Bytes> input;
    std::optional<Bytes> expected;
};

Bytes Text() { return B("local t = { greeting = \"hello\" } return t\n"); }

std::vector<LayerCase> Cases() {
    const Bytes text = Text();
    Bytes zeros(10000, 0);  // decodes to far more than four times its block
    Bytes truncated = Lz4(text);
    // An LZ4 block ends in literal bytes, so cutting five from the end leaves its last run shorter
    // than the length it declares.
    truncated.resize(truncated.size() - 5);
    // The builders nest from the outside in: Bom(Des(Lz4(Bom(text)), kKey)) is undone as bom, DES,
    // LZ4, bom. A bare LZ4 or DES marker fails because an empty body is no valid block for either.
    return {
        {"null stays null", std::nullopt, std::nullopt},
        {"one byte unchanged", Bytes{0xBB}, Bytes{0xBB}},
        {"two marker bytes unchanged", Bytes{0xBF, 0xBB}, Bytes{0xBF, 0xBB}},
        {"plain data unchanged", text, text},
        {"bom removed", Bom(text), text},
        {"bom alone gives empty", Bytes{0xEF, 0xBB, 0xBF}, Bytes{}},
        {"lz4 block", Lz4(text), text},
        {"des under the content key, then its bom", Des(Bom(text), kKey), text},
        {"lz4 inside des", Des(Lz4(text), kKey), text},
        {"des inside lz4", Lz4(Des(text, kKey)), text},
        {"bom under lz4 under des under bom", Bom(Des(Lz4(Bom(text)), kKey)), text},
        {"lz4 of lz4", Lz4(Lz4(text)), text},
        {"des under another key ends the removal", Des(text, "otherkey"), std::nullopt},
        {"lz4 decoding beyond four times its block", Lz4(zeros), std::nullopt},
        {"truncated lz4 block", truncated, std::nullopt},
        {"lz4 marker alone", Bytes{0xBB, 0xBF, 0xEF}, std::nullopt},
        {"des marker alone", Bytes{0xBF, 0xBB, 0xEF}, std::nullopt},
        {"des block of a length that is not a multiple of 8", Cat({0xBF, 0xBB, 0xEF}, B("12345")), std::nullopt},
        {"a failed inner layer fails the whole", Bom(Lz4(Des(text, "otherkey"))), std::nullopt},
    };
}

TEST_F(ContentLayers, RemovesEveryLayerInAnyNesting) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto before = c.input;
        EXPECT_EQ(FileUtils::GetVaildData(c.input), c.expected);
        EXPECT_EQ(c.input, before);  // the input array is never changed
        EXPECT_EQ(FileUtils::GetVaildData(std::optional<Bytes>(c.input)), c.expected);  // an owned input
    }
}

TEST_F(ContentLayers, LayerTestsLookAtTheFirstThreeBytesOnly) {
    // The three markers are the same three bytes in different orders, so the tests must compare
    // positions. The trailing 1 has no part in the answer.
    const Bytes lz4{0xBB, 0xBF, 0xEF, 1}, des{0xBF, 0xBB, 0xEF, 1}, bom{0xEF, 0xBB, 0xBF, 1};
    EXPECT_TRUE(FileUtils::IsCompress(lz4));
    EXPECT_TRUE(FileUtils::IsEncrypt(des));
    EXPECT_TRUE(FileUtils::IsBom(bom));
    EXPECT_FALSE(FileUtils::IsCompress(des));
    EXPECT_FALSE(FileUtils::IsEncrypt(bom));
    EXPECT_FALSE(FileUtils::IsBom(lz4));
    EXPECT_FALSE(FileUtils::IsCompress(Bytes{0xBB, 0xBF}));
    EXPECT_FALSE(FileUtils::IsBom(Bytes{}));
    EXPECT_EQ(FileUtils::ENCRYPT_FLAG, (std::array<uint8_t, 3>{0xBF, 0xBB, 0xEF}));
}

TEST_F(ContentLayers, AnLz4BlockMayDecodeToExactlyFourTimesItsLength) {
    // Find a run of zeros whose block decodes to exactly 4 x its length, the largest allowed.
    for (std::size_t n = 16; n < 4096; ++n) {
        const Bytes inner(n, 0);
        const Bytes block = Lz4Block(inner);
        // The block length depends on how LZ4 packs the run, so n is searched for: a block of 10
        // bytes would fit only n = 40.
        if (block.size() * 4 != n) continue;
        EXPECT_EQ(FileUtils::GetVaildData(Cat({0xBB, 0xBF, 0xEF}, block)), inner);
        const Bytes oneMore(n + 1, 0);
        const Bytes bigger = Lz4Block(oneMore);
        // One more zero can lengthen the match without lengthening the block. The output is then
        // one byte over the limit, as 41 from a 10-byte block would be, and must be refused.
        if (bigger.size() == block.size()) {
            EXPECT_EQ(FileUtils::GetVaildData(Cat({0xBB, 0xBF, 0xEF}, bigger)), std::nullopt);
        }
        return;
    }
    GTEST_SKIP() << "no zero run compresses to exactly a quarter";
}

TEST_F(ContentLayers, TheRemovalIsBoundedEvenForEndlessLayers) {
    // Real content has a few layers; a chain far deeper ends with no data instead of running on.
    Bytes deep = Text();
    for (int i = 0; i < 10; ++i) deep = Bom(Lz4(deep));
    EXPECT_EQ(FileUtils::GetVaildData(deep), Text());
    Bytes endless = Text();
    // The ten rounds above make 20 layers and still decode. These 200 markers add only 600 bytes,
    // so it is the depth that ends the removal here.
    for (int i = 0; i < 200; ++i) endless = Bom(endless);
    EXPECT_EQ(FileUtils::GetVaildData(endless), std::nullopt);
}

TEST_F(ContentLayers, TheContentKeyIsASetting) {
    Orv::ContentKey::Reset();
    ::setenv(Orv::ContentKey::kEnvironmentVariable, "fromenvx", 1);
    EXPECT_EQ(FileUtils::ENCRYPT_KEY(), "fromenvx");
    EXPECT_EQ(FileUtils::GetVaildData(Des(Text(), "fromenvx")), Text());
    // The environment variable is still set at this point, so the checks below show that a key
    // given through Set takes precedence over it.
    Orv::ContentKey::Set(kKey);
    EXPECT_EQ(FileUtils::ENCRYPT_KEY(), kKey);
    EXPECT_EQ(FileUtils::GetVaildData(Des(Text(), "fromenvx")), std::nullopt);
    ::unsetenv(Orv::ContentKey::kEnvironmentVariable);
}

TEST_F(ContentLayers, WithoutAKeyDesLayersFailAndTheKeyIsNeverLogged) {
    testsupport::LogCapture log;
    EXPECT_EQ(FileUtils::GetVaildData(Des(Text(), kKey)), Text());
    for (const auto& m : log.Messages()) EXPECT_EQ(m.find(kKey), std::string::npos) << m;
    Orv::ContentKey::Set("");
    EXPECT_EQ(FileUtils::GetVaildData(Des(Text(), kKey)), std::nullopt);
    EXPECT_EQ(FileUtils::GetVaildData(Des(Text(), kKey)), std::nullopt);
    // Two removals failed for want of a key, yet one warning is expected: it must not be repeated
    // for each call.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
    EXPECT_TRUE(log.Contains("the content key is not set (ORV_CONTENT_KEY)"));
}

}  // namespace
}  // namespace filestest
