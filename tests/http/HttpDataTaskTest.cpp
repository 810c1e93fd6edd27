// Data requests with fallback hosts, their addresses and failure codes.
#include <gmock/gmock.h>

#include "HttpFixture.h"
#include "engine/MainThreadContext.h"
#include "http/HttpDataTask.h"
#include "http/HttpRequest.h"
#include "http/HttpURL.h"
#include "http/HttpUtil.h"

using namespace Orv;
using testsupport::LoopbackServer;
using ::testing::HasSubstr;

namespace {

// Checks the HTTP layer from address parsing up to whole requests. HttpURL splits an address and
// swaps its host, HttpRequest adds parameters and walks through fallback hosts, and HttpUtil turns
// failure kinds into errors. HttpDataTask builds on these: it sends a request, moves to the next
// candidate after a host error and calls back once with data, an error or both. The first tests
// need no network; those on DataTaskTest talk to local servers, whose recorded requests show what
// was really sent. One task serves a whole test and must be idle before each start.
TEST(HttpURLTest, ParseTakesSchemeHostAndPortFromTheStart) {
    struct Case {
        const char* url;
        bool https;
        const char* host;
        const char* port;
        const char* hostWithPort;
    };
    const Case cases[] = {
        {"http://hosta:8080/path/x?q=1", false, "hosta", "8080", "hosta:8080"},
        {"https://hostb/path", true, "hostb", "", "hostb"},
        {"HTTPS://hostb?x=1", true, "hostb", "", "hostb"},
        {"https://h", true, "h", "", "h"},
        {"hostc/path", false, "", "", ""},
        {"ftp://h/x?u=https://evil/", false, "", "", ""},  // the scheme counts only at the start
        {"http://[::1]:81/x", false, "[::1]", "81", "[::1]:81"},
    };
    for (const auto& c : cases) {
        HttpURL u;
        u.Parse(std::string(c.url));
        EXPECT_EQ(u.Url, c.url);
        EXPECT_EQ(u.IsHttps, c.https) << c.url;
        EXPECT_EQ(u.Host, c.host) << c.url;
        EXPECT_EQ(u.Port, c.port) << c.url;
        EXPECT_EQ(u.HostWithPort, c.hostWithPort) << c.url;
    }
}

TEST(HttpURLTest, ReplaceHostChangesOnlyTheAuthority) {
    HttpURL u;
    u.Parse(std::string("http://hosta:80/hosta:80/x?h=hosta:80"));
    // The old host also occurs in the path and the query, so a plain text replacement would change
    // three places; only the first may change.
    u.ReplaceHostWithPort(std::string("hostc:81"));
    EXPECT_EQ(u.Url, "http://hostc:81/hosta:80/x?h=hosta:80");
    EXPECT_EQ(u.Host, "hostc");
    EXPECT_EQ(u.Port, "81");
    // A host without a port drops the old 81 instead of keeping it, and a null one leaves the
    // address alone.
    u.ReplaceHostWithPort(std::string("hostb"));
    EXPECT_EQ(u.Url, "http://hostb/hosta:80/x?h=hosta:80");
    EXPECT_EQ(u.HostWithPort, "hostb");
    EXPECT_EQ(u.Port, "");
    u.ReplaceHostWithPort(std::nullopt);
    EXPECT_EQ(u.Url, "http://hostb/hosta:80/x?h=hosta:80");
}

TEST(HttpRequestTest, ParametersJoinInOrderAndRebuildFromTheAddressAsSet) {
    HttpRequest r(std::string("http://h/p"));
    EXPECT_EQ(r.GetFinalURL()->Url, "http://h/p");
    r.AddParam(std::string("a"), std::string("1"));
    r.AddParam(std::string("b"), std::string("2"));
    // A null name or value adds nothing, not even the name, which is why c can still be added
    // further down although adding a again throws.
    r.AddParam(std::nullopt, std::string("x"));
    r.AddParam(std::string("c"), std::nullopt);
    EXPECT_EQ(r.GetFinalURL()->Url, "http://h/p?a=1&b=2");
    r.AddParam(std::string("c"), std::string("3"));
    EXPECT_EQ(r.GetFinalURL()->Url, "http://h/p?a=1&b=2&c=3");  // not a=1&b=2 twice
    EXPECT_THROW(r.AddParam(std::string("a"), std::string("9")), std::invalid_argument);
    // The separator depends on how the address ends: & after an existing query, none after a
    // trailing ? or &.
    for (const auto& [url, final] : std::vector<std::pair<std::string, std::string>>{
             {"http://h/p?x=0", "http://h/p?x=0&a=1"}, {"http://h/p?", "http://h/p?a=1"}, {"http://h/p?x=0&", "http://h/p?x=0&a=1"}}) {
        HttpRequest q(url);
        q.AddParam(std::string("a"), std::string("1"));
        EXPECT_EQ(q.GetFinalURL()->Url, final);
    }
}

TEST(HttpRequestTest, CandidatesReplaceTheHostOneAfterTheOther) {
    HttpRequest r(std::string("http://hosta/p?q=1"));
    r.SetCandidateHosts(std::string("hostb#hostc:81"));
    // The list is split at #, and the first move yields its first entry, as the request's own host
    // is not a candidate. Path and query are carried over. Past the end the candidate is null, and
    // a further move keeps it so.
    r.MoveNextCandidateHost();
    EXPECT_EQ(r.CurCandidateURL()->Url, "http://hostb/p?q=1");
    r.SetCandidateHosts(std::nullopt);  // keeps the split
    EXPECT_EQ(r.CandidateHosts(), std::nullopt);
    r.MoveNextCandidateHost();
    EXPECT_EQ(r.CurCandidateURL()->Url, "http://hostc:81/p?q=1");
    r.MoveNextCandidateHost();
    EXPECT_EQ(r.CurCandidateURL(), nullptr);
    r.MoveNextCandidateHost();
    EXPECT_EQ(r.CurCandidateURL(), nullptr);

    // With no host parsed there is nothing to replace, so the candidate stays null.
    HttpRequest noHost(std::string("nohost/p"));
    noHost.SetCandidateHosts(std::string("hostb"));
    noHost.MoveNextCandidateHost();
    EXPECT_EQ(noHost.CurCandidateURL(), nullptr);
}

TEST(HttpUtilTest, FailureKindsMapOntoCodes) {
    struct Case {
        int kind;
        int32_t code;
        bool hostError;
    };
    // Kind 7 passes on the HTTP status given as the last argument, 404 here, and the kinds tried
    // outside 1 to 16 become HttpOtherError. Kinds 2 and 4 share a code, but only 4 is a host
    // error, so the code alone cannot decide it.
    const Case cases[] = {
        {1, ErrorCode::HttpDNSLookupFailed, true},        {2, ErrorCode::HttpNetworkConnectionLost, false},
        {3, ErrorCode::HttpNetworkConnectionLost, false}, {4, ErrorCode::HttpNetworkConnectionLost, true},
        {5, ErrorCode::HttpNetworkConnectionLost, false}, {6, ErrorCode::HttpOtherError, false},
        {7, 404, false},                                  {8, ErrorCode::HttpNetworkConnectionLost, false},
        {9, ErrorCode::HttpServerCertificateUntrusted, false}, {10, ErrorCode::HttpSecureConnectionFailed, false},
        {11, ErrorCode::HttpCannotParseResponse, false},  {12, ErrorCode::HttpOtherError, false},
        {13, ErrorCode::HttpOtherError, false},           {14, ErrorCode::HttpTimeout, true},
        {15, ErrorCode::HttpDNSLookupFailed, true},       {16, 0, false},
        {0, ErrorCode::HttpOtherError, false},            {17, ErrorCode::HttpOtherError, false},
        {20, ErrorCode::HttpOtherError, false},
    };
    for (const auto& c : cases) {
        auto e = HttpUtil::GenHttpError(c.kind, "text", 404);
        EXPECT_EQ(e->Domain(), 0) << c.kind;
        EXPECT_EQ(e->Code(), c.code) << c.kind;
        EXPECT_EQ(e->NativeCode(), c.kind);
        EXPECT_EQ(e->Description(), "text");
        EXPECT_EQ(HttpUtil::IsHostError(e), c.hostError) << c.kind;
    }
    EXPECT_FALSE(HttpUtil::IsHostError(nullptr));
    // These errors are built without a kind, so here the code is what makes them host errors.
    EXPECT_TRUE(HttpUtil::IsHostError(std::make_shared<Error>(0, ErrorCode::HttpCannotFindHost, "x")));
    EXPECT_TRUE(HttpUtil::IsHostError(std::make_shared<Error>(0, ErrorCode::HttpCannotConnectToHost, "x")));
}

struct DataTaskTest : HttpFixture {
    struct Result {
        std::optional<std::string> data;
        ErrorPtr error;
    };
    std::vector<Result> results;
    std::shared_ptr<HttpDataTask> task = std::make_shared<HttpDataTask>();

    void SetUp() override {
        HttpFixture::SetUp();
        task->OnTaskFinishCallback = HttpDataTask::OnDataTaskFinish::FromFunction(
            [this](std::shared_ptr<HttpDataTask>, std::optional<std::string> data, ErrorPtr e) {
                EXPECT_TRUE(engine::MainThreadContext::IsMainThread());
                results.push_back({std::move(data), std::move(e)});
            });
    }
    // Starts the task, keeps running until a new result has come and expects exactly one per
    // start. The task is free again by then, so a test may call this repeatedly.
    Result Send(const std::shared_ptr<HttpRequest>& r) {
        const auto before = results.size();
        task->Start(r);
        EXPECT_TRUE(Until([&] { return results.size() > before; }));
        EXPECT_EQ(results.size(), before + 1);
        return results.back();
    }
    std::shared_ptr<HttpRequest> Request(const std::string& path) { return std::make_shared<HttpRequest>(server.Url(path)); }
};

TEST_F(DataTaskTest, AnswersArriveAsText) {
    const std::string big = Pattern(10000);
    server.Set("/big", LoopbackServer::Answer(big));
    server.Set("/bad", LoopbackServer::Answer(std::string("ok\xff\xfe", 4)));
    auto r = Send(Request("/big"));
    EXPECT_EQ(r.error, nullptr);
    EXPECT_EQ(r.data, big);
    r = Send(Request("/bad"));
    // Each of the two malformed bytes is replaced on its own, giving two characters of three bytes
    // each.
    EXPECT_EQ(r.data, "ok\xEF\xBF\xBD\xEF\xBF\xBD");  // malformed bytes read as U+FFFD
    auto get = server.Requests("/big");
    ASSERT_EQ(get.size(), 1u);
    EXPECT_EQ(get[0].method, "GET");
}

TEST_F(DataTaskTest, ABodyGoesOutAsAJsonPost) {
    server.Set("/post", LoopbackServer::Answer("done"));
    auto req = Request("/post");
    // The method set here loses: a request with a body is sent as POST, while its parameters still
    // go into the address.
    req->SetHttpMethod(std::string("PUT"));
    req->SetHttpBody(std::string("{}"));
    req->AddParam(std::string("k"), std::string("v"));
    auto r = Send(req);
    EXPECT_EQ(r.data, "done");
    auto seen = server.Requests("/post");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(seen[0].Header("Content-Length"), "2");
    EXPECT_EQ(seen[0].body, "{}");
    EXPECT_EQ(seen[0].params.find("k")->second, "v");
}

TEST_F(DataTaskTest, AddressErrorsSendNothing) {
    struct Case {
        std::string url;
        int32_t code;
    };
    // Another scheme than http or https is unsupported; an address with no scheme, or with nothing
    // after it, is bad.
    const Case cases[] = {
        {"file:///etc/hostname", ErrorCode::HttpUnsupportURL},
        {"ftp://127.0.0.1/x", ErrorCode::HttpUnsupportURL},
        {"not an address", ErrorCode::HttpBadUrl},
        {"http://", ErrorCode::HttpBadUrl},
    };
    for (const auto& c : cases) {
        auto r = Send(std::make_shared<HttpRequest>(c.url));
        ASSERT_NE(r.error, nullptr) << c.url;
        // Errors about the address carry the Http domain, while those made from a failure kind
        // have domain 0.
        EXPECT_EQ(r.error->Domain(), ErrorDomain::Http) << c.url;
        EXPECT_EQ(r.error->Code(), c.code) << c.url;
        EXPECT_EQ(r.data, std::nullopt);
    }
}

TEST_F(DataTaskTest, AnErrorStatusIsReportedWithoutFallingBack) {
    server.Set("/500", LoopbackServer::Answer("broken", 500));
    testsupport::LoopbackServer other;
    other.Set("/500", LoopbackServer::Answer("fine"));
    auto req = Request("/500");
    // A candidate stands ready, but an error status is kind 7 and no host error: the first server
    // did answer, so the other is not asked.
    req->SetCandidateHosts("127.0.0.1:" + std::to_string(other.Port()));
    auto r = Send(req);
    ASSERT_NE(r.error, nullptr);
    EXPECT_EQ(r.error->Code(), 500);
    EXPECT_EQ(r.error->NativeCode(), 7);
    EXPECT_EQ(r.error->Domain(), 0);
    EXPECT_EQ(r.data, std::nullopt);
    EXPECT_EQ(other.Hits("/500"), 0);
}

TEST_F(DataTaskTest, AStallingHostFallsBackToTheNextCandidate) {
    testsupport::SilentPort stallA, stallB;
    server.Set("/x", LoopbackServer::Answer("from the third"));
    auto req = std::make_shared<HttpRequest>("http://" + stallA.HostWithPort() + "/x?q=1");
    req->SetTimeout(1);
    // Two time-outs pass before the third host answers. A time-out is kind 14, a host error, and
    // that is what moves the task on to the next candidate.
    req->SetCandidateHosts(stallB.HostWithPort() + "#127.0.0.1:" + std::to_string(server.Port()));
    auto r = Send(req);
    EXPECT_EQ(r.error, nullptr);
    EXPECT_EQ(r.data, "from the third");
    auto seen = server.Requests("/x");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].params.find("q")->second, "1");  // path and query unchanged

    // The candidates are used up: a stall now reports its time-out.
    req->SetUrl("http://" + stallA.HostWithPort() + "/x");
    r = Send(req);
    ASSERT_NE(r.error, nullptr);
    EXPECT_EQ(r.error->Code(), ErrorCode::HttpTimeout);
    EXPECT_EQ(r.error->NativeCode(), 14);
}

TEST_F(DataTaskTest, ASuccessStillUsesUpTheFirstCandidate) {
    testsupport::SilentPort stall;
    testsupport::LoopbackServer second;
    server.Set("/y", LoopbackServer::Answer("first"));
    second.Set("/y", LoopbackServer::Answer("second"));
    auto req = Request("/y");
    req->SetTimeout(1);
    req->SetCandidateHosts(stall.HostWithPort() + "#127.0.0.1:" + std::to_string(second.Port()));
    EXPECT_EQ(Send(req).data, "first");
    req->SetUrl("http://" + stall.HostWithPort() + "/y");
    auto r = Send(req);
    EXPECT_EQ(r.error, nullptr);
    EXPECT_EQ(r.data, "second");
}

TEST_F(DataTaskTest, ARefusedConnectionDoesNotFallBack) {
    testsupport::LoopbackServer other;
    other.Set("/z", LoopbackServer::Answer("z"));
    // Nothing listens on port 1 of the loopback address.
    auto req = std::make_shared<HttpRequest>(std::string("http://127.0.0.1:1/z"));
    // The refusal is kind 2, which shares its code with the host error of kind 4 but does not move
    // on, so this candidate gets no request.
    req->SetCandidateHosts("127.0.0.1:" + std::to_string(other.Port()));
    auto r = Send(req);
    ASSERT_NE(r.error, nullptr);
    EXPECT_EQ(r.error->NativeCode(), 2);
    EXPECT_EQ(r.error->Code(), ErrorCode::HttpNetworkConnectionLost);
    EXPECT_EQ(other.Hits("/z"), 0);
}

TEST_F(DataTaskTest, ABrokenBodyKeepsWhatArrived) {
    server.Set("/drop", LoopbackServer::DropHalfway(std::string(1000, 'd')));
    auto r = Send(Request("/drop"));
    ASSERT_NE(r.error, nullptr);
    EXPECT_EQ(r.error->NativeCode(), 8);
    // Half of the 1000 bytes arrived and are handed over together with the error, unlike after an
    // error status, where the data is null.
    EXPECT_EQ(r.data, std::string(500, 'd'));
}

TEST_F(DataTaskTest, TheCallbackMayStartTheTaskAgainButStartMidAttemptIsAnError) {
    server.Set("/again", LoopbackServer::Answer("a"));
    server.Set("/slow", LoopbackServer::Drip("abc", 50));
    auto req = Request("/again");
    int calls = 0;
    task->OnTaskFinishCallback = HttpDataTask::OnDataTaskFinish::FromFunction(
        [&](std::shared_ptr<HttpDataTask> t, std::optional<std::string>, ErrorPtr) {
            // The task is already idle when it calls back, so it can be started from within. Only
            // the first call does so, which ends the chain at 2.
            if (++calls == 1) t->Start(req);
        });
    task->Start(req);
    ASSERT_TRUE(Until([&] { return calls == 2; }));
    EXPECT_EQ(server.Hits("/again"), 2);

    task->Start(Request("/slow"));
    // The answer trickles in, so the attempt is still running here. The refused start leaves it
    // undisturbed, and it calls back as the third.
    EXPECT_THROW(task->Start(Request("/slow")), std::logic_error);
    ASSERT_TRUE(Until([&] { return calls == 3; }));
}

TEST_F(DataTaskTest, NoCallbackCleansUpAndReportsNothing) {
    server.Set("/n", LoopbackServer::Answer("n"));
    task->OnTaskFinishCallback = nullptr;
    task->Start(Request("/n"));
    // That the server has seen the request does not mean the task has finished, hence the extra
    // wait; a start during the attempt would throw.
    ASSERT_TRUE(Until([&] { return server.Hits("/n") == 1; }));
    Until([] { return false; }, 300);  // the finish runs meanwhile
    // The task is free again.
    task->Start(Request("/n"));
    ASSERT_TRUE(Until([&] { return server.Hits("/n") == 2; }));
}

}  // namespace
