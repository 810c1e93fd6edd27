// The web-view manager over the view stand-in: pages from files and a loopback server, the
// view made once from its template, the show 0.1 s after each finished page, the logged events,
// the drive operations, and the script surface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "LoopbackServer.h"
#include "LuaHarness.h"
#include "StepUntil.h"
#include "TempDir.h"
#include "engine/GameObject.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "native/WebViewMgr.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"
#include "webview/WebViewObject.h"

namespace {

using Orv::WebViewMgr;
using testing::HasSubstr;
using testsupport::LoopbackServer;
using webview::WebViewObject;

// Sends a web-view manager to pages from files and a loopback server, then checks the view it
// made, the order of the logged lines and the same surface seen from scripts. The usual path is
// MakeManager, then SetUrl, then Settled, which steps frames until the view has no load pending. A
// finished page is shown only after a further wait on frame time, so tests step more frames before
// they expect a visible view. Logged lines gather in one capture, which tests clear when earlier
// lines would spoil their counts. The script tests derive from the same fixture and add a Lua
// state.
class WebView : public ::testing::Test {
protected:
    testsupport::FrameDriver frames;
    testsupport::LogCapture logs;
    testsupport::TempDir dir;

    void SetUp() override { WebViewMgr::RegisterType(); }

    // The object's name matters: the script test finds the manager by "WebView". Passing false
    // leaves the template unset, which is how the failure tests start.
    std::shared_ptr<WebViewMgr> MakeManager(bool withTemplate = true) {
        auto go = engine::GameObject::Create("WebView", true);
        auto rect = std::static_pointer_cast<engine::RectTransform>(go->transform());
        // The view's frame is later compared with this size, 640 by 360.
        rect->sizeDelta = {640, 360};
        auto mgr = go->AddComponent<WebViewMgr>();
        if (withTemplate) mgr->webViewTemplate = engine::Resources::Load<engine::GameObject>(WebViewMgr::kTemplatePath);
        return mgr;
    }
    std::string FileUrl(const std::string& name, const std::string& body) {
        const auto path = dir.path() / name;
        // The unnamed stream is destroyed at the end of this statement, so the body is flushed and
        // closed before the address is handed out.
        std::ofstream(path, std::ios::binary) << body;
        return "file://" + path.string();
    }
    // The lines the manager and its view wrote, in order.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start, so this is a prefix test. Lines from
        // other parts of the engine are dropped unless they begin with one of the two prefixes.
        for (const auto& m : logs.Messages())
            if (m.rfind("WebViewMgr: ", 0) == 0 || m.rfind("On", 0) == 0) out.push_back(m);
        return out;
    }
    // Needs a view to exist already, since the poll dereferences it: call SetUrl first. No pending
    // load means that each load ended, whether it finished or failed, and says nothing yet about
    // the view being visible.
    bool Settled(const std::shared_ptr<WebViewMgr>& mgr) {
        return testsupport::StepUntil(frames, [&] { return mgr->webView()->pendingLoads() == 0; });
    }
};

// A 404 answer still counts as a finished page and its body is shown. Only an address that gives
// no answer at all, or has an unsupported scheme, ends in the error event and leaves the view
// hidden and empty.
TEST_F(WebView, EachAddressFinishesWithItsStatusOrFailsWithItsError) {
    LoopbackServer server;
    server.Set("/page", LoopbackServer::Answer("<p>hi</p>", 200, "text/html"));
    server.Set("/gone", LoopbackServer::Answer("not here", 404, "text/html"));
    const std::string file = FileUrl("page.html", "<p>file</p>");
    struct Case {
        std::string url;
        // Compared as a prefix, so the two cases with code -1 can stop before the error text,
        // whose wording the test leaves open.
        std::string logged;  // the line after page started
        std::string body;    // what the view shows; empty: not shown
    } cases[] = {
        {file, "OnPageFinished statusCode:statusCode:200,url" + file, "<p>file</p>"},
        {server.Url("/page"), "OnPageFinished statusCode:statusCode:200,url" + server.Url("/page"), "<p>hi</p>"},
        {server.Url("/gone"), "OnPageFinished statusCode:statusCode:404,url" + server.Url("/gone"), "not here"},
        // Nothing listens on port 1 of the loopback address.
        {"http://127.0.0.1:1/x", "OnPageErrorReceived:errorCode:-1,errorMessage", ""},
        {"file://" + (dir.path() / "missing.html").string(), "OnPageErrorReceived:errorCode:-1,errorMessage", ""},
        {"ftp://127.0.0.1/x", "OnPageErrorReceived:errorCode:-2,errorMessageunsupported address: ftp://127.0.0.1/x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto mgr = MakeManager();
        // Drops the lines of the previous case, so that exactly four remain: getting, making,
        // started and the outcome.
        logs.Clear();
        mgr->SetUrl(c.url);
        ASSERT_TRUE(Settled(mgr));
        auto view = mgr->webView();
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], "WebViewMgr: getting the view");
        EXPECT_EQ(lines[1], "WebViewMgr: making the view from its template");
        EXPECT_EQ(lines[2], "OnPageStarted:" + c.url);
        EXPECT_EQ(lines[3].rfind(c.logged, 0), 0u) << lines[3];
        // Picks the cases with code -1, whose expected line stops right before the text. The case
        // with code -2 spells its text out in full, so it is not held to be longer.
        if (c.logged.ends_with("errorMessage")) {
            EXPECT_GT(lines[3].size(), c.logged.size()) << "the transfer's text follows";
        }
        EXPECT_FALSE(view->visible());  // not yet: the show waits 0.1 s
        // Twelve steps of 0.01 s make 0.12 s, just past the 0.1 s wait.
        frames.Steps(12, 0.01f);
        EXPECT_EQ(view->visible(), !c.body.empty());
        EXPECT_EQ(view->body(), c.body);
        if (!c.body.empty()) {
            EXPECT_EQ(view->url(), c.url);
            EXPECT_FALSE(view->lastShowFaded());
            EXPECT_EQ(view->lastShowEdge(), webview::Edge::None);
        }
        // Destroyed at once, so that no manager or view of this case lives on into the next one.
        engine::Object::DestroyImmediate(mgr->gameObject());
    }
}

// Both addresses are set before any frame is stepped. Each call asks for the view, but only the
// first has to make it, hence two "getting" lines and one "making" line.
TEST_F(WebView, TwoPagesMakeOneViewAndEachFinishedPageShowsItATenthOfASecondLater) {
    auto mgr = MakeManager();
    const std::string a = FileUrl("a.html", "a"), b = FileUrl("b.html", "b");
    mgr->SetUrl(a);
    mgr->SetUrl(b);
    ASSERT_TRUE(Settled(mgr));
    auto view = mgr->webView();
    const auto lines = Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "WebViewMgr: getting the view"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "WebViewMgr: making the view from its template"), 1);
    EXPECT_EQ(mgr->gameObject()->transform()->childCount(), 1);
    EXPECT_EQ(view->showCount(), 0);
    // 0.05 s after settling is short of the wait; the ten steps below bring it to 0.15 s. The
    // second page does not cancel the show of the first, so two shows are counted.
    frames.Steps(5, 0.01f);
    EXPECT_EQ(view->showCount(), 0);
    frames.Steps(10, 0.01f);
    EXPECT_EQ(view->showCount(), 2);  // both waits ran out, each showed
    EXPECT_TRUE(view->visible());
}

TEST_F(WebView, TheViewIsLaidOverTheManagerWithItsSettings) {
    auto mgr = MakeManager();
    mgr->SetLogLevel(3);
    EXPECT_EQ(mgr->webView(), nullptr) << "the log level makes no view";
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(WebViewObject::logLevel(), 3);
    // The first domain call makes the view, where SetLogLevel above did not. No address is set in
    // this test, so the view stays hidden at the end.
    mgr->AddSslExceptionDomain("a.test");
    mgr->AddSslExceptionDomain("b.test");
    mgr->RemoveSslExceptionDomain("a.test");
    mgr->AddPermissionTrustDomain("c.test");
    // Removing a domain that was never added is accepted and leaves the set as it was.
    mgr->RemovePermissionTrustDomain("d.test");
    auto view = mgr->webView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->gameObject()->transform()->parent(), mgr->transform());
    EXPECT_EQ(view->sslExceptionDomains(), (std::set<std::string>{"b.test"}));
    EXPECT_EQ(view->permissionTrustDomains(), (std::set<std::string>{"c.test"}));
    EXPECT_FALSE(view->backButtonEnabled);
    EXPECT_TRUE(view->zoomEnabled);
    EXPECT_EQ(view->referenceRectTransform, mgr->transform());
    EXPECT_EQ(view->frame().width, 640);
    EXPECT_EQ(view->frame().height, 360);
    EXPECT_FALSE(view->visible());
}

// Only weak pointers outlive the inner block, so the test itself keeps neither object alive and a
// reference cycle between manager and view would show as a pointer that has not expired.
TEST_F(WebView, AManagerAndItsViewGoTogether) {
    std::weak_ptr<WebViewMgr> mgr;
    std::weak_ptr<WebViewObject> view;
    {
        auto m = MakeManager();
        m->SetUrl(FileUrl("gone.html", "x"));
        ASSERT_TRUE(Settled(m));
        // Lets the show happen first, so that the destroyed view is one that has been through a
        // whole page.
        frames.Steps(12, 0.01f);
        mgr = m;
        view = m->webView();
        engine::Object::DestroyImmediate(m->gameObject());
    }
    frames.Steps(2);
    EXPECT_TRUE(mgr.expired());
    EXPECT_TRUE(view.expired());
}

TEST_F(WebView, TheDriveOperationsAreLoggedAndACloseCleansTheCache) {
    auto mgr = MakeManager();
    // GetWebView makes the view when there is none, whereas webView only returns what is there.
    // The clear that follows removes the lines logged by the making.
    auto view = mgr->GetWebView();
    logs.Clear();
    view->ReceiveMessage("{\"say\":\"hi\"}");
    view->ReceiveKeyCode(4);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"OnMessageReceived:{\"say\":\"hi\"}", "OnKeyCodeReceived keycode:4"}));
    view->Show();
    // The test has set no should-close handler yet, so the request is granted: the view is closed,
    // hidden and its cache cleaned once.
    EXPECT_TRUE(view->RequestClose());
    EXPECT_TRUE(view->closed());
    EXPECT_FALSE(view->visible());
    EXPECT_EQ(view->cacheCleanedCount(), 1);
    // A should-close that says no keeps the view.
    view->Show();
    view->onShouldClose = webview::OnShouldClose::FromFunction([](std::shared_ptr<WebViewObject>) { return false; });
    EXPECT_FALSE(view->RequestClose());
    EXPECT_TRUE(view->visible());
}

// Two ways to fail are covered: no template at all, and a template whose object lacks the view
// component.
TEST_F(WebView, ATemplateWithoutTheViewRaisesAtEachCallAndKeepsNoView) {
    auto none = MakeManager(false);
    EXPECT_THROW(none->SetUrl("file:///x"), std::runtime_error);
    EXPECT_EQ(none->webView(), nullptr);
    auto bare = engine::Resources::Load<engine::GameObject>(WebViewMgr::kTemplatePath);
    // The empty builder adds no component, so copies of this template can be made but hold no web
    // view.
    engine::Resources::AddTemplate("WebView/Bare", [](const std::shared_ptr<engine::GameObject>&) {}, true);
    auto wrong = MakeManager(false);
    wrong->webViewTemplate = engine::Resources::Load<engine::GameObject>("WebView/Bare");
    // The second round proves that a failed call leaves nothing behind: it must raise the same
    // error again instead of finding a half-made view.
    for (int i = 0; i < 2; ++i) {
        try {
            wrong->AddPermissionTrustDomain("a.test");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr("has no web view"));
        }
        EXPECT_EQ(wrong->webView(), nullptr);
        // The child count is read after a frame, so that the removal of the rejected copy has had
        // a frame to take effect.
        frames.Step();
        EXPECT_EQ(wrong->gameObject()->transform()->childCount(), 0) << "the copy is not kept";
    }
    (void)bare;
}

// Runs the same fixture with a Lua state whose bindings are set up before a script runs. As a
// member of the derived class, the state is built after the frame driver and the log capture and
// destroyed before them.
class WebViewScript : public WebView {
protected:
    testsupport::LuaHarness lua{[](lua::State& s) {
        Orv::LuaBinder::Bind(s);
        Orv::DelegateFactory::Init();
    }};
};

TEST_F(WebViewScript, ScriptsFindTheManagerByItsObjectAndSeeTheViewsEvents) {
    auto mgr = MakeManager();
    // A small setter lets C++ strings become script globals, so the file address need not be
    // quoted into the script's source.
    lua.Run("function __set(k, v) _G[k] = v end");
    lua.State().CallGlobal("__set", std::string("page"), FileUrl("s.html", "script page"));
    // Order matters inside the script. AddSslExceptionDomain makes the view, and only then is
    // there a child 0 to fetch. The handler is attached before SetUrl so that the finish cannot be
    // missed, and its results go to a global that the second script can read.
    lua.Run(R"(
        local go = Engine.GameObject.Find("WebView")
        mgr = go:GetComponent("WebViewMgr")
        expect_eq(go:GetComponent("NoSuchType"), nil)
        expect_eq(tostring(mgr):find("WebViewMgr") ~= nil, true)
        mgr:SetLogLevel(1)
        mgr:AddSslExceptionDomain("x.test")
        view = go.transform:GetChild(0).gameObject:GetComponent("WebViewObject")
        expect_eq(view.zoomEnabled, true)
        finished = {}
        view.onPageFinished = WebView.OnPageFinished(function(v, status, url)
            finished[#finished + 1] = status .. " " .. url .. " " .. tostring(v == view)
        end)
        for _, name in ipairs({"OnMessageReceived", "OnPageStarted", "OnPageFinished", "OnKeyCodeReceived",
                               "OnPageErrorReceived", "OnShouldClose"}) do
            expect_eq(type(WebView[name]), "function", name)
        end
        mgr:SetUrl(page)
    )");
    // Frames are stepped from here, between the two scripts, because the load completes only while
    // they advance.
    ASSERT_TRUE(Settled(mgr));
    lua.Run(R"(
        expect_eq(#finished, 1)
        expect_eq(finished[1], "200 " .. page .. " true")
        expect_eq(view.Url, page)
    )");
    EXPECT_EQ(WebViewObject::logLevel(), 1);
}

}  // namespace
