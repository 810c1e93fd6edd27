// Plain GETs for scripts and the translation client over the engine's web request.
#include <gmock/gmock.h>

#include "HttpFixture.h"
#include "engine/GameObject.h"
#include "engine/web/Uri.h"
#include "engine/web/WebRequest.h"
#include "http/GoogleTranslator.h"
#include "http/WebRequestUtils.h"

using namespace Orv;
using testsupport::LoopbackServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

namespace {

struct WebUtilsTest : HttpFixture {};

// The component sits on an object of its own below the application's root, and a second call must
// return the same one instead of making another.
TEST_F(WebUtilsTest, InstanceMakesItsObjectUnderTheRoot) {
    auto utils = WebRequestUtils::Instance();
    ASSERT_TRUE(engine::IsAlive(utils));
    EXPECT_EQ(utils->gameObject()->GetName(), "WebRequestUtils");
    EXPECT_EQ(utils->transform()->parent()->gameObject()->GetName(), "GameApplication");
    EXPECT_EQ(WebRequestUtils::Instance(), utils);
}

TEST_F(WebUtilsTest, TextAndBytesOrEmptyResults) {
    server.Set("/t", LoopbackServer::Answer("hello"));
    server.Set("/404", LoopbackServer::Answer("not here", 404));
    const auto file = dir.Write("local.txt", "from disk");
    std::vector<std::string> texts;
    std::vector<std::optional<std::vector<uint8_t>>> datas;
    // A missing value is recorded as (nil), so the checks can tell it from an empty string.
    auto text = Std::Action_string::FromFunction([&](std::optional<std::string> s) { texts.push_back(s.value_or("(nil)")); });
    auto data = Std::Action_bytes::FromFunction([&](std::optional<std::vector<uint8_t>> b) { datas.push_back(b); });
    auto utils = WebRequestUtils::Instance();
    // Five addresses are tried: a page, a 404 that has a body, a file, a missing file and text
    // that is no address. The failures must give an empty string and no bytes, so the body of the
    // 404 is not passed on.
    for (const std::string& url : {server.Url("/t"), server.Url("/404"), engine::Uri::FromFilePath(file.string()),
                                   engine::Uri::FromFilePath((dir / "missing.txt").string()), std::string("no url")}) {
        texts.clear();
        datas.clear();
        utils->RequestGetText(url, text);
        utils->RequestGetData(url, data);
        ASSERT_TRUE(Until([&] { return texts.size() == 1 && datas.size() == 1; })) << url;
        // The http test is needed because a file address in a temporary folder can contain /t as
        // well.
        if (url.find("/t") != std::string::npos && url.find("http") == 0) {
            EXPECT_EQ(texts[0], "hello");
            EXPECT_EQ(datas[0], std::vector<uint8_t>({'h', 'e', 'l', 'l', 'o'}));
        } else if (url.find("local.txt") != std::string::npos) {
            EXPECT_EQ(texts[0], "from disk");
        } else {
            EXPECT_EQ(texts[0], "") << url;
            EXPECT_EQ(datas[0], std::nullopt) << url;
        }
    }
    // A nil callback gets nothing; the routine is not started by GetText itself.
    utils->RequestGetText(server.Url("/t"), nullptr);
    auto routine = utils->GetText(server.Url("/t"), text);
    // Steps 100 frames with a condition that cannot hold, which gives an unwanted request time to
    // show itself.
    Until([] { return false; }, 100);
    // Two hits come from the loop and one from the call with the nil callback, which still sends
    // its request. The routine that was not started adds none.
    EXPECT_EQ(server.Hits("/t"), 3);
    texts.clear();
    utils->StartCoroutine(routine);
    ASSERT_TRUE(Until([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts[0], "hello");
}

TEST_F(WebUtilsTest, EngineRequestsCapTheirBody) {
    auto s = engine::web::Settings();
    // The cap is 65536 bytes. The server's body has no end, so only the cap can finish this
    // request, and it does so as a network error.
    s.maxBodyBytes = 1 << 16;
    engine::web::SetSettings(s);
    server.Set("/endless", LoopbackServer::Endless());
    auto r = engine::WebRequest::Get(server.Url("/endless"));
    r->SendWebRequest();
    ASSERT_TRUE(Until([&] { return r->isDone(); }));
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_THAT(r->error(), HasSubstr("larger than"));
}

struct TranslatorTest : HttpFixture {
    std::vector<std::pair<bool, std::string>> reports;
    std::unique_ptr<testsupport::LogCapture> log;
    // The base comes first because it boots the engine. The endpoint and key are static and are
    // therefore set anew for each test, and the log capture starts last so that it holds only what
    // the test itself causes.
    void SetUp() override {
        HttpFixture::SetUp();
        server.ServeTranslation("test-key_0123456789");
        GoogleTranslator::SetEndpoint(server.Url(""));
        GoogleTranslator::SetAPIKey("test-key_0123456789");
        log = std::make_unique<testsupport::LogCapture>();
    }
    auto Detect() {
        return GoogleTranslator::DelegateDetect::FromFunction(
            [this](bool ok, std::optional<std::string> t) { reports.emplace_back(ok, t.value_or("(nil)")); });
    }
    auto Translate() {
        return GoogleTranslator::DelegateTranslate::FromFunction(
            [this](bool ok, std::optional<std::string> t) { reports.emplace_back(ok, t.value_or("(nil)")); });
    }
};

// Both requests are under way together, so the reports are checked without regard to their order.
TEST_F(TranslatorTest, FormsGoOutInOrderAndAnswersComeBackRaw) {
    auto g = GoogleTranslator::Instance();
    g->TranslateText(std::string("en"), std::string("de"), std::string("Hello"), Translate());
    g->DetectText(std::string("Hello"), Detect());
    ASSERT_TRUE(Until([&] { return reports.size() == 2; }));
    auto tr = server.Requests("/language/translate/v2");
    ASSERT_EQ(tr.size(), 1u);
    EXPECT_EQ(tr[0].method, "POST");
    EXPECT_THAT(tr[0].Header("Content-Type"), HasSubstr("multipart/form-data"));
    EXPECT_EQ(tr[0].params.find("key")->second, "test-key_0123456789");
    // The order of the form fields is part of the check. Content-Type appears here as a plain form
    // field, while the request's own header stays multipart, and the key travels in the query
    // instead of the form.
    EXPECT_THAT(tr[0].sections, ElementsAre(Pair("Content-Type", "application/json; charset=utf-8"), Pair("source", "en"),
                                            Pair("target", "de"), Pair("format", "text"), Pair("q", "Hello")));
    auto de = server.Requests("/language/translate/v2/detect");
    ASSERT_EQ(de.size(), 1u);
    EXPECT_THAT(de[0].sections, ElementsAre(Pair("Content-Type", "application/json; charset=utf-8"), Pair("q", "Hello")));
    for (const auto& [ok, text] : reports) {
        EXPECT_TRUE(ok);
        // The answer's JSON is handed on as it came; picking the translation out of it is left to
        // the caller.
        EXPECT_THAT(text, HasSubstr("\"data\""));
    }
    EXPECT_EQ(log->Count(engine::LogType::Warning), 0);
}

TEST_F(TranslatorTest, AWrongOrMissingKeyReportsFalseWithOneWarning) {
    auto g = GoogleTranslator::Instance();
    // Unescaped, the & would end the key at "wrong key" and add a parameter x, so this value shows
    // whether the escaping works.
    GoogleTranslator::SetAPIKey("wrong key&x=1");
    g->DetectText(std::string("Hello"), Detect());
    ASSERT_TRUE(Until([&] { return reports.size() == 1; }));
    EXPECT_EQ(reports[0], std::make_pair(false, std::string()));
    ASSERT_EQ(log->Count(engine::LogType::Warning), 1);
    EXPECT_TRUE(log->Contains("=== Google detect was falied: 400"));
    // The address carries the key as a parameter, so the word would betray it. This must stay
    // ahead of the second half, whose own message contains the word key.
    EXPECT_FALSE(log->Contains("key"));  // no line names the address
    // The key is escaped into the query.
    EXPECT_EQ(server.Requests("/language/translate/v2/detect")[0].params.find("key")->second, "wrong key&x=1");

    GoogleTranslator::SetAPIKey("");
    g->TranslateText(std::string("en"), std::string("de"), std::string("Hi"), Translate());
    // There is no wait here: without a key the callback runs inside the call itself, and nothing
    // is sent.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], std::make_pair(false, std::string()));
    EXPECT_TRUE(log->Contains("=== Google translate was falied: no API key is set"));
    EXPECT_EQ(server.Requests("/language/translate/v2").size(), 0u);
}

// An object that already bears the name GoogleUtils is taken over and moved below the root,
// instead of a second one being made.
TEST_F(TranslatorTest, InstanceReusesAnExistingObject) {
    auto existing = engine::GameObject::Create("GoogleUtils");
    auto g = GoogleTranslator::Instance();
    EXPECT_EQ(g->gameObject(), existing);
    EXPECT_EQ(existing->transform()->parent()->gameObject()->GetName(), "GameApplication");
}

}  // namespace
