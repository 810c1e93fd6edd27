/*
 * Checks how calls cross into a native library that is looked up by file and symbol name at run
 * time, and how text, numbers and dictionaries are translated on the way. Zaruzer is the control
 * side: it prepares the answers the library gives, builds dictionaries as the library would, and
 * hands back the received calls as text to compare. A test therefore sets an answer or a handle,
 * goes through the C++ wrapper, then looks at the returned value or the recorded call. The chosen
 * library file is static state shared by the wrappers, so a test that changes it has to put the
 * default back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "LogCapture.h"
#include "ZaruzerControl.h"
#include "native/GameAnalytics.h"
#include "native/KelDirectoryStringString.h"
#include "native/NativeBridge.h"
#include "native/NativeHelper.h"
#include "native/NativeLibrary.h"

using testing::HasSubstr;
using testsupport::Zaruzer;

TEST(NativeLibrary, ExportsEveryEntryOfTheList) {
    // Missing names are collected rather than failing at the first one. The message reads
    // missing.front() only when the check fails, which is also the only time the vector has an
    // element.
    std::vector<std::string> missing;
// Only the name column of the entry list is used. It is turned into a string, so an entry whose
// symbol was renamed on one side alone shows up here and not at its first call.
#define ORV_CHECK_ENTRY(name, result, params, args) \
    if (!Orv::NativeLibrary::OptionalSymbol(#name)) missing.push_back(#name);
    ZARUZER_ENTRIES(ORV_CHECK_ENTRY)
#undef ORV_CHECK_ENTRY
    EXPECT_TRUE(missing.empty()) << missing.front();
}

TEST(NativeLibrary, AMissingFileOrEntryFailsTheCallNamingIt) {
    Orv::GameAnalytics ga;
    // A new path affects a wrapper object that already exists, because the object holds no library
    // of its own: the same ga fails twice below and works again at the end.
    Orv::NativeLibrary::SetFile("/nonexistent/libzaruzer.so");
    try {
        ga.CommitRoleInfo();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("cannot load the native library /nonexistent/libzaruzer.so: "));
        EXPECT_THAT(e.what(), HasSubstr("No such file"));
    }
    // This library loads but exports none of the entries, which separates a failed symbol lookup
    // from the failed load above.
    Orv::NativeLibrary::SetFile(ORV_EMPTY_LIBRARY);
    try {
        ga.CommitRoleInfo();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("has no entry point CGameAnalyticsCommitRoleInfo: "));
        EXPECT_THAT(e.what(), HasSubstr("undefined symbol"));
    }
    // The bridge goes through the same lookup, so its static calls fail in the same way as the
    // analytics object's.
    EXPECT_THROW(Orv::NativeBridge::CallStaticVoidMethod("c", "m", nullptr), std::runtime_error);
    // Without this the later tests in the process would still look for their entries in the empty
    // library. The successful call after it also shows that an earlier failure is not remembered.
    Orv::NativeLibrary::SetFile(Orv::NativeLibrary::DefaultFile());
    EXPECT_NO_THROW(ga.CommitRoleInfo());
    EXPECT_EQ(Zaruzer::Calls("CGameAnalytics"), std::vector<std::string>{"CGameAnalyticsCommitRoleInfo()"});
}

TEST(NativeHelper, ANullDictionaryPassesZeroAndMakesNone) {
    // The counter is compared with its own earlier value, since other tests may already have made
    // dictionaries.
    const int made = Zaruzer::DictionariesMade();
    EXPECT_EQ(Orv::NativeHelper::ToDictionary(static_cast<const Orv::StringDictionary*>(nullptr)), nullptr);
    EXPECT_EQ(Zaruzer::DictionariesMade(), made);
    // The handle 0 reads as an empty dictionary without asking the library.
    auto parsed = Orv::NativeHelper::ParseDictionary(nullptr);
    // A fatal check, because the next line dereferences the result.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Data()->Count(), 0u);
}

TEST(NativeHelper, DictionariesCrossInInsertionOrderBothWays) {
    // The keys are deliberately not in alphabetical order, so a sorting container on the way would
    // be noticed. The values cover a null and an empty text, which must stay different after the
    // round trip.
    Orv::StringDictionary d{{"zeta", "1"}, {"alpha", std::nullopt}, {"mid", ""}};
    ZDict h = Orv::NativeHelper::ToDictionary(&d);
    auto back = Orv::NativeHelper::ParseDictionary(h);
    EXPECT_EQ(*back->Data(), d);
    auto empty = Orv::NativeHelper::ParseDictionary(Zaruzer::MakeDictionary({}));
    EXPECT_EQ(empty->Data()->Count(), 0u);
}

TEST(NativeHelper, NullAndRepeatedKeysFromTheLibraryAreSkippedWithAWarning) {
    testsupport::LogCapture log;
    // The first pair with a key wins. Here a=1 is kept, the null key is dropped, b=2 is kept, and
    // the second a is dropped, so a stays 1 and does not become 3.
    ZDict h = Zaruzer::MakeDictionary({{"a", "1"}, {std::nullopt, "x"}, {"b", "2"}, {"a", "3"}});
    auto parsed = Orv::NativeHelper::ParseDictionary(h);
    EXPECT_EQ(*parsed->Data(), (Orv::StringDictionary{{"a", "1"}, {"b", "2"}}));
    EXPECT_TRUE(log.Contains("a pair with a null key was skipped"));
    EXPECT_TRUE(log.Contains("a repeated key was skipped: a"));
}

TEST(NativeHelper, TextResultsKeepNullApartFromEmptyAndOnlyOneIsTrue) {
    Orv::GameAnalytics ga;
    // Null, empty and filled text need three distinct results: a null answer gives nullopt, while
    // "" gives an optional that holds an empty string.
    Zaruzer::AnswerText("CGameAnalyticsGetOtherInfo", std::nullopt);
    EXPECT_EQ(ga.GetOtherInfo("RoleId"), std::nullopt);
    Zaruzer::AnswerText("CGameAnalyticsGetOtherInfo", "");
    EXPECT_EQ(ga.GetOtherInfo("RoleId"), std::optional<std::string>(""));
    Zaruzer::AnswerText("CGameAnalyticsGetOtherInfo", "gold");
    EXPECT_EQ(ga.GetOtherInfo("RoleId"), std::optional<std::string>("gold"));
    // The library reports a bool as an integer and only exactly 1 counts as true. The values 2 and
    // -1 would both turn true under an ordinary C++ conversion, which is why they are tried.
    for (auto [answer, expected] : {std::pair{1, true}, {2, false}, {0, false}, {-1, false}}) {
        Zaruzer::AnswerInteger("CNativeBridgeCallStaticBoolMethod", answer);
        EXPECT_EQ(Orv::NativeBridge::CallStaticBoolMethod("c", "m", nullptr), expected) << answer;
    }
}

TEST(GameAnalytics, EveryOperationCallsItsEntryOnceWithItsArgumentsInOrder) {
    Orv::GameAnalytics ga;
    // Prepare has no line in the expected list, so it must not reach the library at all.
    ga.Prepare();
    ga.SetOtherInfo("RoleId", "r1");
    ga.CommitRoleRegister("acc");
    ga.CommitRoleInfo();
    ga.CommitCoinUse("gem", 3, 0.5);
    ga.CommitItemUse("sword", 2);
    ga.RoleLevelUpgrade(7);
    ga.RoleNameUpdate(std::nullopt);
    // The empty version value must survive as "version=" in the recorded text. The call after this
    // one passes no dictionary, which arrives as the handle 0 and not as an empty dictionary.
    ga.CommitCustomEvent("ev", std::make_shared<Orv::StringDictionary>(Orv::StringDictionary{{"stepnumid", "s1"}, {"version", ""}}));
    ga.CommitCustomEvent("nil", nullptr);
    ga.CommitMissionBegin("m");
    ga.CommitMissionEnd("m");
    ga.CommitMissionFailed("m", "timeout");
    ga.CommitReward(2.5, "daily");
    EXPECT_EQ(Zaruzer::Calls("CGameAnalytics"),
              (std::vector<std::string>{"CGameAnalyticsSetOtherInfo(\"RoleId\", \"r1\")",
                                        "CGameAnalyticsCommitRoleRegister(\"acc\")",
                                        "CGameAnalyticsCommitRoleInfo()",
                                        "CGameAnalyticsCommitCoinUse(\"gem\", 3, 0.5)",
                                        "CGameAnalyticsCommitItemUse(\"sword\", 2)",
                                        "CGameAnalyticsRoleLevelUpgrade(7)",
                                        "CGameAnalyticsRoleNameUpdate(null)",
                                        "CGameAnalyticsCommitCustomEvent(\"ev\", {stepnumid=s1, version=})",
                                        "CGameAnalyticsCommitCustomEvent(\"nil\", 0)",
                                        "CGameAnalyticsCommitMissionBegin(\"m\")",
                                        "CGameAnalyticsCommitMissionEnd(\"m\")",
                                        "CGameAnalyticsCommitMissionFailed(\"m\", \"timeout\")",
                                        "CGameAnalyticsCommitReward(2.5, \"daily\")"}));
    // The library frees each dictionary when the call that received it returns.
    EXPECT_EQ(Zaruzer::DictionariesLive(), 0);
}
