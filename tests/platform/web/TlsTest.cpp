// https through the engine's HTTP layer against the loopback server's TLS twin: trusted when
// the authority file names the test's authority, refused by the system's store otherwise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FrameDriver.h"
#include "StepUntil.h"
#include "TlsLoopbackServer.h"
#include "engine/web/Transfer.h"
#include "engine/web/WebRequest.h"

namespace {

namespace web = engine::web;
using engine::WebRequest;
using testing::HasSubstr;
using testsupport::LoopbackServer;
using testsupport::TlsLoopbackServer;

// Serves a short body from a loopback TLS server and asks for it through WebRequest and the
// lower-level RangedGet and Head. The authority file belongs to settings that outlive a test, so
// the fixture saves them first, Trust changes one field of a copy, and TearDown restores them. A
// test calls Trust before it fetches.
struct TlsTest : ::testing::Test {
    testsupport::FrameDriver f;
    TlsLoopbackServer server;
    web::TransferSettings saved = web::Settings();

    void Trust(const std::string& caFile) {
        auto s = saved;
        s.caFile = caFile;
        web::SetSettings(s);
    }
    void TearDown() override { web::SetSettings(saved); }

    // Also returns requests that ended in an error, so callers must check error() themselves.
    std::shared_ptr<WebRequest> Fetch(const std::string& url) {
        auto r = WebRequest::Get(url);
        r->SendWebRequest();
        EXPECT_TRUE(testsupport::StepUntil(f, [&] { return r->isDone(); })) << url;
        return r;
    }
};

TEST_F(TlsTest, TheTestAuthorityIsTrustedWhenTheSettingNamesIt) {
    server.Set("/a", LoopbackServer::Answer("secure hello"));
    Trust(server.CaFile());

    auto r = Fetch(server.Url("/a"));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(std::string(r->data().begin(), r->data().end()), "secure hello");

    std::string body;
    // Both range ends are included: bytes 7 to 11 of "secure hello" are the five of "hello".
    auto got = web::RangedGet(server.Url("/a"), 7, 11, "", [](const web::AnswerHead&) { return true; },
                              [&](const uint8_t* p, std::size_t n) {
                                  body.append(reinterpret_cast<const char*>(p), n);
                                  return true;
                              });
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.head.status, 206);
    EXPECT_EQ(body, "hello");
    EXPECT_EQ(web::Head(server.Url("/a")).head.contentLength, 12);
}

TEST_F(TlsTest, AServerTheStoreDoesNotVouchForIsRefusedBeforeAnythingIsSent) {
    server.Set("/a", LoopbackServer::Answer("secure hello"));
    Trust("");

    auto r = Fetch(server.Url("/a"));
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_THAT(r->error(), HasSubstr("certificate"));
    EXPECT_TRUE(r->data().empty());

    auto head = web::Head(server.Url("/a"));
    EXPECT_FALSE(head.ok);
    EXPECT_EQ(head.kind, web::TrustFailure) << head.error;
    // Neither the request nor the Head reached the handler, because the handshake failed before
    // any path was sent.
    EXPECT_EQ(server.Hits("/a"), 0);
}

}  // namespace
