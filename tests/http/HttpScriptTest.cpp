// The transfer classes as scripts reach them.
#include <gmock/gmock.h>

#include "AppHarness.h"
#include "LoopbackServer.h"
#include "StepUntil.h"

using testsupport::LoopbackServer;
using ::testing::HasSubstr;

namespace {

// Runs script text inside a booted app against the loopback server. A failed expectation raises a
// script error, and results that arrive later are kept in script globals for the next chunk to
// check.
struct HttpScript : ::testing::Test {
    std::unique_ptr<testsupport::AppHarness> app;
    LoopbackServer server;
    void SetUp() override {
        app = std::make_unique<testsupport::AppHarness>(testsupport::AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
        // Level 2 makes an error point at the script line that called the helper. The find is a
        // plain one, so characters such as dots and brackets in the expected text are not read as
        // a pattern.
        app->Run(R"(
            function expect_eq(a, b) if a ~= b then error("expected " .. tostring(b) .. ", got " .. tostring(a), 2) end end
            function expect_error(fn, text)
                local ok, err = pcall(fn)
                if ok or not tostring(err):find(text, 1, true) then error("no error with " .. text .. ": " .. tostring(err), 2) end
            end
        )");
    }
    // Evaluates a script condition once per check while frames are stepped. The result is turned
    // into a real boolean, passed through the global __done and popped again, so repeated checks
    // do not grow the Lua stack.
    bool Until(const std::string& condition) {
        return testsupport::StepUntil(app->Driver(), [&] {
            app->Run("__done = (" + condition + ") and true or false");
            lua_State* L = app->State().L();
            lua_getglobal(L, "__done");
            const bool done = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
            return done;
        });
    }
};

TEST_F(HttpScript, ADownloadAndADataRequestReportToScriptFunctions) {
    server.Set("/f", LoopbackServer::Answer("0123456789"));
    server.Set("/d", LoopbackServer::Answer("text"));
    // These are globals on purpose: a local would end with its chunk and be out of reach for the
    // Run calls that follow.
    app->Run("base = '" + server.Url("") + "'; out = '" + app->Writable() + "/dl/f.bin'");
    // Callbacks are given both as a plain function and as a wrapped delegate, and both forms must
    // work. The rawequal test checks that the callback gets the very object the script made, not a
    // second wrapper. Adding a parameter name twice must raise an error and not replace the first
    // value.
    app->Run(R"(
        fin = nil
        task = Orv.HttpDownloadTask.New(base .. "/f")
        assert(tostring(task) == "Orv.HttpDownloadTask")
        task.OnTaskProgressCallback = Orv.HttpDownloadTask.OnTaskProgress(function(t, c, s) assert(s == 10) end)
        task.OnTaskFinishCallback = function(t, e, d) fin = { e = e, d = d, same = rawequal(t, task) } end
        task:DownloadToFile(2, out)
        size = nil
        task:GetFileSizeAsyn(Std.Action_long(function(s) size = s end))

        req = Orv.HttpRequest.New(base .. "/d")
        req:AddParam("a", "1")
        expect_eq(req:GetFinalURL().Url, base .. "/d?a=1")
        expect_eq(req.Timeout, 20)
        expect_eq(req.HttpBody, nil)
        expect_error(function() req:AddParam("a", "2") end, "already added")
        got = nil
        data = Orv.HttpDataTask.New()
        data.OnTaskFinishCallback = Orv.HttpDataTask.OnDataTaskFinish(function(t, text, err) got = { text = text, err = err } end)
        data:Start(req)

        u = Orv.HttpURL.New()
        u:Parse("https://h:1/x")
        expect_eq(u.Host, "h"); expect_eq(u.Port, "1"); expect_eq(u.IsHttps, true)
        u:ReplaceHostWithPort("k")
        expect_eq(u.Url, "https://k/x")
    )");
    // Three independent requests are under way, and their order is open, so the wait covers all of
    // them before any result is read.
    ASSERT_TRUE(Until("fin ~= nil and got ~= nil and size ~= nil"));
    app->Run(R"(
        expect_eq(fin.e, nil); expect_eq(fin.d, nil); expect_eq(fin.same, true)
        expect_eq(task.CurProcess, 100)
        expect_eq(tostring(size), "10")
        expect_eq(got.text, "text"); expect_eq(got.err, nil)
    )");
}

TEST_F(HttpScript, WebRequestUtilsAndTheTranslatorAnswerScripts) {
    server.Set("/t", LoopbackServer::Answer("hello"));
    app->Run("base = '" + server.Url("") + "'");
    // The routine from GetText is only created, not started, so just the two RequestGetText calls
    // add to texts. A missing page still calls back, with an empty string.
    app->Run(R"(
        texts = {}
        local w = Orv.WebRequestUtils.Instance
        assert(w == Orv.WebRequestUtils.Instance)
        w:RequestGetText(base .. "/t", function(s) texts[#texts + 1] = s end)
        w:RequestGetText(base .. "/missing", Std.Action_string(function(s) texts[#texts + 1] = s end))
        bytes = nil
        w:RequestGetData(base .. "/t", Std.Action_bytes(function(b) bytes = b end))
        routine = w:GetText(base .. "/t", function(s) end)
        assert(routine ~= nil)
        detect = nil
        Orv.GoogleTranslator.Instance:DetectText("x", Orv.GoogleTranslator.DelegateDetect(function(ok, t) detect = { ok, t } end))
    )");
    ASSERT_TRUE(Until("#texts == 2 and bytes ~= nil and detect ~= nil"));
    // The two answers can come in either order. Sorting puts the empty one of the missing page
    // first.
    app->Run(R"(
        table.sort(texts)
        expect_eq(texts[1], ""); expect_eq(texts[2], "hello")
        expect_eq(bytes.Length, 5)
        expect_eq(detect[1], false); expect_eq(detect[2], "")  -- no key is set
    )");
}

}  // namespace
