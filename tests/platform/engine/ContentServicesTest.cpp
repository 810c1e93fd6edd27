// The JSON object mapping and the text resources packaged with the application.
#include <gtest/gtest.h>

#include <array>

#include "TempDir.h"
#include "ZipFixture.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/JsonUtility.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"

namespace {

// JsonFields pairs each JSON key with the address of a member of this very object, so the array is
// only good while the object stays alive and in place. std::array deduces one element type, which
// is why an int, a bool, a double and a string all go through the same JsonField.
struct Record {
    int32_t count = 0;
    bool on = false;
    double ratio = 0;
    std::string name;
    auto JsonFields() {
        return std::array{engine::JsonField{"count", &count}, engine::JsonField{"on", &on},
                          engine::JsonField{"ratio", &ratio}, engine::JsonField{"name", &name}};
    }
};

TEST(JsonMapping, MembersByNameAbsentOnesStayZero) {
    // The keys come in another order than in JsonFields, and "extra" has no field there: it is
    // skipped, not reported.
    auto r = engine::JsonUtility::FromJson<Record>(R"({"name": "x", "count": -7, "extra": [1], "on": true, "ratio": 1.5})");
    EXPECT_EQ(r.count, -7);
    EXPECT_TRUE(r.on);
    EXPECT_DOUBLE_EQ(r.ratio, 1.5);
    EXPECT_EQ(r.name, "x");
    // A whole number is accepted for a double member, though the reverse, 1.5 for count, is an
    // error in the next test.
    auto empty = engine::JsonUtility::FromJson<Record>(R"({"ratio": 2})");
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.name, "");
    EXPECT_DOUBLE_EQ(empty.ratio, 2);
    // The text null gives a record with its defaults, while a null for a single member is an
    // error.
    auto null = engine::JsonUtility::FromJson<Record>(" null ");
    EXPECT_EQ(null.count, 0);
    // Both ends of the 32-bit range still fit; one step beyond either is refused in the next test.
    EXPECT_EQ(engine::JsonUtility::FromJson<Record>(R"({"count": 2147483647})").count, 2147483647);
    EXPECT_EQ(engine::JsonUtility::FromJson<Record>(R"({"count": -2147483648})").count, INT32_MIN);
}

TEST(JsonMapping, BadTextAndWrongMembersAreErrors) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Three kinds of failure: text that does not parse, a top level that is no object, and a
    // member of the wrong kind. Text after a complete object and a number too large for a double
    // both count as the first kind.
    for (const Case& c : {Case{"", "invalid JSON"}, Case{"{", "invalid JSON"}, Case{R"({"count": 1} x)", "invalid JSON"}, Case{"6.0E7777", "invalid JSON"},
                          Case{"[1]", "not an object"}, Case{"5", "not an object"}, Case{R"("s")", "not an object"},
                          Case{R"({"count": "5"})", "\"count\" is not a 32-bit integer"},
                          Case{R"({"count": 1.5})", "\"count\" is not a 32-bit integer"},
                          Case{R"({"count": 2147483648})", "\"count\" is not a 32-bit integer"},
                          Case{R"({"count": -2147483649})", "\"count\" is not a 32-bit integer"},
                          Case{R"({"count": null})", "\"count\" is not a 32-bit integer"},
                          Case{R"({"on": 1})", "\"on\" is not a boolean"}, Case{R"({"name": 3})", "\"name\" is not a string"}}) {
        try {
            engine::JsonUtility::FromJson<Record>(c.text);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const engine::JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << ": " << e.what();
        }
    }
}

class PackagedText : public ::testing::Test {
protected:
    // Only the path is set here. The package appears when a test calls Pack, and
    // NoPackageNoResource relies on it never being written.
    void SetUp() override {
        engine::Debug::SetConsoleEcho(false);
        engine::Application::SetPackage((tmp / "game.apk").string(), "assets/");
    }
    void Pack(const std::vector<testsupport::ZipEntry>& entries) { testsupport::WriteZip(tmp / "game.apk", entries); }
    testsupport::TempDir tmp;
};

TEST_F(PackagedText, ResourceOutsideTheAssetFolderAsStored) {
    // The byte order mark and the CRLF must come back untouched, so a loader that tidies text
    // would fail here.
    const std::string bytes = "\xEF\xBB\xBF{\"android\": 4}\r\n";
    // Two entries are called zipVersion.json; the contents tell which one was loaded.
    Pack({{"assets/zipVersion.json", "{\"android\": 1}"}, {"assets/version.txt", "a"}, {"resources/", ""},
          {"resources/zipVersion.json", bytes}, {"resources/sub/deep.txt", "deep"}, {"resources/noext", "x"}});
    auto text = engine::Resources::Load<engine::TextAsset>("zipVersion");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), bytes);
    EXPECT_EQ(text->GetName(), "zipVersion");
    EXPECT_EQ(engine::Resources::Load<engine::TextAsset>("sub/deep")->text(), "deep");
    EXPECT_FALSE(engine::Resources::Load("version"));      // only inside the asset folder
    EXPECT_FALSE(engine::Resources::Load("noext"));        // a resource has an extension
    EXPECT_FALSE(engine::Resources::Load("zipVersion.json"));
    EXPECT_FALSE(engine::Resources::Load(""));
}

TEST_F(PackagedText, NoPackageNoResource) { EXPECT_FALSE(engine::Resources::Load("zipVersion")); }

TEST_F(PackagedText, ABuiltInObjectComesFirst) {
    // Both sources offer the same name, so the text shows which one wins.
    Pack({{"resources/zipVersion.json", "packaged"}});
    engine::Resources::Add("zipVersion", std::make_shared<engine::TextAsset>(std::string("built in")));
    EXPECT_EQ(engine::Resources::Load<engine::TextAsset>("zipVersion")->text(), "built in");
}

}  // namespace
