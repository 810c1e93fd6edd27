/*
 * Checks a word filter that tests texts for listed words and replaces matches with stars, either
 * exactly or fuzzily, where a word's characters need only occur in order. Filters built from a
 * literal list cover the matching rules. Those that read Lang/badwords.txt need a running app
 * harness first, because the list comes from the app's files. The shared instance and separately
 * made filters are compared for identity and content, from C++ and from Lua.
 */
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "files/FileUtils.h"
#include "native/FilterWord.h"

using Orv::FilterWord;
using testsupport::AppHarness;

namespace {

// Expected results of one filter call. `has` and `masked` are separate because a match need not
// change the text: the word "**" is found in "** and ****", yet starring it gives the same text
// back.
struct FilterCase {
    const char* words;
    std::string text;
    bool fuzzy;
    bool has;
    std::string masked;
};

std::shared_ptr<FilterWord> WithWords(const std::string& words) { return FilterWord::WithList(words); }

}  // namespace

// Fuzzy masking stars every occurrence of each character of a matched word, not just the matched
// run: "abc" on "a-b-c, axe" also stars the a of "axe". Characters are UTF-16 units. 😀 is D83D
// DE00 and 😁 is D83D DE01, so masking the first also stars the shared D83D of the second and
// strands its DE01.
TEST(FilterWord, TestsAndMasksByTheListInOrder) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<FilterCase> cases = {
        {"bad,word", "a bad day", false, true, "a *** day"},
        {"bad,word", "Bad", false, false, "Bad"},  // case-sensitive
        {"bad,word", "words, bad words", false, true, "****s, *** ****s"},
        {"bad", "badbad bad", false, true, "****** ***"},
        {"line\nbreak", "a line\nbreak here", false, true, "a ********** here"},
        {"darn\nheck", "darn", false, false, "darn"},  // no comma: one word, line break included
        {",,x,", "x marks", false, true, "* marks"},  // empty entries never match
        {",,", "anything", true, false, "anything"},
        {"abc", "a-b-c", true, true, "*-*-*"},
        {"abc", "axbxc", true, true, "*x*x*"},
        {"abc", "cab", true, false, "cab"},  // the first c lies before the first b
        {"abc", "a-b-c, axe", true, true, "*-*-*, *xe"},
        {"aa", "banana", true, true, "b*n*n*"},
        {"abc", "a-b-c", false, false, "a-b-c"},
        {"abc,b", "abc b", true, true, "*** *"},  // masked exactly first
        {"**", "** and ****", false, true, "** and ****"},  // a word of stars changes nothing
        {"*a", "x*a*a", true, true, "x****"},
        {"ünï", "xünïx", false, true, "x***x"},
        {"😀", "hi 😀!", false, true, "hi **!"},  // a star per UTF-16 unit
        // Fuzzy masking of a surrogate pair's first half leaves the other emoji's second half alone, as U+FFFD.
        {"😀y", "😀 x y 😁", true, true, "** x * *" + replacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.words) + " / " + c.text);
        // Each case gets its own filter, so no list carries over from the case before.
        auto f = WithWords(c.words);
        EXPECT_EQ(f->HasFilterWord(c.text, c.fuzzy), c.has);
        EXPECT_EQ(f->Filter(c.text, c.fuzzy), c.masked);
    }
}

TEST(FilterWord, TextsWithNothingMaskedComeBackByteForByte) {
    auto f = WithWords("bad");
    // Neither byte can occur in valid UTF-8, so a round trip through UTF-16 would alter the text.
    // Equality therefore shows that an unmatched text is returned as it came.
    const std::string invalid = "fine \xff\xfe text";
    EXPECT_EQ(f->Filter(invalid, true), invalid);
    EXPECT_EQ(f->Filter(std::string(), true), std::string());
    // Null stays null and does not turn into an empty text, which the line above keeps apart.
    EXPECT_EQ(f->Filter(std::nullopt, true), std::nullopt);
    EXPECT_FALSE(f->HasFilterWord(std::nullopt, true));
    EXPECT_FALSE(f->HasFilterWord(std::string(), true));
    // A masked text with an invalid byte reads it as U+FFFD.
    EXPECT_EQ(f->Filter("bad\xff", false), "***\xEF\xBF\xBD");
}

TEST(FilterWord, ReadsTheContentListAndKeepsItWhenAReloadFindsNoFile) {
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}, {"Lang/badwords.txt", "darn,heck"}});
    auto single = FilterWord::CreateInstance();
    ASSERT_TRUE(single->Words());
    EXPECT_EQ(single->Words()->size(), 2u);
    EXPECT_EQ(FilterWord::CreateInstance(), single);
    auto own = FilterWord::New();
    // A filter made with New is a separate object but reads the same file, so it masks "heck"
    // without an Init call here.
    EXPECT_NE(own, single);
    EXPECT_EQ(own->Filter("oh heck", false), "oh ****");

    // With no file anywhere a reload keeps the words; a new filter starts with none.
    app.WriteWritable("Update/Lang/badwords.txt", "other");
    Orv::FileUtils::Instance()->AddSearchPath(app.Writable() + "/Update", true);
    // The new search path and the purge both come before Init, so that its file lookup finds the
    // Update copy and not the packaged one.
    Orv::FileUtils::Instance()->PurgeCachedEntries();
    single->Init();
    // The reloaded list replaces the old one and is not merged with it: "other" is now masked and
    // "darn" passes.
    EXPECT_EQ(single->Filter("other darn", false), "***** darn");

    FilterWord::PurgeInstance();
    // `single` still owns the purged filter, so its address cannot be reused and the inequality
    // proves that a new object was made.
    EXPECT_NE(FilterWord::CreateInstance(), single);
}

TEST(FilterWord, AFilterWithoutAListPassesEverything) {
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
    // The harness package holds no word list, so the filter has null words, not an empty list, and
    // both calls must cope with that.
    auto f = FilterWord::New();
    EXPECT_FALSE(f->Words());
    EXPECT_FALSE(f->HasFilterWord("anything", true));
    EXPECT_EQ(f->Filter("anything", true), "anything");
}

TEST(FilterWord, ScriptsTestAndMaskText) {
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}, {"Lang/badwords.txt", "darn,heck"}});
    app.Run(R"(
        local f = FilterWord.CreateInstance()
        assert(f:HasFilterWord("oh darn", false) == true)
        assert(f:HasFilterWord("dxaxrxn", false) == false)
        assert(f:HasFilterWord("dxaxrxn", true) == true)
        assert(f:Filter("oh darn it", false) == "oh **** it")
        assert(f:Filter(nil, false) == nil)
        local own = FilterWord.New()
        assert(own ~= f and own:Filter("heck", false) == "****")
        FilterWord.PurgeInstance()
        assert(FilterWord.CreateInstance() ~= f)
        assert(tostring(f):find("FilterWord"))
    )");
}
