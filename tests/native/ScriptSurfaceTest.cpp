// The native bridge's classes as scripts use them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "LogCapture.h"
#include "ZaruzerControl.h"
#include "java/JavaHost.h"

using testing::HasSubstr;
using testsupport::Zaruzer;

namespace {
// The smallest package an app can start from here: a main script whose Main does nothing, so
// whatever happens comes from the code a test runs.
testsupport::AppHarness::Files Package() { return {{"Lua64/App/Main.lua", "function Main() end"}}; }

// Gives the message of the error the code raised, or an empty string when it ran through. A
// HasSubstr check on the result therefore also fails when the expected error did not occur.
std::string ErrorOf(testsupport::AppHarness& app, const std::string& code) {
    try {
        app.Run(code);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}
}  // namespace

// Add refuses a repeated or nil key and leaves the content as it was, so the count is still 2
// after both attempts. A nil value is allowed: it stays in the dictionary as the key "a", while
// ToTable cannot show it because a Lua table drops nil values. Data hands out the inner dictionary
// and can be replaced by another one, but not by nil.
TEST(NativeScripts, KelDirectoryStringStringKeepsOrderAndRefusesBadKeysUnchanged) {
    testsupport::AppHarness app(Package());
    app.Run(R"(
        local d = Orv.KelDirectoryStringString.New()
        d:Add("b", "2")
        d:Add("a", nil)
        local ok, err = pcall(function() d:Add("b", "again") end)
        assert(not ok and string.find(tostring(err), "same key"), tostring(err))
        ok, err = pcall(function() d:Add(nil, "x") end)
        assert(not ok and string.find(tostring(err), "key is null"), tostring(err))
        assert(d.Data.Count == 2)
        assert(d.Data:Get("b") == "2" and d.Data:Get("a") == nil)
        local t = d:ToTable()
        assert(t.b == "2" and t.a == nil)
        local keys = {}
        for k, v in d.Data:Pairs() do keys[#keys + 1] = k end
        assert(table.concat(keys, ",") == "b,a", table.concat(keys, ","))
        local other = Std.StringDictionary.New()
        other:Add("z", "26")
        d.Data = other
        assert(d.Data:Get("z") == "26" and not d.Data:ContainsKey("b"))
        assert(string.find(tostring(d), "KelDirectoryStringString"))
        ok, err = pcall(function() d.Data = nil end)
        assert(not ok and d.Data == other)
        assert(next(Orv.KelDirectoryStringString.New():ToTable()) == nil)
    )");
}

TEST(NativeScripts, TheStandardDictionarySetsRemovesAndCounts) {
    testsupport::AppHarness app(Package());
    // Starting from one, two, three, Set changes "two" where it stands and appends the unknown
    // "four"; removing "one" then leaves 4 - 1 = 3 pairs in the order two, three, four. A second
    // Remove answers false, while Get on the missing key raises an error.
    app.Run(R"(
        local d = Std.StringDictionary.New()
        d:Add("one", "1"); d:Add("two", "2"); d:Add("three", "3")
        d:Set("two", "II")      -- in place
        d:Set("four", "4")      -- appended
        assert(d:Remove("one") and not d:Remove("one"))
        assert(d.Count == 3)
        local seen = {}
        for k, v in d:Pairs() do seen[#seen + 1] = k .. "=" .. v end
        assert(table.concat(seen, " ") == "two=II three=3 four=4", table.concat(seen, " "))
        local ok, err = pcall(function() return d:Get("one") end)
        assert(not ok and string.find(tostring(err), "not present"), tostring(err))
    )");
}

TEST(NativeScripts, NilWhereItIsForbiddenIsAScriptErrorBeforeAnyLibraryCall) {
    testsupport::AppHarness app(Package());
    // Clears the calls recorded while the app was starting, so that the empty list below can only
    // speak for the refused calls.
    Zaruzer::Reset();
    EXPECT_THAT(ErrorOf(app, "Orv.NativeBridge.CallStaticVoidMethodByKel('c', 'm', nil)"), HasSubstr("param is nil"));
    EXPECT_THAT(ErrorOf(app, "Orv.NativeBridge.CallStaticBoolMethodByKel('c', 'm', nil)"), HasSubstr("param is nil"));
    EXPECT_THAT(ErrorOf(app, "Orv.DeviceUtil.GetMetaData(nil)"), HasSubstr("param is nil"));
    EXPECT_TRUE(Zaruzer::Calls("CNativeBridge").empty());
    // The global outlives this Run call because all the snippets share one script state. The last
    // line compares against it to show that the refused nil did not replace the object.
    app.Run("held = Orv.SDKCenter.GetGameAnalytics()");
    EXPECT_THAT(ErrorOf(app, "Orv.SDKCenter.SetGameAnalytics(nil)"), HasSubstr("gameAnalysis is nil"));
    app.Run("assert(Orv.SDKCenter.GetGameAnalytics() == held)");
}

TEST(NativeScripts, ScriptsCallTheJavaSideAndAnalyticsThroughTheLibrary) {
    testsupport::AppHarness app(Package());
    // Arguments arrive as text and are parsed here, so the results depend on both values having
    // crossed: 2 + 40 = 42 for the plain dictionary and 1 + 1 = 2 for the one taken from k.Data.
    java::JavaHost::RegisterStatic("com/orv/S", "sum", [](const java::StringMap& a) {
        return java::Value::Int(std::stoi(a.Find("x")->value()) + std::stoi(a.Find("y")->value()));
    });
    java::JavaHost::RegisterStatic("com/orv/S", "two", [](const java::StringMap&) { return java::Value::Bool(false); });
    // Only the calls made by the script below should be in the list that is compared at the end.
    Zaruzer::Reset();
    // The plain calls take a Std.StringDictionary, so the wrapper is passed through its Data,
    // while the ByKel form takes the wrapper itself. An error on the Java side comes back as a
    // script error that pcall can catch.
    app.Run(R"(
        local d = Std.StringDictionary.New()
        d:Add("x", "2"); d:Add("y", "40")
        assert(Orv.NativeBridge.CallStaticIntMethod("com/orv/S", "sum", d) == 42)
        local k = Orv.KelDirectoryStringString.New()
        k:Add("x", "1"); k:Add("y", "1")
        assert(Orv.NativeBridge.CallStaticIntMethod("com/orv/S", "sum", k.Data) == 2)
        assert(Orv.NativeBridge.CallStaticBoolMethodByKel("com/orv/S", "two", k) == false)
        local ok, err = pcall(Orv.NativeBridge.CallStaticStringMethod, "com/orv/S", "absent", nil)
        assert(not ok and string.find(tostring(err), "NoSuchMethodError"), tostring(err))
        local ga = Orv.SDKCenter.GetGameAnalytics()
        ga:Prepare()
        ga:CommitReward(2.5, "quest")
        ga:CommitCoinUse("gem", 3, 0.5)
        ga:CommitCustomEvent("nothing", nil)
        Orv.SDKCenter.SetGameAnalytics(Orv.GameAnalytics.New())
        Orv.SDKCenter.GetGameAnalytics():RoleLevelUpgrade(9)
        Orv.SDKHelp.CommitCustomEvent("ignored", d)
        assert(Orv.SDKHelp.GetIOSVersion() == "")
        assert(Orv.DeviceUtil.DeviceType == "Android" and Orv.DeviceUtil.SystemVersion == Orv.DeviceUtil.Version)
        assert(Orv.DeviceUtil.CPU == 0)
    )");
    // The event sent through SDKHelp is absent, as is Prepare: neither may reach the library. The
    // last entry comes from the replaced analytics object, which shows that the registry hands out
    // the new one.
    EXPECT_EQ(Zaruzer::Calls("CGameAnalytics"),
              (std::vector<std::string>{"CGameAnalyticsCommitReward(2.5, \"quest\")", "CGameAnalyticsCommitCoinUse(\"gem\", 3, 0.5)",
                                        "CGameAnalyticsCommitCustomEvent(\"nothing\", 0)", "CGameAnalyticsRoleLevelUpgrade(9)"}));
}

TEST(NativeScripts, AReverseCallReachesTheNamedGlobalFromALibraryThread) {
    // Declared before the app so that it is listening from the app's start and is destroyed after
    // it.
    testsupport::LogCapture log;
    testsupport::AppHarness app(Package());
    app.Run(R"(
        got = {}
        function OnNative(t) got[#got + 1] = (t.a or "nil") .. ":" .. tostring(t.__lua__function) end
        function Broken() error("broken global") end
        Orv.PermissionManager.DidPermissionGranted = Orv.PermissionManager.DidPermissionGrantedDelegate(function()
          got[#got + 1] = "granted"
        end)
    )");
    // The failing global is called first on purpose: its error must end in the log and must not
    // stop the two reports queued after it.
    ASSERT_TRUE(Zaruzer::FireReverseCall(true, "Orv.LuaNativeBridgeCallback", "OnNativeCallback", {{"__lua__function", "Broken"}}));
    // The "__lua__function" pair chooses the global to call and is taken out before the table is
    // handed over, which is why the script records "1:nil" and not the function's name.
    ASSERT_TRUE(Zaruzer::FireReverseCall(true, "Orv.LuaNativeBridgeCallback", "OnNativeCallback",
                                         {{"a", "1"}, {"__lua__function", "OnNative"}}));
    ASSERT_TRUE(Zaruzer::FireReverseCall(true, "Orv.PermissionManager", "OnPermissionGranted", {}));
    app.Step();
    app.Run(R"(assert(table.concat(got, ",") == "1:nil,granted", table.concat(got, ",")))");
    // The granted callback is used up by one answer: after it has run, the field reads as nil and
    // has to be set again for the next request.
    app.Run("assert(Orv.PermissionManager.DidPermissionGranted == nil)");
    EXPECT_TRUE(log.Contains("broken global"));
}
