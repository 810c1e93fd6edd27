// Sharing, local and remote push and rewarded ads: the calls scripts make and the library's
// reports reaching script callbacks on the main thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "LogCapture.h"
#include "ZaruzerControl.h"
#include "java/JavaHost.h"
#include "native/Admob.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::Zaruzer;

// Fires a kept callback of the stand-in library from a new thread.
#define FIRE(setter, index, ...)                                                                                 \
    Zaruzer::Control<decltype(&::ZaruzerCtlFire_##setter##_##index)>("ZaruzerCtlFire_" #setter "_" #index)(1, \
                                                                                                   __VA_ARGS__)
// Needed for callbacks without arguments, where the comma before an empty argument list in FIRE
// would not compile. The leading 1 again means a new thread.
#define FIRE0(setter, index) \
    Zaruzer::Control<decltype(&::ZaruzerCtlFire_##setter##_##index)>("ZaruzerCtlFire_" #setter "_" #index)(1)

namespace {
// An empty Main is enough to start the app; the tests run their own snippets afterwards.
testsupport::AppHarness::Files Package() { return {{"Lua64/App/Main.lua", "function Main() end"}}; }

// A script callback that appends what it got to the global `got`, errors as "err(code,text)".
constexpr const char* kRecorder = R"lua(
    got = {}
    function show(v)
        if v == nil then return "nil" end
        if type(v) == "userdata" then
            return "err(" .. v.Domain .. "," .. v.Code .. "," .. v.NativeCode .. "," .. tostring(v.Description) .. ")"
        end
        return tostring(v)
    end
    function recorder(name)
        return function(...)
            local parts = {}
            for i = 1, select("#", ...) do parts[#parts + 1] = show((select(i, ...))) end
            got[#got + 1] = name .. "(" .. table.concat(parts, ",") .. ")"
        end
    end
)lua";

// Joins the recorded callbacks in the order they ran, and gives "" when none did. An error object
// is shown by four fields: domain, code, native code and description. Arguments are counted with
// select("#"), so a trailing nil is still printed.
std::string Got(testsupport::AppHarness& app) { return app.Eval<std::string>("table.concat(got, ' ')"); }
}  // namespace

// Sharing ------------------------------------------------------------------------------------

TEST(Share, ScriptCallsReachTheirEntriesWithTheArgumentsInOrder) {
    testsupport::LogCapture log;
    testsupport::AppHarness app(Package());
    // Fetching the service from the registry is what sets it up: the library is initialised first
    // and then given the three report functions.
    app.Run("share = Orv.SDKCenter.GetShare()");
    EXPECT_TRUE(log.Contains("Share init"));
    EXPECT_THAT(Zaruzer::Calls("CShare"), ElementsAre("CShareInit()", "CShareSetCallback(fn, fn, fn)"));
    // Drops the two setup calls, so that the next list holds only what the script does.
    Zaruzer::Reset();
    // An answer of 2 must read as false and only 1, set further down, as true.
    Zaruzer::AnswerInteger("CShareIsDefault", 2);
    // Covers the ways a missing argument travels: a nil text arrives as null and a nil dictionary
    // as the handle 0. The distinct numbers 1 to 6 and the different texts reveal swapped
    // arguments. The music, video and link methods go to entries whose names end in URL.
    app.Run(R"(
        assert(share:IsDefault() == false)
        share:Prepare()
        share:ShareText("hi", 1)
        share:ShareImage("img", "thumb", "tag", "desc", "title", nil, "act", 2, 3)
        share:ShareMusic("m", "d", "desc", "t", "th", 4)
        share:ShareVideo("v", "desc", "t", "th", 5)
        share:ShareLink("u", "tag", "desc", "t", "th", 6)
        share:ShareLike(nil)
        local d = Std.StringDictionary.New()
        d:Add("a", "1"); d:Add("b", "2")
        share:ShareLike(d)
        share:ShareInvite("link", "descp", "img", d)
    )");
    EXPECT_THAT(Zaruzer::Calls("CShare"),
                ElementsAre("CShareIsDefault()", "CSharePrepare()", "CShareShareText(\"hi\", 1)",
                            "CShareShareImage(\"img\", \"thumb\", \"tag\", \"desc\", \"title\", null, \"act\", 2, 3)",
                            "CShareShareMusicURL(\"m\", \"d\", \"desc\", \"t\", \"th\", 4)",
                            "CShareShareVideoURL(\"v\", \"desc\", \"t\", \"th\", 5)",
                            "CShareShareLinkURL(\"u\", \"tag\", \"desc\", \"t\", \"th\", 6)", "CShareLike(0)",
                            "CShareLike({a=1, b=2})", "CShareInvite(\"link\", \"descp\", \"img\", {a=1, b=2})"));
    Zaruzer::AnswerInteger("CShareIsDefault", 1);
    app.Run("assert(share:IsDefault() == true)");
    // The object before the colon is not counted, so this call passes one argument where two are
    // taken.
    EXPECT_THAT(app.ErrorOf("share:ShareText('x')"), HasSubstr("takes '2' arguments"));
}

TEST(Share, ReportsFromALibraryThreadReachTheRegistrysCallbacksWithTheTextDeciding) {
    testsupport::AppHarness app(Package());
    app.Run(kRecorder);
    // Both a bare function and a function wrapped in the delegate type can be assigned. The second
    // Share object is made later and has a callback too, but "other" must never appear: reports go
    // to the object held by the registry.
    app.Run(R"(
        local share = Orv.SDKCenter.GetShare()
        share.DidShareFinishCallback = recorder("share")
        share.DidLikeFinishCallback = Orv.Share.DidLikeFinish(recorder("like"))
        share.DidInviteFinishCallback = recorder("invite")
        other = Orv.Share.New()
        other.DidShareFinishCallback = recorder("other")
    )");
    // The text alone decides whether a report is an error. "boom" with code 0 gives an error,
    // while an empty or null text with code 5 gives nil, so success cannot be read from the code.
    struct Case {
        int which;
        const char* text;
        int32_t code;
    } cases[] = {{0, "boom", 0}, {0, "", 5}, {0, nullptr, 5}, {1, "no like", 7}, {1, nullptr, 0}, {2, "gone", -3}, {2, "", 0}};
    for (const auto& c : cases) {
        // The choice is written out because the macro pastes the index into a name and cannot take
        // c.which.
        const int fired = c.which == 0   ? FIRE(CShareSetCallback, 0, c.text, c.code)
                          : c.which == 1 ? FIRE(CShareSetCallback, 1, c.text, c.code)
                                         : FIRE(CShareSetCallback, 2, c.text, c.code);
        // Confirms that the library had a callback to fire; without that, a lost registration
        // would look like a lost report.
        ASSERT_EQ(fired, 1);
    }
    app.Step();
    // The reported code fills both the code and the native code, as in err(-5000,7,7,no like). All
    // seven results come in firing order within one frame.
    EXPECT_EQ(Got(app),
              "share(err(-5000,0,0,boom)) share(nil) share(nil) like(err(-5000,7,7,no like)) like(nil) "
              "invite(err(-5000,-3,-3,gone)) invite(nil)");
}

TEST(Share, ARaisingCallbackIsLoggedWithItsPrefixAndTheNextResultStillArrives) {
    testsupport::LogCapture log;
    testsupport::AppHarness app(Package());
    app.Run(kRecorder);
    // The two Operate calls use numbers on either side of the sharing events, 45 and 49, and must
    // have no effect: the recorder shows a single entry at the end.
    app.Run(R"(
        local share = Orv.SDKCenter.GetShare()
        share.DidInviteFinishCallback = function() error("invite broke") end
        share.DidShareFinishCallback = recorder("share")
        Orv.Share.Operate(nil, 45)  -- an ad event: not the sharing service's
        Orv.Share.Operate(nil, 49)
    )");
    // The report whose callback raises is fired first, so the share result after it proves that
    // the frame carried on.
    ASSERT_EQ(FIRE(CShareSetCallback, 2, "x", 1), 1);
    ASSERT_EQ(FIRE(CShareSetCallback, 0, nullptr, 0), 1);
    app.Step();
    EXPECT_EQ(Got(app), "share(nil)");
    EXPECT_TRUE(log.Contains("CShareDidInviteFinishError: "));
    EXPECT_TRUE(log.Contains("invite broke"));
}

// Local push ---------------------------------------------------------------------------------

TEST(LocalPush, MakesNoNativeCallWhenMadeAndForwardsEveryOperation) {
    testsupport::AppHarness app(Package());
    // Two objects are made here, one by the registry and one directly, and neither may touch the
    // library. This service has no reports to register.
    app.Run("push = Orv.SDKCenter.GetLocalPush(); more = Orv.LocalPush.New()");
    EXPECT_TRUE(Zaruzer::Calls("CLocalPush").empty());
    // The spelling CallFuntionBegin is part of both the script name and the library entry, so it
    // cannot be changed on one side only. The begin, parameter, call and end steps are forwarded
    // one by one as they come, not gathered into one call.
    app.Run(R"(
        push:Prepare()
        push:SetOtherInfo("k", nil)
        push:CallFuntionBegin()
        push:AddFunctionParam("p", "1")
        push:CallFunction("fn")
        push:CallFunctionEnd()
        push:SetPush("daily", "Title", "Body", "2026-01-01 08:00", 0)
        push:CancelPush("daily")
    )");
    EXPECT_THAT(Zaruzer::Calls("CLocalPush"),
                ElementsAre("CLocalPushPrepare()", "CLocalPushSetOtherInfo(\"k\", null)", "CLocalPushCallFuntionBegin()",
                            "CLocalPushAddFunctionParam(\"p\", \"1\")", "CLocalPushCallFunction(\"fn\")",
                            "CLocalPushCallFunctionEnd()",
                            "CLocalPushSetPush(\"daily\", \"Title\", \"Body\", \"2026-01-01 08:00\", 0)",
                            "CLocalPushCancelPush(\"daily\")"));
}

// Remote push --------------------------------------------------------------------------------

TEST(RemotePush, RegistersAtEveryConstructionAndForwards) {
    testsupport::AppHarness app(Package());
    // Prepare is called here as well, yet the list holds only the two calls made by the
    // construction, so it makes no native call.
    app.Run("push = Orv.SDKCenter.GetRemotePush(); push:Prepare()");
    EXPECT_THAT(Zaruzer::Calls("CRemotePush"), ElementsAre("CRemotePushInit()", "CRemotePushSetCallback(fn)"));
    // A second object initialises the library and registers the callback again. The calls were not
    // reset in between, so the expected list begins with the first pair.
    app.Run("Orv.RemotePush.New(); push:RegisterPush(); push:UnregisterPush()");
    EXPECT_THAT(Zaruzer::Calls("CRemotePush"),
                ElementsAre("CRemotePushInit()", "CRemotePushSetCallback(fn)", "CRemotePushInit()",
                            "CRemotePushSetCallback(fn)", "CRemotePushRegisterPush()", "CRemotePushUnregisterPush()"));
}

TEST(RemotePush, ATokenWithoutACallbackIsLoggedAndKeptOnly) {
    testsupport::LogCapture log;
    testsupport::AppHarness app(Package());
    // The kept token starts as an empty string and not as nil, so scripts can join it to text
    // before any report has come.
    app.Run("push = Orv.SDKCenter.GetRemotePush(); assert(Orv.RemotePush.m_token == '')");
    // Logging and keeping the token happen as soon as the report arrives, before any frame has
    // run; the checks up to the step depend on that.
    ASSERT_EQ(FIRE(CRemotePushSetCallback, 0, "tok-1"), 1);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "CRemotePushRegisterFinish token:tok-1"));
    app.Run("assert(Orv.RemotePush.m_token == 'tok-1')");
    app.Step();
    // This shorter message belongs to the delivery to a callback. None is set, so even after the
    // frame it must not be there.
    EXPECT_FALSE(log.Contains("RemotePush tok-1"));
    // Scripts can overwrite the kept token, and reading it gives back what they wrote.
    app.Run("Orv.RemotePush.m_token = 'mine'; assert(Orv.RemotePush.m_token == 'mine')");
}

TEST(RemotePush, TokensReachTheCallbackInOrderAndANullTokenArrivesAsNil) {
    testsupport::LogCapture log;
    testsupport::AppHarness app(Package());
    app.Run(kRecorder);
    // The callback records its own argument next to the kept token, which shows when each of the
    // two was set. The extra object made afterwards registers again, but its callback must stay
    // silent.
    app.Run(R"(
        Orv.SDKCenter.GetRemotePush().DidRegisterFinishCallback = function(t)
            got[#got + 1] = show(t) .. "/" .. Orv.RemotePush.m_token
        end
        Orv.RemotePush.New().DidRegisterFinishCallback = recorder("other")
    )");
    // Both tokens are reported before the frame, so that the first is delivered after the second
    // has already been kept.
    ASSERT_EQ(FIRE(CRemotePushSetCallback, 0, "a"), 1);
    ASSERT_EQ(FIRE(CRemotePushSetCallback, 0, "b"), 1);
    app.Step();
    // A null token reaches the callback as nil, while the kept token becomes an empty string,
    // hence "nil/" in the result. Its log line ends right after the colon.
    ASSERT_EQ(FIRE(CRemotePushSetCallback, 0, nullptr), 1);
    app.Step();
    // The token is stored before its event: the second report has overwritten the first.
    EXPECT_EQ(Got(app), "a/b b/b nil/");
    EXPECT_TRUE(log.Has(engine::LogType::Log, "RemotePush a"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "CRemotePushRegisterFinish token:"));
}

TEST(RemotePush, ARaisingCallbackIsLoggedOnceAndTheNextItemRunsInTheSamePass) {
    testsupport::LogCapture log;
    testsupport::AppHarness app(Package());
    app.Run(kRecorder);
    // The failing callback and the recorder belong to different services but share one queue, so
    // the error of one must not hold back the other.
    app.Run(R"(
        Orv.SDKCenter.GetRemotePush().DidRegisterFinishCallback = function() error("token broke") end
        Orv.SDKCenter.GetShare().DidShareFinishCallback = recorder("share")
    )");
    ASSERT_EQ(FIRE(CRemotePushSetCallback, 0, "t"), 1);
    ASSERT_EQ(FIRE(CShareSetCallback, 0, nullptr, 0), 1);
    app.Step();
    EXPECT_EQ(Got(app), "share(nil)");
    // Counted rather than just looked for, because an error caught at two levels would be logged
    // twice.
    int warnings = 0;
    for (const auto& e : log.Entries())
        if (e.type == engine::LogType::Warning && e.message.find("token broke") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

// Rewarded ads -------------------------------------------------------------------------------

TEST(Admob, RegistersItsReportsWhenMadeAndForwards) {
    testsupport::AppHarness app(Package());
    // All six report functions are handed over in one call when the object is made, so none can
    // arrive before the others are known.
    app.Run("ads = Orv.SDKCenter.GetAdmob()");
    EXPECT_THAT(Zaruzer::Calls("CAdmob"), ElementsAre("CAdmobInit()", "CAdmobSetCallback(fn, fn, fn, fn, fn, fn)"));
    // Drops the setup calls; the pair at the end of the next list then comes from the extra object
    // alone, since making one registers again.
    Zaruzer::Reset();
    app.Run("ads:Prepare(); ads:CreateRewardAd('ad-1', nil, 'data'); ads:ShowRewardAd(); Orv.Admob.New()");
    EXPECT_THAT(Zaruzer::Calls("CAdmob"),
                ElementsAre("CAdmobPrepare()", "CAdmobCreateRewardAd(\"ad-1\", null, \"data\")", "CAdmobShowRewardAd()",
                            "CAdmobInit()", "CAdmobSetCallback(fn, fn, fn, fn, fn, fn)"));
}

// The library passes the code before the text for ad errors, the reverse of sharing. As with
// sharing, the text decides: code 9 with a null text gives nil, and code 0 with "late" gives an
// error.
TEST(Admob, EverySixReportsReachItsCallbackFromALibraryThread) {
    testsupport::AppHarness app(Package());
    app.Run(kRecorder);
    // Mixes bare functions with a delegate made by its type. The callback on the extra object
    // would print "other", so its absence shows that only the registry's object receives reports.
    app.Run(R"(
        local ads = Orv.SDKCenter.GetAdmob()
        ads.DidRewardedAdLoadedCallback = recorder("loaded")
        ads.DidRewardedAdFailedToLoadCallback = Orv.Admob.DidRewardedAdFailedToLoad(recorder("failedToLoad"))
        ads.DidRewardedAdOpenedCallback = recorder("opened")
        ads.DidRewardedAdClosedCallback = recorder("closed")
        ads.DidRewardedAdFailedToShowCallback = recorder("failedToShow")
        ads.DidUserEarnedRewardCallback = recorder("earned")
        Orv.Admob.New().DidRewardedAdLoadedCallback = recorder("other")
    )");
    ASSERT_EQ(FIRE0(CAdmobSetCallback, 0), 1);
    // The index is the position among the six registered functions: 1 is a failed load, 4 a failed
    // showing, 5 a reward. Closing is 3 and is fired last here, so the result also proves that
    // delivery follows the firing order and not the index.
    ASSERT_EQ(FIRE(CAdmobSetCallback, 1, 9, "no fill"), 1);
    ASSERT_EQ(FIRE(CAdmobSetCallback, 1, 9, nullptr), 1);
    ASSERT_EQ(FIRE0(CAdmobSetCallback, 2), 1);
    ASSERT_EQ(FIRE(CAdmobSetCallback, 4, 3, ""), 1);
    ASSERT_EQ(FIRE(CAdmobSetCallback, 4, 0, "late"), 1);
    // The reward type is passed on as it is: "" stays an empty text and null becomes nil, with the
    // amount kept in both cases. No error object is made from it.
    ASSERT_EQ(FIRE(CAdmobSetCallback, 5, "coin", 10), 1);
    ASSERT_EQ(FIRE(CAdmobSetCallback, 5, "", 0), 1);
    ASSERT_EQ(FIRE(CAdmobSetCallback, 5, nullptr, 1), 1);
    ASSERT_EQ(FIRE0(CAdmobSetCallback, 3), 1);
    app.Step();
    EXPECT_EQ(Got(app),
              "loaded() failedToLoad(err(-5000,9,9,no fill)) failedToLoad(nil) opened() failedToShow(nil) "
              "failedToShow(err(-5000,0,0,late)) earned(coin,10) earned(,0) earned(nil,1) closed()");
    // The numbers 46 and 39 lie just outside the ad events 40 to 45 and must be ignored. The list
    // is emptied first so that the earlier reports do not hide an unwanted one.
    app.Run("got = {}; Orv.Admob.Operate(nil, 'x', 1, 46); Orv.Admob.Operate(nil, 'x', 1, 39)");
    app.Step();
    EXPECT_EQ(Got(app), "");
}

TEST(Admob, ARaisingCallbackIsLoggedWithItsPrefix) {
    testsupport::LogCapture log;
    testsupport::AppHarness app(Package());
    app.Run(kRecorder);
    app.Run(R"(
        local ads = Orv.SDKCenter.GetAdmob()
        ads.DidRewardedAdFailedToLoadCallback = function(e) error("load handler broke") end
        ads.DidRewardedAdClosedCallback = recorder("closed")
    )");
    ASSERT_EQ(FIRE(CAdmobSetCallback, 1, 2, "x"), 1);
    // Fired after the failing report and delivered in the same frame, so "closed()" shows that the
    // error did not end the pass.
    ASSERT_EQ(FIRE0(CAdmobSetCallback, 3), 1);
    app.Step();
    EXPECT_EQ(Got(app), "closed()");
    bool found = false;
    // One single warning must both begin with the prefix and contain the script's message; rfind
    // with position 0 matches only at the start of the text.
    for (const auto& e : log.Entries())
        found |= e.type == engine::LogType::Warning && e.message.rfind("CAdmobDidRewardedAdFailedToLoadError: ", 0) == 0 &&
                 e.message.find("load handler broke") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST(AdInfo, TheRequestJson) {
    using Orv::AdInfo;
    struct Case {
        const char* label;
        // The braces fill the fields in the order in which the JSON prints them, so a member moved
        // in the struct would shift the values in these rows.
        AdInfo info;
        const char* json;
    } cases[] = {
        {"fresh", AdInfo{}, R"({"id":null,"orientation":0,"uid":null,"mediaExt":null,"extra":null,"adsType":null,"eventId":null})"},
        {"all set", AdInfo{"a", -2, "u", "m", "e", "t", "ev"},
         R"({"id":"a","orientation":-2,"uid":"u","mediaExt":"m","extra":"e","adsType":"t","eventId":"ev"})"},
        {"quote and e-acute", AdInfo{"say \"h\xC3\xA9\"", 1, {}, {}, {}, {}, {}},
         R"({"id":"say \"h\u00E9\"","orientation":1,"uid":null,"mediaExt":null,"extra":null,"adsType":null,"eventId":null})"},
        {"escapes", AdInfo{"\\ \b\f\n\r\t\x01\x7F/~ ", 0, "", {}, {}, {}, {}},
         R"({"id":"\\ \b\f\n\r\t\u0001\u007F/~ ","orientation":0,"uid":"","mediaExt":null,"extra":null,"adsType":null,"eventId":null})"},
        {"beyond U+FFFF and CJK", AdInfo{{}, 0, {}, "\xF0\x9F\x98\x80\xE4\xB8\xAD", {}, {}, {}},
         R"({"id":null,"orientation":0,"uid":null,"mediaExt":"\uD83D\uDE00\u4E2D","extra":null,"adsType":null,"eventId":null})"},
        {"bad bytes", AdInfo{{}, 0, {}, {}, "a\xFF\xC3(\xE2\x82" "b\xED\xA0\x80\xC0\xAF", {}, {}},
         R"({"id":null,"orientation":0,"uid":null,"mediaExt":null,"extra":"a\uFFFD\uFFFD(\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD","adsType":null,"eventId":null})"},
    };
    // The label names the failing row, since the JSON texts look much alike.
    for (const auto& c : cases) EXPECT_EQ(c.info.ToJson(), c.json) << c.label;
    // Longer than the server's short-string field: the request never goes to the server.
    AdInfo longer;
    longer.EventId = std::string(40000, 'x');
    // Worked out from the fresh object: the four letters of null go away, and 40000 characters
    // with two quotes take their place, so the text is neither cut nor escaped.
    EXPECT_EQ(longer.ToJson().size(), 40000 + std::string(cases[0].json).size() - 4 + 2);
}

TEST(AdControl, WatchHandsTheJsonToTheHostActivityAndRefusesNil) {
    testsupport::AppHarness app(Package());
    auto activity = std::make_shared<java::Object>("Activity");
    std::vector<std::string> seen;
    // Records the text only if it came as the single argument; another count or type leaves "?"
    // and fails the comparison.
    activity->RegisterMethod("watchRewardVideoAd", [&](const std::vector<java::Value>& args) {
        seen.push_back(args.size() == 1 && args[0].text ? *args[0].text : "?");
        return java::Value{};
    });
    // Watch finds the activity through this static setting, so it must be in place before the
    // script runs.
    java::HostActivity::SetCurrent(activity);
    app.Run(R"(
        assert(Orv.AdControl.Instance == Orv.AdControl.Instance)
        assert(Orv.AdControl.New == nil and Orv.AdControl.WatchInfo == nil)
        local info = Orv.AdInfo.New()
        assert(info.AdID == nil and info.Orientation == 0)
        info.AdID = 'q"' ; info.Orientation = 2; info.EventId = "\195\169"
        Orv.AdControl.Instance:Watch(info)
    )");
    EXPECT_THAT(seen, ElementsAre(R"({"id":"q\"","orientation":2,"uid":null,"mediaExt":null,"extra":null,"adsType":null,"eventId":"\u00E9"})"));
    EXPECT_THAT(app.ErrorOf("Orv.AdControl.Instance:Watch(nil)"), HasSubstr("info is nil"));
    // This activity has no watchRewardVideoAd, so the missing method must come back to the script
    // as an error that names it.
    java::HostActivity::SetCurrent(std::make_shared<java::Object>("Activity"));
    EXPECT_THAT(app.ErrorOf("Orv.AdControl.Instance:Watch(Orv.AdInfo.New())"), HasSubstr("watchRewardVideoAd"));
    // Still one entry: neither the nil nor the call to the second activity reached the recorded
    // method.
    EXPECT_EQ(seen.size(), 1u);
}

TEST(GameVoice, ScriptsGetTheObjectWithoutMembers) {
    testsupport::AppHarness app(Package());
    // Scripts can hold the object and compare it with nil, but nothing more: its type is not
    // published under Orv, and calling a method on it raises an error, which pcall turns into
    // false.
    app.Run(R"(
        local voice = Orv.SDKCenter.GetGameVoice()
        assert(voice ~= nil)
        assert(Orv.GameVoice == nil)
        assert(not pcall(function() return voice:Prepare() end))
    )");
}
