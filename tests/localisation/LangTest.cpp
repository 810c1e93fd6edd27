/*
 * Checks the language table from its file format up to the components that show its texts. Parse
 * turns one JSON file into a map with lower-cased keys; Get loads the main and extra files on
 * first use and answers from the merged table until Unload. The table and the Arabic switch are
 * static and outlive a harness, so tests that depend on them set them back. The later tests cover
 * the saved language choice, which can drop the table, and the label that fills text components
 * from a key.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "AppHarness.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/ui/Text.h"
#include "files/FileUtils.h"
#include "native/I18nUtils.h"
#include "native/Lang.h"
#include "native/LangLabel.h"

using Orv::Lang;
using testsupport::AppHarness;
using testsupport::LogCapture;

namespace {

const char* kMain = "function Main() end";

// An empty argument leaves that file out of the package altogether, which is how the tests express
// a missing file as opposed to an invalid one.
AppHarness::Files Package(const std::string& main, const std::string& extra) {
    AppHarness::Files files{{"Lua64/App/Main.lua", kMain}};
    if (!main.empty()) files["Lang/lang.json"] = main;
    if (!extra.empty()) files["Lang/lang_extra.json"] = extra;
    return files;
}

struct ParseCase {
    const char* name;
    std::string bytes;
    std::map<std::string, std::string> pairs;  // the table, or empty
    bool table;                                // false: not a table file
    const char* warning;                       // a fragment of the one warning, or null
};

}  // namespace

TEST(Lang, ParsesTableFilesItemByItem) {
    // Two failure levels are kept apart. A JSON object without "lang" still gives a table, empty
    // and with a warning, while broken JSON, a non-object or a "lang" of the wrong type gives
    // null. In "Title=Hello=World" only the first equals sign splits, so the value keeps the
    // second one.
    const std::vector<ParseCase> cases = {
        {"splits at the first equals sign", R"({"lang":["Title=Hello=World"]})", {{"title", "Hello=World"}}, true, nullptr},
        {"lower-cases keys beyond ASCII", R"({"lang":["ÄRGER=x","Key=y"]})", {{"ärger", "x"}, {"key", "y"}}, true, nullptr},
        {"skips items without equals", R"({"lang":["nothing","a=1"]})", {{"a", "1"}}, true, nullptr},
        {"the later item of a key wins", R"({"lang":["a=1","A=2"]})", {{"a", "2"}}, true, nullptr},
        {"backslash-n is a line break", R"({"lang":["two=one\\ntwo"]})", {{"two", "one\ntwo"}}, true, nullptr},
        {"empty key and value", R"({"lang":["=v","k="]})", {{"", "v"}, {"k", ""}}, true, nullptr},
        {"other members are ignored", R"({"other":1,"lang":["a=1"]})", {{"a", "1"}}, true, nullptr},
        {"invalid UTF-8 reads as U+FFFD", "{\"lang\":[\"a=x\xff\"]}", {{"a", "x\xEF\xBF\xBD"}}, true, nullptr},
        {"no lang list: an empty table", R"({"x":[]})", {}, true, "no \"lang\" list"},
        {"not JSON", "{lang:", {}, false, "Lang: "},
        {"not an object", "[1,2]", {}, false, "not a JSON object"},
        {"lang holds numbers", R"({"lang":[1,2]})", {}, false, "Lang: "},
        {"lang is a text", R"({"lang":"a=1"})", {}, false, "Lang: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the count below covers this one Parse call.
        LogCapture log;
        auto table = Lang::Parse(c.bytes);
        // ASSERT, because the block below depends on whether there is a table.
        ASSERT_EQ(table != nullptr, c.table);
        if (table) {
            EXPECT_EQ(table->m_langDict, c.pairs);
            // The raw item list is emptied once its items are in m_langDict, so a loaded table
            // holds the texts once.
            EXPECT_TRUE(table->lang.empty());
        }
        // Exactly one warning on a problem and none otherwise; a second message for the same fault
        // would fail here.
        EXPECT_EQ(log.Count(engine::LogType::Warning), c.warning ? 1 : 0);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning));
        }
    }
}

// Keys are compared after lower-casing, across files too: "SHARED" from the extra file meets
// "shared" from the main one and loses, while "bye" is new and is added. Missing, null and empty
// keys all give an empty text, so callers cannot tell them apart by the result.
TEST(Lang, TheExtraFileAddsOnlyKeysTheMainFileLacks) {
    AppHarness app(Package(R"({"lang":["Greet=Hello","shared=main"]})", R"({"lang":["SHARED=extra","bye=Bye"]})"));
    EXPECT_EQ(Lang::Get("greet"), "Hello");
    EXPECT_EQ(Lang::Get("GREET"), "Hello");
    EXPECT_EQ(Lang::Get("shared"), "main");
    EXPECT_EQ(Lang::Get("bye"), "Bye");
    EXPECT_EQ(Lang::Get("missing"), "");
    EXPECT_EQ(Lang::Get(std::nullopt), "");
    EXPECT_EQ(Lang::Get(""), "");
    EXPECT_FALSE(Lang::EnableArabic);
}

TEST(Lang, AMissingOrInvalidMainFileTurnsOnArabicAndTheExtraFileStillCounts) {
    for (const char* main : {"", "not json"}) {
        SCOPED_TRACE(main);
        // Both statics may hold values from an earlier test or from the previous round. Without
        // the unload, Get could answer from an old table and never try the main file.
        Lang::Unload();
        Lang::EnableArabic = false;
        AppHarness app(Package(main, R"({"lang":["bye=Bye"]})"));
        // This Get performs the load, so it has to come before the check of EnableArabic, which
        // the failed main file switches on.
        EXPECT_EQ(Lang::Get("bye"), "Bye");
        EXPECT_TRUE(Lang::EnableArabic);
    }
}

TEST(Lang, UnloadMakesTheNextGetReadTheFilesAgain) {
    AppHarness app(Package(R"({"lang":["a=old"]})", ""));
    EXPECT_EQ(Lang::Get("a"), "old");
    app.WriteWritable("Update/Lang/lang.json", R"({"lang":["a=new"]})");
    Orv::FileUtils::Instance()->AddSearchPath(app.Writable() + "/Update", true);
    // After the purge a fresh lookup would find the new file, so the old answer below can come
    // only from the loaded table.
    Orv::FileUtils::Instance()->PurgeCachedEntries();
    EXPECT_EQ(Lang::Get("a"), "old");  // still the loaded table
    Lang::Unload();
    EXPECT_FALSE(Lang::IsLoaded());
    EXPECT_EQ(Lang::Get("a"), "new");
}

TEST(Lang, ScriptsReadTextsAndTheArabicSwitch) {
    AppHarness app(Package(R"({"lang":["Hi=Hello"]})", ""));
    app.Run(R"(
        assert(Orv.Lang.Get("hi") == "Hello")
        assert(Orv.Lang.Get(nil) == "")
        assert(Orv.Lang.EnableArabic == false)
        Orv.Lang.EnableArabic = true
        assert(Orv.Lang.EnableArabic == true)
        Orv.Lang.Unload()
        assert(Orv.Lang.Get("HI") == "Hello")
    )");
    EXPECT_TRUE(Lang::EnableArabic);
}

// Choosing a language has two effects with different conditions: the preference is saved on every
// change shown here, but the loaded table is dropped only when the previous language was empty.
TEST(I18nUtils, WritingTheLanguageSavesItAndDropsTheTableOnlyWhenComingFromNone) {
    AppHarness app(Package(R"({"lang":["a=1"]})", ""));
    LogCapture log;
    auto i18n = Orv::I18nUtils::Instance();
    // The starting point the first half relies on: with a language already set, the write below
    // would keep the table.
    ASSERT_EQ(i18n->CurLang(), "");
    // Loads the table, so that IsLoaded being false after the write shows a real drop.
    Lang::Get("a");
    app.Run(R"(Orv.I18nUtils.Instance.CurLang = "de")");
    EXPECT_FALSE(Lang::IsLoaded());
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "=== reset lang!!! ==="));
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "=== set m_curLang is de ==="));
    EXPECT_EQ(engine::PlayerPrefs::GetString("current_lang"), "de");
    EXPECT_EQ(app.Eval<std::string>("Orv.I18nUtils.Instance.CurLang"), "de");

    // From one language to another the loaded table stays.
    Lang::Get("a");
    i18n->SetCurLang("fr");
    EXPECT_TRUE(Lang::IsLoaded());
    EXPECT_EQ(i18n->CurLang(), "fr");
    // The preference is on disk at once.
    std::ifstream prefs(app.Writable() + "/PlayerPrefs.json");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string saved((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
    // The quotes are part of the search, so "fr" has to be a complete JSON string and not a piece
    // of a longer one.
    EXPECT_NE(saved.find("\"fr\""), std::string::npos) << saved;
}

TEST(LangLabel, FillsTheTextAndTextMeshOfItsObjectOrWarnsWithItsPath) {
    AppHarness app(Package(R"({"lang":["ok=Fine"]})", ""));
    LogCapture log;
    auto root = engine::GameObject::Create("Root", true);
    auto item = engine::GameObject::Create("Item", true);
    // The object stays inactive while it is put together, so the label does its work at
    // SetActive(true), when its key and both text components are in place.
    item->SetActive(false);
    item->transform()->SetParent(root->transform());
    auto text = item->AddComponent<engine::ui::Text>();
    auto mesh = item->AddComponent<engine::ui::DistanceFieldText>();
    // The key is upper case while the file has "ok"; the label's lookup ignores case as Get does.
    item->AddComponent<Orv::LangLabel>()->langKey = "OK";
    item->SetActive(true);
    EXPECT_EQ(text->text(), "Fine");
    EXPECT_EQ(mesh->text(), "Fine");

    auto other = engine::GameObject::Create("Other", true);
    other->SetActive(false);
    // Parented before activation, because the warning names the object by its chain of parents:
    // Root/Item/Other/.
    other->transform()->SetParent(item->transform());
    auto blank = other->AddComponent<engine::ui::Text>();
    // Old content shows that a missing key clears the text instead of leaving it untouched.
    blank->SetText("stale");
    other->AddComponent<Orv::LangLabel>()->langKey = "nope";
    other->SetActive(true);
    EXPECT_EQ(blank->text(), "");
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "Root/Item/Other/ LangLable is empty"));
}
