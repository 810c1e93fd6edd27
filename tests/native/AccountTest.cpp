// The account service: its forwarders, the five reports from a library thread and the
// main-thread dispatch to the registry's object, as scripts reach them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "LogCapture.h"
#include "ZaruzerControl.h"
#include "native/Account.h"
#include "native/SDKCenter.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::AppHarness;
using testsupport::LogCapture;
using testsupport::Zaruzer;

namespace {

// Every callback records what it got as one text in `got`.
const char* kMain = R"(
got = {}
local function note(s) got[#got + 1] = s end
local function err(e)
  if e == nil then return "nil" end
  return e.Domain .. "/" .. e.Code .. "/" .. e.NativeCode .. "/" .. tostring(e.Description)
end
function Main()
  local a = Orv.SDKCenter.GetAccount()
  a.DidLoginFinishedCallback = function(e) note("login " .. err(e)) end
  a.DidLoginCancelCallback = function() note("cancel") end
  a.DidLogoutFinishedCallback = function(from) note("logout " .. from .. " held " .. Orv.Account.GetLogoutFrom()) end
  a.DidBindingFinishedCallback = Orv.Account.DidBindingFinished(function(e) note("binding " .. err(e)) end)
  a.DidAntiAddictionQueryFinishedCallback = function(r) note("anti " .. r) end
end
)";

// Each test starts from this script, whose Main sets all five callbacks on the registry's account.
AppHarness::Files Package() { return {{"Lua64/App/Main.lua", kMain}}; }

// Joins the notes in order of arrival, so one comparison covers content, order and count; an empty
// text means that no callback ran.
std::string Got(AppHarness& app) { return app.Eval<std::string>("table.concat(got, ';')"); }

using LoginFire = int32_t (*)(int32_t, int32_t, const char*);
using BindingFire = int32_t (*)(int32_t, const char*, int32_t);
using IntFire = int32_t (*)(int32_t, int32_t);
using NoArgFire = int32_t (*)(int32_t);

}  // namespace

TEST(Account, TheRegistrysAccountAnnouncesItselfAndHandsTheLibraryItsFiveReports) {
    // The capture comes before the harness, because the account announces itself while the app
    // starts up.
    LogCapture log;
    AppHarness app(Package());
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Account init"));
    // The order counts: the library is initialised first and given its callbacks second, both by
    // the account's construction.
    EXPECT_THAT(Zaruzer::Calls("CAccount"), ElementsAre("CAccountInit()", "CAccountSetCallback(fn, fn, fn, fn, fn)"));
    // The call text shows only "fn" for each slot, so this checks separately that all five hold a
    // callback.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Zaruzer::HasCallback("CAccountSetCallback", i)) << i;
}

// Each report is fired through the library's control functions and passes through two steps: it is
// queued when it arrives, then turned into a script call on the next pass. Login and binding use
// opposite rules for success, and the table covers both sides of each.
TEST(Account, ReportsFromALibraryThreadReachTheScriptCallbacksByTheirRecordRules) {
    AppHarness app(Package());
    LogCapture log;
    // The number at the end of each control name is the position of the callback in
    // CAccountSetCallback, so these five follow the registration order.
    auto login = Zaruzer::Control<LoginFire>("ZaruzerCtlFire_CAccountSetCallback_0");
    auto cancel = Zaruzer::Control<NoArgFire>("ZaruzerCtlFire_CAccountSetCallback_1");
    auto logout = Zaruzer::Control<IntFire>("ZaruzerCtlFire_CAccountSetCallback_2");
    auto binding = Zaruzer::Control<BindingFire>("ZaruzerCtlFire_CAccountSetCallback_3");
    auto anti = Zaruzer::Control<IntFire>("ZaruzerCtlFire_CAccountSetCallback_4");
    // Expected errors read Domain/Code/NativeCode/Description. Login with code 5 and a null text
    // is a success because there is no text, while code 0 with "bad" is an error: -5000/0/0/bad.
    // Binding takes its text before its code and goes by the code: 0 succeeds despite "fine", and
    // 7 with an empty text fails. A null text becomes an empty description, not nil.
    struct Case {
        std::function<void()> fire;
        std::string expected;
    } cases[] = {
        {[&] { login(1, -1, ""); }, "login nil"},  // the text decides: no text, success
        {[&] { login(1, 5, nullptr); }, "login nil"},
        {[&] { login(1, 0, "bad"); }, "login -5000/0/0/bad"},
        {[&] { login(1, 12, "locked"); }, "login -5000/12/12/locked"},
        {[&] { cancel(1); }, "cancel"},
        {[&] { logout(1, 3); }, "logout 3 held 3"},  // stored before the event went out
        {[&] { binding(1, "fine", 0); }, "binding nil"},  // the code decides
        {[&] { binding(1, "", 7); }, "binding -5000/7/7/"},
        {[&] { binding(1, nullptr, 8); }, "binding -5000/8/8/"},
        {[&] { anti(1, 9); }, "anti 9"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Empties the notes, so that each case is compared on its own.
        app.Run("got = {}");
        c.fire();
        EXPECT_EQ(Got(app), "");  // nothing before the main thread's next pass
        app.Step();
        EXPECT_EQ(Got(app), c.expected);
    }
    // The incoming code and text are logged even when the report counts as a success, as with this
    // -1.
    EXPECT_TRUE(log.Has(engine::LogType::Log, "ErrorCode:-1Error:"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "ErrorCode:12Error:locked"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "CAccountDidLogoutFinished 3"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "sssssssss"));
    // The value stays readable after the event, through the static getter as well.
    EXPECT_EQ(Orv::Account::GetLogoutFrom(), 3);
}

TEST(Account, AnUnsetLoginCallbackWarnsAndIsNotReplayedAndARaisingCallbackIsLoggedWithItsPrefix) {
    AppHarness app(Package());
    LogCapture log;
    app.Run(R"(
        local a = Orv.SDKCenter.GetAccount()
        a.DidLoginFinishedCallback = nil
        a.DidLogoutFinishedCallback = function(from) error("logout handler broke") end
    )");
    // Three reports are queued before a single pass: one without a callback, one whose callback
    // raises and one that works. Only the last may leave a note, which shows that neither of the
    // others stops the queue.
    Zaruzer::Control<LoginFire>("ZaruzerCtlFire_CAccountSetCallback_0")(1, 0, "");
    Zaruzer::Control<IntFire>("ZaruzerCtlFire_CAccountSetCallback_2")(1, 4);
    Zaruzer::Control<IntFire>("ZaruzerCtlFire_CAccountSetCallback_4")(1, 1);
    app.Step();
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "Not DidLoginFinished CallBack!"));
    bool prefixed = false;
    // The prefix must open the message and the script's own error text must follow in the same
    // one. The search goes through all messages because the rest of the error text is not fixed
    // here.
    for (const auto& m : log.Messages())
        prefixed |= m.rfind("CAccountDidLogoutFinishedError: ", 0) == 0 && m.find("logout handler broke") != std::string::npos;
    EXPECT_TRUE(prefixed);
    EXPECT_EQ(Got(app), "anti 1");  // the next event went through
    // Sets the callback after its report has been handled. Two further passes add no note, so the
    // login result was dropped and not kept waiting.
    app.Run(R"(Orv.SDKCenter.GetAccount().DidLoginFinishedCallback = function(e) got[#got + 1] = "late" end)");
    app.Steps(2);
    EXPECT_EQ(Got(app), "anti 1");
    app.Run("Orv.Account.Operate(nil, 0, 15)");  // no such event: nothing
    EXPECT_EQ(Got(app), "anti 1");
}

TEST(Account, ForwardersPassTheirArgumentsAndConvertTheLibrarysAnswers) {
    AppHarness app(Package());
    LogCapture log;
    // Clears the calls recorded during start-up, so that the full list below begins with the
    // script's first call.
    Zaruzer::Reset();
    Zaruzer::AnswerText("CAccountGetId", "player-7");
    // Only 1 converts to true: the answers 2 and -1 both give false in the script's check.
    Zaruzer::AnswerInteger("CAccountIsDefault", 2);
    Zaruzer::AnswerInteger("CAccountHasUserCenter", 1);
    Zaruzer::AnswerInteger("CAccountHasExitWindow", -1);
    // A flat list of keys and values, so the count passed below is 2 pairs and not 4 texts. The
    // script sorts what it reads, because Lua's pairs promises no order.
    const char* pairs[] = {"b", "2", "a", "1"};
    Zaruzer::Control<decltype(&ZaruzerCtlAnswerDictionary)>("ZaruzerCtlAnswerDictionary")("CAccountGetAllSyncParam", pairs, 2);
    // SessionId has no prepared answer and arrives as nil, not as an empty text. ShowToolbar picks
    // its library function by argument count: one argument calls CAccountShowToolbar, two call the
    // variant with a place.
    app.Run(R"(
        local a = Orv.SDKCenter.GetAccount()
        assert(a:AccountId() == "player-7")
        assert(a:SessionId() == nil)
        assert(a:IsDefault() == false and a:HasUserCenter() == true and a:HasExitWindow() == false)
        a:ShowToolbar(true)
        a:ShowToolbar(false, 2)
        a:CreateIosButton(0, 0, 10, 10, 4, 1)
        a:ShowIosButton(true)
        a:CallFuntionBegin()
        a:AddFunctionParam("k", "v")
        a:CallFunction("open")
        a:CallFunctionEnd()
        a:SetSyncParam("s", nil)
        local all = a:GetAllSyncParam()
        local keys = {}
        for k, v in pairs(all:ToTable()) do keys[#keys + 1] = k .. "=" .. v end
        table.sort(keys)
        assert(table.concat(keys, ",") == "a=1,b=2", table.concat(keys, ","))
        a:Login()
    )");
    // Complete and in order, so it also shows what does not reach the library: the two iOS button
    // calls leave no entry. A nil sync value is passed on as null.
    EXPECT_THAT(Zaruzer::Calls("CAccount"),
                ElementsAre("CAccountGetId()", "CAccountGetSessionId()", "CAccountIsDefault()", "CAccountHasUserCenter()",
                            "CAccountHasExitWindow()", "CAccountShowToolbar(1)", "CAccountShowToolbarWithPlace(0, 2)",
                            "CAccountCallFuntionBegin()", "CAccountAddFunctionParam(\"k\", \"v\")",
                            "CAccountCallFunction(\"open\")", "CAccountCallFunctionEnd()", "CAccountSetSyncParam(\"s\", null)",
                            "CAccountGetAllSyncParam()", "CAccountLogin()"));
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "GetAllSyncParam 2222"));
    // Neither zero nor three arguments fit a form of ShowToolbar, and the script gets an error
    // naming the method instead of a call with defaults.
    for (const char* call : {"a:ShowToolbar()", "a:ShowToolbar(true, 1, 2)"}) {
        // Stays empty if Run does not throw, and the check below then fails, so a missing error
        // cannot go unnoticed.
        std::string error;
        try {
            app.Run(std::string("local a = Orv.SDKCenter.GetAccount() ") + call);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_THAT(error, HasSubstr("invalid arguments to method: Orv.Account.ShowToolbar")) << call;
    }
}

TEST(Account, AFurtherAccountRepeatsTheConstructionButResultsReachOnlyTheRegistrysOne) {
    AppHarness app(Package());
    // Removes the first account's start-up calls, so the pair expected below can come only from
    // the new one.
    Zaruzer::Reset();
    app.Run(R"(
        other = Orv.Account.New()
        other.DidLogoutFinishedCallback = function(from) got[#got + 1] = "other " .. from end
    )");
    EXPECT_THAT(Zaruzer::Calls("CAccount"), ElementsAre("CAccountInit()", "CAccountSetCallback(fn, fn, fn, fn, fn)"));
    // The library was last given callbacks by `other`, yet the report goes to the account held by
    // the registry. No "other 6" note appears, `other` keeps logoutFrom at 0, and the registry's
    // account holds 6.
    Zaruzer::Control<IntFire>("ZaruzerCtlFire_CAccountSetCallback_2")(1, 6);
    app.Step();
    EXPECT_EQ(Got(app), "logout 6 held 6");
    EXPECT_EQ(app.Eval<int>("other.logoutFrom"), 0);
    EXPECT_EQ(app.Eval<int>("Orv.SDKCenter.GetAccount().logoutFrom"), 6);
}
