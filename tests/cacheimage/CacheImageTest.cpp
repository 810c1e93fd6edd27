// The remote image cache against a loopback server: downloads stored as PNG copies, failed
// downloads served from the copy, bad bytes, an unreachable device, identifiers that are not
// plain file names, and the callback and runner as they change.
#include <gmock/gmock.h>

#include "CacheImageFixture.h"
#include "engine/assets/ImageCodec.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::LoopbackServer;

using CacheImageTest = CacheImageFixture;

// Exercises the image cache end to end: a loopback server answers, a runner component carries the
// routine, and the results, the log and the writable folder are then inspected. Tests that expect
// a result step frames until it arrives, while tests that expect none wait for the routine to end
// or step a fixed number of frames. Together they fix what is stored, what is delivered and what
// is logged for each outcome.
engine::Image Decode(const std::vector<uint8_t>& bytes) {
    engine::Image img;
    std::string error;
    EXPECT_TRUE(engine::DecodeImage(bytes.data(), bytes.size(), img, error)) << error;
    return img;
}

// The callback gets the bytes exactly as the server sent them, while the file on disk is encoded
// anew as PNG. The two therefore differ in format but agree in size.
TEST_F(CacheImageTest, FirstJpegDownloadStoresAPngAndDeliversTheJpegBytes) {
    const auto jpeg = testsupport::MakeJpeg(20, 10, 200, 40, 10);
    server.Set("/hero.jpg", LoopbackServer::Answer(Str(jpeg), 200, "image/jpeg"));
    DownLoadAndWait(server.Url("/hero.jpg"), "hero");

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].base64, B64(jpeg));
    EXPECT_EQ(results[0].width, 20);
    EXPECT_EQ(results[0].height, 10);
    const auto stored = ReadCacheFile("hero");
    EXPECT_EQ(engine::SniffImageFormat(stored.data(), stored.size()), engine::ImageFormat::Png);
    const auto img = Decode(stored);
    EXPECT_EQ(img.width, 20);
    EXPECT_EQ(img.height, 10);
    // JPEG is lossy, so the red value of 200 may come back up to 4 away from it.
    EXPECT_NEAR(img.rgba[0], 200, 4);
    EXPECT_EQ(img.rgba[3], 255);
    EXPECT_THAT(log->Messages(), ElementsAre("ReachableViaLocalAreaNetwork"));
}

TEST_F(CacheImageTest, ASecondDownloadOverwritesTheCopy) {
    const auto first = testsupport::MakePng(4, 4);
    const auto second = testsupport::MakeJpeg(30, 5, 0, 0, 255);
    server.Set("/a", LoopbackServer::Answer(Str(first)));
    DownLoadAndWait(server.Url("/a"), "a");
    // The address and identifier stay the same and only the answer changes. Results accumulate, so
    // the wait has to ask for two; one would already be satisfied by the first download.
    server.Set("/a", LoopbackServer::Answer(Str(second)));
    DownLoadAndWait(server.Url("/a"), "a", 2);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].base64, B64(second));
    EXPECT_EQ(Decode(ReadCacheFile("a")).width, 30);
    // Only the cache file itself is left in the folder: no temporary file stays behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(Writable())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(CacheImageTest, AFailedDownloadDeliversTheCachedCopyWithOneLogLine) {
    const std::string body(4000, 'x');
    server.Set("/404", LoopbackServer::Status(404));
    server.Set("/500", LoopbackServer::Status(500));
    server.Set("/drop", LoopbackServer::DropHalfway(body));
    const auto cached = testsupport::MakePng(7, 3);
    // Two error statuses, a connection dropped in the middle of the body and a port that is
    // expected to refuse must all end in the same fallback.
    const std::vector<std::string> urls = {server.Url("/404"), server.Url("/500"), server.Url("/drop"), "http://127.0.0.1:1/x"};
    for (const std::string& url : urls) {
        // The copy, the results and the log are reset on each pass, so that one address cannot
        // pass on what an earlier one left behind.
        WriteCacheFile("c", cached);
        results.clear();
        log->Clear();
        Load(url, "c");
        ASSERT_EQ(results.size(), 1u) << url;
        EXPECT_EQ(results[0].base64, B64(cached)) << url;
        EXPECT_EQ(results[0].width, 7);
        EXPECT_EQ(results[0].height, 3);
        const auto lines = log->Messages();
        ASSERT_EQ(lines.size(), 1u) << url;
        // A search that starts at position 0 and must return 0 is a prefix test. The length check
        // after it then demands some error text behind the prefix.
        EXPECT_EQ(lines[0].rfind("Failed to load image: " + url + ", ", 0), 0u) << lines[0];
        EXPECT_GT(lines[0].size(), ("Failed to load image: " + url + ", ").size()) << "the error text is missing";
        EXPECT_EQ(ReadCacheFile("c"), cached) << url;
    }
    EXPECT_THAT(log->Messages(), testing::Not(testing::Contains("1111")));
}

TEST_F(CacheImageTest, AFailedDownloadWithoutACopyDeliversNothing) {
    server.Set("/404", LoopbackServer::Answer("not an image", 404));
    // No result will arrive to wait for, so the end of the routine is the signal that the checks
    // may run.
    Load(server.Url("/404"), "none");
    EXPECT_THAT(results, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(CacheFile("none")));
    EXPECT_THAT(log->Messages(), ElementsAre("ReachableViaLocalAreaNetwork", "1111"));
}

TEST_F(CacheImageTest, BytesThatAreNotAnImageStoreNothingAndKeepTheCopy) {
    // The body opens with the PNG signature, so a look at the first bytes alone would accept it;
    // only decoding shows that it is no image. Unlike a failed download, this case does not fall
    // back to the copy.
    server.Set("/garbage", LoopbackServer::Answer("\x89PNG\r\n\x1a\n but then nothing sensible"));
    const auto cached = testsupport::MakePng(2, 2);
    WriteCacheFile("g", cached);
    Load(server.Url("/garbage"), "g");
    EXPECT_THAT(results, IsEmpty());
    EXPECT_EQ(ReadCacheFile("g"), cached);
    EXPECT_THAT(log->Messages(), ElementsAre("ReachableViaLocalAreaNetwork", "1111"));
}

TEST_F(CacheImageTest, AnUnreachableDeviceGetsNoResultAndNothingIsLogged) {
    // The reachability state does not hold back the request, since each path is still hit once. It
    // changes what follows: even the good answer from the second path is neither stored nor
    // delivered.
    network::NetworkState::SetInternetReachability(Net::NotReachable);
    server.Set("/ok", LoopbackServer::Answer(Str(testsupport::MakePng(3, 3))));
    server.Set("/404", LoopbackServer::Status(404));
    for (const char* path : {"/404", "/ok"}) {
        Load(server.Url(path), "u");
        EXPECT_EQ(server.Hits(path), 1);
    }
    EXPECT_THAT(results, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(CacheFile("u")));
    EXPECT_THAT(log->Messages(), IsEmpty());

    // With a copy the failure is still served from it.
    WriteCacheFile("u", testsupport::MakePng(3, 3));
    Load(server.Url("/404"), "u");
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(CacheImageTest, AnEmptyAddressDeliversTheCopyWithoutARequest) {
    const auto cached = testsupport::MakePng(5, 6);
    WriteCacheFile("local", cached);
    DownLoadAndWait("", "local");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].base64, B64(cached));
    EXPECT_EQ(results[0].width, 5);
    EXPECT_EQ(results[0].height, 6);
    EXPECT_THAT(log->Messages(), IsEmpty());
}

TEST_F(CacheImageTest, AnEmptyAddressWithoutACopyDeliversAnEmptyResult) {
    // The callback is still called here, with an empty text and a size of 0 by 0. A failed
    // download without a copy, by contrast, never calls it.
    DownLoadAndWait("", "nothing");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].base64, "");
    EXPECT_EQ(results[0].width, 0);
    EXPECT_EQ(results[0].height, 0);
    EXPECT_FALSE(std::filesystem::exists(CacheFile("nothing")));
}

TEST_F(CacheImageTest, TheResultGoesToTheCallbackSetWhenItIsReady) {
    server.Set("/slow", LoopbackServer::Stall(Str(testsupport::MakePng(2, 2))));
    Cache().DownLoad(server.Url("/slow"), "s");
    // Waiting for the hit makes sure that the request is under way before the callback is
    // replaced. The stalled answer is let go only afterwards.
    ASSERT_TRUE(testsupport::StepUntil(*f, [&] { return server.Hits("/slow") == 1; }));
    std::vector<Result> later;
    EXPECT_EQ(Orv::CacheImage::Cache(runner, Recorder(later)), Orv::CacheImage::instences);
    server.Release();
    ASSERT_TRUE(testsupport::StepUntil(*f, [&] { return !later.empty(); }));
    EXPECT_THAT(results, IsEmpty());
    EXPECT_EQ(later[0].width, 2);
}

TEST_F(CacheImageTest, AnIdentifierThatIsNotAPlainFileNameIsRefused) {
    server.Set("/x", LoopbackServer::Answer(Str(testsupport::MakePng(2, 2))));
    std::filesystem::create_directories(Writable() / "sub");
    // The last identifier needs its length of 3 spelled out, because a plain literal would end at
    // the zero byte and become the valid name "a". The first would land in the test's own folder
    // as up.png, which is checked below.
    const std::vector<std::string> ids = {"../up", "sub/x", "sub\\x", ".", "..", "/abs", std::string("a\0b", 3)};
    for (const std::string& id : ids) {
        Cache().DownLoad(server.Url("/x"), id);
        Cache().DownLoad("", id);
        Load(server.Url("/x"), id);
    }
    // DownLoad hands back nothing to wait on here, so a number of frames gives a wrongly started
    // request time to show itself.
    f->Steps(20);
    EXPECT_EQ(server.Hits("/x"), 0);
    EXPECT_THAT(results, IsEmpty());
    EXPECT_THAT(log->Messages(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(dir / "up.png"));
    EXPECT_TRUE(std::filesystem::is_empty(Writable() / "sub"));

    // Dots inside a name are part of a plain name.
    DownLoadAndWait(server.Url("/x"), "a..b");
    EXPECT_TRUE(std::filesystem::exists(CacheFile("a..b")));
}

TEST_F(CacheImageTest, NothingHappensWithoutALiveRunner) {
    server.Set("/x", LoopbackServer::Answer(Str(testsupport::MakePng(2, 2))));
    // Two cases are covered: no runner at all, and a runner whose object is destroyed after it was
    // handed over. The frames are stepped once for both.
    Orv::CacheImage::Cache(nullptr, Recorder(results));
    Cache().DownLoad(server.Url("/x"), "x");
    Orv::CacheImage::Cache(runner, Recorder(results));
    engine::Object::DestroyImmediate(runner->gameObject());
    Cache().DownLoad(server.Url("/x"), "x");
    f->Steps(20);
    EXPECT_EQ(server.Hits("/x"), 0);
    EXPECT_THAT(results, IsEmpty());
}

TEST_F(CacheImageTest, DestroyingTheRunnerEndsARunningDownload) {
    server.Set("/slow", LoopbackServer::Stall(Str(testsupport::MakePng(2, 2))));
    Cache().DownLoad(server.Url("/slow"), "s");
    ASSERT_TRUE(testsupport::StepUntil(*f, [&] { return server.Hits("/slow") == 1; }));
    // The request is in flight at this point. The answer released afterwards must find no routine
    // left to store or deliver it.
    engine::Object::DestroyImmediate(runner->gameObject());
    server.Release();
    f->Steps(50);
    EXPECT_THAT(results, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(CacheFile("s")));
}

TEST_F(CacheImageTest, AnAddressThatIsNotAbsoluteEndsTheRoutineWithALoggedError) {
    // The exception ends the routine, so Load returns normally and the error is seen only in the
    // log.
    Load("not a url", "bad");
    EXPECT_THAT(results, IsEmpty());
    EXPECT_EQ(log->Count(engine::LogType::Exception), 1);
    EXPECT_TRUE(log->Contains("Invalid URI"));
}

TEST_F(CacheImageTest, WithoutACallbackTheCopyIsStoredAndTheFailureLogged) {
    // The copy exists although the delivery fails, so storing must come before the callback.
    Orv::CacheImage::Cache(runner, nullptr);
    server.Set("/x", LoopbackServer::Answer(Str(testsupport::MakePng(2, 2))));
    Load(server.Url("/x"), "nocb");
    EXPECT_TRUE(std::filesystem::exists(CacheFile("nocb")));
    EXPECT_THAT(log->Messages(), ElementsAre("ReachableViaLocalAreaNetwork", "1111"));
}

TEST_F(CacheImageTest, AWriteFailureDeliversNothing) {
    server.Set("/x", LoopbackServer::Answer(Str(testsupport::MakePng(2, 2))));
    // Nothing can be written now, and the downloaded image is not delivered either: a result
    // depends on the copy having been stored.
    std::filesystem::remove_all(Writable());  // the writable folder is gone
    Load(server.Url("/x"), "w");
    EXPECT_THAT(results, IsEmpty());
    EXPECT_THAT(log->Messages(), ElementsAre("ReachableViaLocalAreaNetwork", "1111"));
}

TEST_F(CacheImageTest, TheCacheFirstLoadAsksTheNetworkOnlyWithoutACopy) {
    server.Set("/x", LoopbackServer::Answer(Str(testsupport::MakePng(2, 2))));
    // A failed assertion inside the lambda leaves only the lambda, so the checks after the call
    // still run.
    auto run = [&](const std::string& url) {
        auto handle = runner->StartCoroutine(Cache().LoadTexture(url, "first"));
        ASSERT_TRUE(testsupport::StepUntil(*f, [&] { return !handle->IsRunning(); }));
    };
    // With neither an address nor a copy, this routine stays silent, where DownLoad would deliver
    // an empty result. The next run fetches and stores, and the last is served from the copy,
    // which gives one hit and two results.
    run("");
    EXPECT_THAT(results, IsEmpty());
    run(server.Url("/x"));
    run(server.Url("/x"));
    EXPECT_EQ(server.Hits("/x"), 1);
    EXPECT_EQ(results.size(), 2u);
}

}  // namespace
