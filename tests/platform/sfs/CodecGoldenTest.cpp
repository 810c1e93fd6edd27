// The typed-value codec against bytes the official client produced and accepted: every value
// decodes as indexed and encodes to its bytes; our hand-made bytes decode or are refused as that
// client does; limits are refused at the put, never wrapped.
#include <gtest/gtest.h>

#include "Neutral.h"
#include "sfs/Data.h"

using namespace sfs;
using sfstest::FixturePath;
using sfstest::FromNeutral;
using sfstest::ReadFile;

namespace {

// Runs the codec over binary files listed in objects/index.json and over values and bytes made in
// the tests. The index describes each value in a neutral JSON form, which FromNeutral turns into
// codec types, so decoding and encoding are checked against a description independent of both.
// This function reads the index on first use and keeps it for the tests that share it. The later
// tests need no files: they probe length, count and depth limits, the JSON and dump texts, and the
// order of an object's entries.
const nlohmann::json& Index() {
    static const nlohmann::json index = sfstest::ReadJson("objects/index.json");
    return index;
}

TEST(SfsCodecGolden, EveryFileDecodesAsIndexedAndEncodesToItsBytes) {
    // Counts the files really compared; without it an empty index would pass the loop unnoticed.
    int checked = 0;
    for (const auto& f : Index().at("files")) {
        const std::string file = f.at("file");
        if (!f.at("packageDecodesBack").get<bool>()) continue;  // see the refusal test
        SCOPED_TRACE(file);
        const auto bytes = ReadFile(FixturePath("objects/" + file));
        // A fixture file that differs from the index shows up here and is not mistaken for a codec
        // error.
        if (f.contains("hex")) {
            EXPECT_EQ(bytes, sfstest::Hex(f.at("hex")));
        }
        const SFSDataWrapper expected = FromNeutral(f.at("value"));
        if (expected.type == SFSDataType::SFS_ARRAY) {
            // As gives access to the stored shared pointer, hence the two dereferences. The
            // reference stays valid because expected holds the value.
            const auto& want = **expected.As<std::shared_ptr<SFSArray>>();
            EXPECT_TRUE(*SFSArray::NewFromBinaryData(bytes) == want);
            // Encodes the value built from the index, not the one just decoded, so that matching
            // mistakes in decoder and encoder cannot cancel out.
            EXPECT_EQ(want.ToBinary(), bytes);
        } else {
            const auto& want = **expected.As<std::shared_ptr<SFSObject>>();
            EXPECT_TRUE(*SFSObject::NewFromBinaryData(bytes) == want);
            EXPECT_EQ(want.ToBinary(), bytes);
        }
        ++checked;
    }
    // Skipped files are not counted. Adding or removing a fixture that decodes back means changing
    // this number.
    EXPECT_EQ(checked, 69);
}

TEST(SfsCodecGolden, HandMadeBytesDecodeOrAreRefusedAsTheOfficialClientDoes) {
    for (const auto& f : Index().at("reverse")) {
        const std::string file = f.at("file");
        const std::string result = f.at("result");
        SCOPED_TRACE(file);
        const auto bytes = ReadFile(FixturePath("objects/" + file));
        if (result == "rejected") {
            EXPECT_THROW(SFSObject::NewFromBinaryData(bytes), Error);
            // The object reader refuses an array by its leading type whatever follows, so this
            // file also goes to the array reader.
            if (file == "hand_array_count_8000.bin") {
                EXPECT_THROW(SFSArray::NewFromBinaryData(bytes), Error);
            }
            continue;
        }
        const auto got = SFSObject::NewFromBinaryData(bytes);
        if (file == "hand_nonstandard_utf8.bin") {
            // Text bytes pass unchanged: what they mean is the receiver's business.
            EXPECT_EQ(*got->GetUtfString("n"), std::string("\xc0\x80"));
            // These are the surrogate halves D83D and DE00 in three bytes each, where standard
            // UTF-8 writes the character as f0 9f 98 80. Decoding must neither repair nor refuse
            // them.
            EXPECT_EQ(*got->GetUtfString("s"), std::string("\xed\xa0\xbd\xed\xb8\x80"));
            EXPECT_EQ(got->ToBinary(), bytes);
            continue;
        }
        // We keep LONG exact where that client rounds through a double, so ours matches
        // "expected" for every file; a repeated key holds the later value.
        const nlohmann::json& want = f.contains("expected") ? f.at("expected") : f.at("decoded");
        EXPECT_TRUE(*got == **FromNeutral(want).As<std::shared_ptr<SFSObject>>());
        // This file encodes to the bytes of all_types.bin: a value has one encoding, whatever
        // accepted form it was read from.
        if (file == "hand_all_types.bin") {
            EXPECT_EQ(got->ToBinary(), ReadFile(FixturePath("objects/all_types.bin")));
        }
    }
}

TEST(SfsCodecGolden, StringOverItsLengthFieldIsRefusedBothWays) {
    const auto bytes = ReadFile(FixturePath("objects/utf_over_32768.bin"));
    EXPECT_THROW(SFSObject::NewFromBinaryData(bytes), Error);
    SFSObject o;
    // 32767 is the largest signed 16-bit number, so 32768 is the first length refused. PutText has
    // a wider length field and takes 70000.
    EXPECT_THROW(o.PutUtfString("a", std::string(32768, 'x')), Error);
    EXPECT_NO_THROW(o.PutUtfString("a", std::string(32767, 'x')));
    EXPECT_NO_THROW(o.PutText("t", std::string(70000, 'x')));
}

TEST(SfsCodecLimits, CountsAndLengthsBeyondTheirFieldsAreRefusedAtThePut) {
    SFSObject o;
    EXPECT_THROW(o.PutInt(std::string(256, 'k'), 1), Error);
    EXPECT_NO_THROW(o.PutInt(std::string(255, 'k'), 1));
    // Array counts go up to 65535, twice the range of a string's length, so 65536 is the first
    // refused.
    EXPECT_THROW(o.PutBoolArray("b", std::vector<bool>(65536, true)), Error);
    EXPECT_NO_THROW(o.PutBoolArray("b", std::vector<bool>(65535, true)));
    EXPECT_THROW(o.PutIntArray("i", std::vector<int32_t>(65536)), Error);
    // One element that is too long refuses the whole array, including the valid one before it.
    EXPECT_THROW(o.PutUtfStringArray("s", {"ok", std::string(32768, 'x')}), Error);
    SFSArray a;
    // Fills the array to its last permitted element; the next add must throw and leave the size as
    // it was.
    for (int i = 0; i < 32767; ++i) a.AddInt(i);
    EXPECT_THROW(a.AddInt(0), Error);
    EXPECT_EQ(a.Size(), 32767u);
    // The refused puts left nothing behind.
    EXPECT_EQ(o.GetKeys(), (std::vector<std::string>{std::string(255, 'k'), "b"}));
}

TEST(SfsCodecLimits, NestingBeyondTheDepthLimitIsRefusedByEncoderAndDecoder) {
    auto root = SFSObject::NewInstance();
    auto cur = root;
    // Starts at 1 because the root is already the first level, so the chain ends with kMaxDepth
    // objects and cur at the deepest.
    for (int i = 1; i < kMaxDepth; ++i) {
        auto next = SFSObject::NewInstance();
        cur->PutSFSObject("n", next);
        cur = next;
    }
    const auto ok = root->ToBinary();  // exactly kMaxDepth levels
    EXPECT_NO_THROW(SFSObject::NewFromBinaryData(ok));
    // cur is shared with the chain, so this makes the tree under root one level too deep without
    // touching root itself.
    cur->PutSFSObject("n", SFSObject::NewInstance());
    EXPECT_THROW(root->ToBinary(), Error);
    EXPECT_THROW(root->ToJson(), Error);

    // The same depth made by hand: objects with one key "n" each.
    std::vector<uint8_t> deep;
    // The loop runs kMaxDepth + 1 times and the innermost object follows, which makes kMaxDepth +
    // 2 levels. The bytes are written by hand because the encoder would refuse to produce them.
    for (int i = 0; i <= kMaxDepth; ++i) deep.insert(deep.end(), {0x12, 0x00, 0x01, 0x00, 0x01, 'n'});
    deep.insert(deep.end(), {0x12, 0x00, 0x00});
    EXPECT_THROW(SFSObject::NewFromBinaryData(deep), Error);
    // An object holding itself is caught by the same limit, not by the stack.
    auto self = SFSObject::NewInstance();
    self->PutSFSObject("me", self);
    EXPECT_THROW(self->ToBinary(), Error);
    // The object owns itself through this entry, so its reference count would never reach zero and
    // it would leak.
    self->RemoveElement("me");
}

TEST(SfsCodecLimits, CountsBeyondTheBytesLeftAreRefusedBeforeAllocating) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"object count", {0x12, 0xff, 0xff, 0x00}},
        {"array count", {0x11, 0x7f, 0xff}},
        {"int array", {0x12, 0x00, 0x01, 0x00, 0x01, 'a', 0x0c, 0xff, 0xff, 0, 0, 0, 0}},
        {"byte array", {0x12, 0x00, 0x01, 0x00, 0x01, 'a', 0x0a, 0xff, 0xff, 0xff, 0xff, 1, 2}},
        {"text", {0x12, 0x00, 0x01, 0x00, 0x01, 'a', 0x14, 0x7f, 0xff, 0xff, 0xff, 1}},
        {"key", {0x12, 0x00, 0x01, 0x01, 0x00, 'a'}},
        {"not an object", {0x11, 0x00, 0x00}},
        {"empty", {}},
        {"unknown type", {0x12, 0x00, 0x01, 0x00, 0x01, 'a', 0x15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the codec's own Error passes: running out of memory on a false count would throw
        // another type and fail the test.
        EXPECT_THROW(SFSObject::NewFromBinaryData(c.bytes), Error);
    }
}

TEST(SfsCodecText, JsonIsCompactWithUpperCaseEscapesAndNullTexts) {
    SFSObject o;
    o.PutUtfString("id", "a\"b\\c\b\f\n\r\t\x01");
    o.PutInt("orientation", 2);
    o.PutUtfString("uid", std::nullopt);
    o.PutUtfString("u", "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80~");
    o.PutLong("l", -5000000000);
    o.PutDouble("d", 0.1);
    o.PutFloat("f", 1.5f);
    // JSON has no notation for NaN, so null stands in for it.
    o.PutDouble("nan", std::nan(""));
    auto arr = SFSArray::NewInstance();
    arr->AddBool(true);
    arr->AddNull();
    arr->AddSFSObject(SFSObject::NewInstance());
    o.PutSFSArray("arr", arr);
    o.PutIntArray("ia", {1, -2});
    EXPECT_EQ(o.ToJson(),
              R"({"id":"a\"b\\c\b\f\n\r\t\u0001","orientation":2,"uid":null,"u":"\u00E9\u65E5\uD83D\uDE00~",)"
              R"("l":-5000000000,"d":0.1,"f":1.5,"nan":null,"arr":[true,null,{}],"ia":[1,-2]})");
    // A missing text is stored under the null type and not as an empty string.
    EXPECT_EQ(o.Get("uid")->type, SFSDataType::NULL_);
}

TEST(SfsCodecText, DumpNamesEachValuesTypeAndIndentsNesting) {
    SFSObject o;
    o.PutUtfString("c", "hello");
    auto p = SFSObject::NewInstance();
    p->PutInt("x", 5);
    o.PutSFSObject("p", p);
    // Each level adds a tab: x stands behind two, and the brace closing p behind one.
    EXPECT_EQ(o.GetDump(), "{\n\t(UTF_STRING) c: hello\n\t(SFS_OBJECT) p: {\n\t\t(INT) x: 5\n\t}\n}");
}

TEST(SfsCodecObject, PutsKeepInsertionOrderAndReplaceInPlaceAtAnySize) {
    SFSObject o;
    for (int i = 0; i < 40; ++i) o.PutInt("k" + std::to_string(i), i);
    o.PutInt("k3", 300);  // replaced where it stands, with the index built
    o.PutInt("z", 1);
    // 40 keys and z make 41; the second put of k3 adds none.
    EXPECT_EQ(o.Size(), 41u);
    EXPECT_EQ(o.Entries()[3].first, "k3");
    EXPECT_EQ(o.GetInteger("k3"), 300);
    EXPECT_EQ(o.GetInteger("k39"), 39);
    EXPECT_EQ(o.Entries().back().first, "z");
    // Removing the first entry moves the others down by one, so the lookup of z below fails if
    // stored positions are not updated.
    EXPECT_TRUE(o.RemoveElement("k0"));
    EXPECT_FALSE(o.ContainsKey("k0"));
    EXPECT_EQ(o.GetInteger("z"), 1);
    EXPECT_FALSE(o.GetBool("missing"));
    // A missing array gives a null pointer, which callers must check, while a missing bool above
    // simply reads as false.
    EXPECT_EQ(o.GetByteArray("missing"), nullptr);
}

}  // namespace
