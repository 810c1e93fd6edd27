// The web download stand-in against a loopback server and local files: answers, failures,
// time-outs, aborts, and the hand-over to the main thread in a later frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FrameDriver.h"
#include "LoopbackServer.h"
#include "StepUntil.h"
#include "TempDir.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/MainThreadContext.h"
#include "engine/Time.h"
#include "engine/web/Uri.h"
#include "engine/web/WebRequest.h"

namespace {

using engine::WebRequest;
using testing::HasSubstr;
using testsupport::LoopbackServer;

// Runs WebRequest against a loopback server and local files, stepping frames until a request
// reports that it is done. Results are handed over during a later frame, so isDone stays false
// until the driver steps; Abort is the exception and completes on the spot. Tests register an
// answer under a path before asking for it, and use the server's hit count to tell what was really
// sent.
struct WebRequestTest : ::testing::Test {
    testsupport::FrameDriver f;
    LoopbackServer server;

    std::shared_ptr<WebRequest> Fetch(const std::string& url, int timeout = 0) {
        auto r = WebRequest::Get(url);
        r->timeout = timeout;
        r->SendWebRequest();
        EXPECT_TRUE(testsupport::StepUntil(f, [&] { return r->isDone(); })) << url;
        return r;
    }
};

TEST_F(WebRequestTest, AnswerArrivesOnTheMainThreadInALaterFrame) {
    server.Set("/a", LoopbackServer::Answer("hello"));
    auto r = WebRequest::Get(server.Url("/a"));
    // Taken before sending, so that the strict comparison below proves completion came in a later
    // frame.
    const int sentFrame = engine::Time::frameCount();
    int completedFrame = -1;
    bool onMain = false;
    r->SendWebRequest()->OnCompleted([&](engine::AsyncOperation&) {
        completedFrame = engine::Time::frameCount();
        onMain = engine::MainThreadContext::IsMainThread();
    });
    // No frame has been stepped since the send, so even a fast answer cannot have been handed over
    // yet.
    EXPECT_FALSE(r->isDone());
    ASSERT_TRUE(testsupport::StepUntil(f, [&] { return r->isDone(); }));
    EXPECT_GT(completedFrame, sentFrame);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(r->error(), "");
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_FALSE(r->isHttpError());
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(std::string(r->data().begin(), r->data().end()), "hello");
    EXPECT_EQ(r->downloadedBytes(), 5u);
    EXPECT_FLOAT_EQ(r->progress(), 1.0f);
    EXPECT_EQ(server.Hits("/a"), 1);
}

TEST_F(WebRequestTest, SendingTwiceMakesOneRequest) {
    server.Set("/once", LoopbackServer::Answer("x"));
    auto r = WebRequest::Get(server.Url("/once"));
    r->SendWebRequest();
    r->SendWebRequest();
    ASSERT_TRUE(testsupport::StepUntil(f, [&] { return r->isDone(); }));
    // A few more frames give a stray second request time to reach the server before the hits are
    // counted.
    f.Steps(3);
    EXPECT_EQ(server.Hits("/once"), 1);
}

TEST_F(WebRequestTest, FailuresCarryTheirTextAndCode) {
    const std::string body(1000, 'b');
    server.Set("/404", LoopbackServer::Answer("gone", 404));
    server.Set("/500", LoopbackServer::Answer("broken", 500));
    server.Set("/drop", LoopbackServer::DropHalfway(body));
    server.Set("/stall", LoopbackServer::Stall("late"));
    // A dropped transfer is a network error that still carries 200, because the status arrived
    // before the connection broke. A stalled one has no status, hence 0. The text "onnect" leaves
    // out its first letter to match either case.
    struct Case {
        std::string url;
        int timeout;
        const char* error;
        bool network;
        long code;
    };
    const Case cases[] = {
        {server.Url("/404"), 0, "404 Not Found", false, 404},
        {server.Url("/500"), 0, "500 Internal Server Error", false, 500},
        {server.Url("/drop"), 0, "transfer closed", true, 200},
        {server.Url("/stall"), 1, "timed out", true, 0},
        // Nothing listens on port 1 of the loopback address.
        {"http://127.0.0.1:1/x", 0, "onnect", true, 0},
        {"ftp://127.0.0.1/x", 0, "not supported", true, 0},
    };
    for (const auto& c : cases) {
        auto r = Fetch(c.url, c.timeout);
        EXPECT_THAT(r->error(), HasSubstr(c.error)) << c.url;
        EXPECT_EQ(r->isNetworkError(), c.network) << c.url;
        // Each of these failures is exactly one of the two kinds, never both or neither.
        EXPECT_EQ(r->isHttpError(), !c.network) << c.url;
        EXPECT_EQ(r->responseCode(), c.code) << c.url;
    }
    // An error status keeps the body it came with.
    auto r = Fetch(server.Url("/404"));
    EXPECT_EQ(std::string(r->data().begin(), r->data().end()), "gone");
}

TEST_F(WebRequestTest, AbortCompletesAtOnceAndTheLateAnswerIsIgnored) {
    server.Set("/stall", LoopbackServer::Stall("late"));
    auto r = WebRequest::Get(server.Url("/stall"));
    r->SendWebRequest();
    // Waits until the server has the request, so the abort meets a transfer under way rather than
    // one not yet begun.
    ASSERT_TRUE(testsupport::StepUntil(f, [&] { return server.Hits("/stall") == 1; }));
    r->Abort();
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_TRUE(r->isNetworkError());
    // Lets the held answer go; the frames after it give it the chance to overwrite the aborted
    // state, which it must not do.
    server.Release();
    f.Steps(20);
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_TRUE(r->data().empty());
}

TEST_F(WebRequestTest, AbortBeforeSendingSendsNothing) {
    server.Set("/a", LoopbackServer::Answer("x"));
    auto r = WebRequest::Get(server.Url("/a"));
    r->Abort();
    // Sending after an abort has no effect: the request stays done with its abort error.
    r->SendWebRequest();
    f.Steps(5);
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_EQ(server.Hits("/a"), 0);
}

TEST_F(WebRequestTest, FileAddressesReadLocalFiles) {
    testsupport::TempDir dir;
    // The length is given because the first byte is zero; built from the bare literal, the string
    // would be empty.
    const auto file = dir.Write("with space/ä.bin", std::string("\x00\x01\x02", 3));
    auto r = Fetch(engine::Uri::FromFilePath(file.string()));
    EXPECT_EQ(r->error(), "");
    // A file has no HTTP status, so success shows as an empty error with code 0.
    EXPECT_EQ(r->responseCode(), 0);
    EXPECT_EQ(r->data(), (std::vector<uint8_t>{0, 1, 2}));

    auto missing = Fetch(engine::Uri::FromFilePath((dir / "missing.bin").string()));
    EXPECT_TRUE(missing->isNetworkError());
    EXPECT_FALSE(missing->error().empty());
    EXPECT_TRUE(missing->data().empty());
}

// A routine waits on the request and resumes once it is done.
struct Fetcher : engine::Behaviour {
    std::string got;
    // The address is taken by value so that the coroutine keeps its own copy; the caller passes a
    // temporary that is gone once StartCoroutine's statement ends.
    engine::Coroutine Run(std::string url) {
        auto r = WebRequest::Get(url);
        r->SendWebRequest();
        auto wait = engine::Yield::Operation(r);
        co_yield wait;
        // Runs only after the wait is over, so the data is complete here.
        got = std::string(r->data().begin(), r->data().end());
    }
};

TEST_F(WebRequestTest, RoutineWaitsOnTheRequest) {
    server.Set("/r", LoopbackServer::Answer("routine"));
    auto fetcher = engine::GameObject::Create("fetcher")->AddComponent<Fetcher>();
    fetcher->StartCoroutine(fetcher->Run(server.Url("/r")));
    // Starting the routine gets it no further than the wait; the result needs later frames.
    EXPECT_EQ(fetcher->got, "");
    ASSERT_TRUE(testsupport::StepUntil(f, [&] { return !fetcher->got.empty(); }));
    EXPECT_EQ(fetcher->got, "routine");
}

}  // namespace
