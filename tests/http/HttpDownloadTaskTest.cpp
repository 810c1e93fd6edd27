// Resumable downloads in parts against a loopback server.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "HttpFixture.h"
#include "engine/ThreadPool.h"
#include "http/HttpDownloadTask.h"

using Orv::ErrorPtr;
using Orv::HttpDownloadTask;
using testsupport::LoopbackServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;
namespace fs = std::filesystem;

namespace {

// Holds what one finish callback delivered. A null error means the download succeeded.
struct Finish {
    ErrorPtr error;
};

// The callbacks record into these lists while the test steps frames, so a test starts a task,
// waits with Until on a list, and then checks the lists, the files on disk and the requests the
// server saw.
struct DownloadTest : HttpFixture {
    std::shared_ptr<HttpDownloadTask> task;
    std::vector<Finish> finishes;
    std::vector<std::pair<int32_t, int32_t>> progress;

    std::shared_ptr<HttpDownloadTask> Make(const std::string& path) {
        auto t = std::make_shared<HttpDownloadTask>(server.Url(path));
        // Both callbacks hold a raw pointer to the fixture, so a task may report only while its
        // test is alive. Tests therefore wait for the finish, or close the task, before they look
        // at the results.
        t->OnTaskFinishCallback = HttpDownloadTask::OnTaskFinish::FromFunction(
            [this](std::shared_ptr<HttpDownloadTask>, ErrorPtr e, std::shared_ptr<std::vector<uint8_t>> cdata) {
                // A download to a file hands over no bytes in memory; the data argument stays null
                // on success and on failure alike.
                EXPECT_EQ(cdata, nullptr);
                finishes.push_back({e});
            });
        t->OnTaskProgressCallback = HttpDownloadTask::OnTaskProgress::FromFunction(
            [this](std::shared_ptr<HttpDownloadTask>, int32_t c, int32_t s) { progress.emplace_back(c, s); });
        return t;
    }
    // Downloads to dir/out/<name> and waits for the finish.
    void Download(const std::string& path, int parts, const std::string& name = "file.zip") {
        task = Make(path);
        // The fixture does not create the out folder, so tests that start without it also rely on
        // the download making it.
        task->DownloadToFile(parts, (dir / ("out/" + name)).string());
        // The wait ends as soon as the list holds an entry. A test that downloads a second time
        // must clear finishes first, or this returns at once with the old result.
        ASSERT_TRUE(Until([&] { return !finishes.empty(); })) << path;
    }
    // Lists the Range headers of the GETs only, which leaves out the HEAD that asks for the size.
    // Parts run in parallel, so callers compare the list without regard to order. Requests pile up
    // over a whole test and are not reset between downloads.
    std::vector<std::string> Ranges(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& r : server.Requests(path))
            if (r.method == "GET") out.push_back(r.Header("Range"));
        return out;
    }
    // Counts everything in the out folder except file.zip, so a finished download under another
    // name would show up here too. A missing folder gives an empty list.
    std::vector<std::string> Leftovers() {
        std::vector<std::string> out;
        if (!fs::exists(dir / "out")) return out;
        for (const auto& e : fs::directory_iterator(dir / "out"))
            if (e.path().filename() != "file.zip") out.push_back(e.path().filename().string());
        return out;
    }
};

// The result is a flat list of first and last byte pairs, both inclusive. The expected values fit
// a start of i * size / parts rounded down: for 10 bytes in 3 parts the starts are 0, 3 and 6, and
// the last part takes the extra byte. An empty range ends one before its start, as in 0, -1.
TEST(DownloadRanges, SplitCoversTheFileInContiguousParts) {
    EXPECT_THAT(HttpDownloadTask::SplitFileSize(10, 3), ElementsAre(0, 2, 3, 5, 6, 9));
    EXPECT_THAT(HttpDownloadTask::SplitFileSize(3, 5), ElementsAre(0, -1, 0, 0, 1, 0, 1, 1, 2, 2));
    EXPECT_THAT(HttpDownloadTask::SplitFileSize(0, 2), ElementsAre(0, -1, 0, -1));
    // No overflow near the 64-bit limit.
    const int64_t big = INT64_MAX - 1;
    // Multiplying this size by a part index of 2 would already leave the 64-bit range, so the
    // split has to reach its bounds another way. The checks are that the last byte is size - 1 and
    // that part two starts right after part one.
    auto r = HttpDownloadTask::SplitFileSize(big, 3);
    EXPECT_EQ(r.back(), big - 1);
    EXPECT_EQ(r[2], r[1] + 1);
}

// A half goes to the even neighbour, so 12.5 drops to 12 while 37.5 rises to 38. A total of zero
// gives 0 instead of dividing by it.
TEST(DownloadRanges, PercentRoundsHalvesToEven) {
    EXPECT_EQ(HttpDownloadTask::Percent(1, 8), 12);  // 12.5
    EXPECT_EQ(HttpDownloadTask::Percent(3, 8), 38);  // 37.5
    EXPECT_EQ(HttpDownloadTask::Percent(1, 3), 33);
    EXPECT_EQ(HttpDownloadTask::Percent(8, 8), 100);
    EXPECT_EQ(HttpDownloadTask::Percent(5, 0), 0);
}

TEST_F(DownloadTest, PartsFetchTheirRangesAndJoinInOrder) {
    const std::string body = Pattern(10);
    server.Set("/f", LoopbackServer::WithETag(body, "\"v1\""));
    Download("/f", 3);
    // The streamed message is evaluated only when the assertion fails, so the null error of a
    // successful run is not dereferenced.
    ASSERT_EQ(finishes[0].error, nullptr) << *finishes[0].error->Description();
    EXPECT_EQ(Read(dir / "out/file.zip"), body);
    EXPECT_THAT(Ranges("/f"), UnorderedElementsAreArray({"bytes=0-2", "bytes=3-5", "bytes=6-9"}));
    for (const auto& r : server.Requests("/f")) {
        if (r.method == "GET") {
            // Each part carries the file's ETag. With If-Range a server whose file has changed
            // sends the whole new body instead of a range, which keeps parts of two versions from
            // being joined.
            EXPECT_EQ(r.Header("If-Range"), "\"v1\"");
        }
    }
    EXPECT_TRUE(Leftovers().empty());  // parts and their record are gone
    EXPECT_EQ(task->CurProcess(), 100);
    EXPECT_FALSE(task->IsBusy());
    // The second number of a report is the size of the whole file, not of the part that moved.
    for (const auto& [c, size] : progress) EXPECT_EQ(size, 10);
}

TEST_F(DownloadTest, TheLastProgressReportArrivesJustBeforeTheFinish) {
    // The first report holds the main thread until the run has ended: the later reports land in
    // the reused item while it is being delivered, and the finish is queued behind it. The last
    // report must still reach the callback, just before the finish.
    const std::string body = Pattern(3 * 8192 + 100);
    const std::string last = std::to_string(body.size()) + "/" + std::to_string(body.size());
    server.Set("/f", LoopbackServer::Drip(body, 5, 8192));  // a piece every 5 ms
    std::vector<std::string> order;
    task = Make("/f");
    task->OnTaskProgressCallback = HttpDownloadTask::OnTaskProgress::FromFunction(
        [&](std::shared_ptr<HttpDownloadTask> t, int32_t c, int32_t s) {
            // Only the first report waits here. The loop is capped at 5000 sleeps of 1 ms, so a
            // run that does not end fails the test instead of hanging it.
            if (order.empty())
                for (int i = 0; i < 5000 && t->IsBusy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            order.push_back(std::to_string(c) + "/" + std::to_string(s));
        });
    // The fixture's callback is kept and called from the new one, because the wait below depends
    // on it filling finishes.
    auto onFinish = task->OnTaskFinishCallback;
    task->OnTaskFinishCallback = HttpDownloadTask::OnTaskFinish::FromFunction(
        [&, onFinish](std::shared_ptr<HttpDownloadTask> t, ErrorPtr e, std::shared_ptr<std::vector<uint8_t>> d) {
            order.push_back("finish");
            onFinish->Invoke(t, e, d);
        });
    task->DownloadToFile(1, (dir / "out/file.zip").string());
    ASSERT_TRUE(Until([&] { return !finishes.empty(); }));
    ASSERT_EQ(finishes[0].error, nullptr);
    // Three entries are the least that prove the point: an early report, the full count and the
    // finish.
    ASSERT_GE(order.size(), 3u) << ::testing::PrintToString(order) << " " << last;
    EXPECT_NE(order.front(), last);  // the first report was an early one
    EXPECT_EQ(order[order.size() - 2], last) << ::testing::PrintToString(order);
    EXPECT_EQ(order.back(), "finish");
}

// Three bytes in five parts leave two ranges empty. Those send no request, yet the download must
// still count them as done or it would wait for them without end.
TEST_F(DownloadTest, EmptyRangesCountAsCompleteAndAnEmptyFileMergesOnTheMainThread) {
    server.Set("/three", LoopbackServer::Answer("xyz"));
    Download("/three", 5);
    ASSERT_EQ(finishes[0].error, nullptr);
    EXPECT_EQ(Read(dir / "out/file.zip"), "xyz");
    EXPECT_THAT(Ranges("/three"), UnorderedElementsAreArray({"bytes=0-0", "bytes=1-1", "bytes=2-2"}));
    EXPECT_TRUE(Leftovers().empty());

    finishes.clear();
    server.Set("/empty", LoopbackServer::Answer(""));
    Download("/empty", 2, "empty.bin");
    ASSERT_EQ(finishes[0].error, nullptr);
    EXPECT_TRUE(fs::exists(dir / "out/empty.bin"));
    EXPECT_EQ(fs::file_size(dir / "out/empty.bin"), 0u);
    // With a size of zero every range is empty, so no GET goes out and the merge has no finishing
    // part to start it.
    EXPECT_TRUE(Ranges("/empty").empty());
}

TEST_F(DownloadTest, ResumeContinuesEachPartWhereItsFileEnds) {
    const std::string body = Pattern(300);
    // Slow enough that progress reaches the main thread while the download runs.
    server.Set("/r", LoopbackServer::Drip(body, 20, 10));
    const fs::path dest = dir / "out/file.zip";
    // The ranges are 0-99, 100-199 and 200-299. Part 0 has 40 bytes and goes on at 40, part 1 is
    // full and asks for nothing, and part 2 is empty and starts at 200. No record lies beside
    // them, and the parts are still taken up.
    Write(dest.string() + "0.temp", body.substr(0, 40));
    Write(dest.string() + "1.temp", body.substr(100, 100));
    Write(dest.string() + "2.temp", "");
    Download("/r", 3);
    ASSERT_EQ(finishes[0].error, nullptr);
    EXPECT_EQ(Read(dest), body);
    EXPECT_THAT(Ranges("/r"), UnorderedElementsAreArray({"bytes=40-99", "bytes=200-299"}));
    ASSERT_FALSE(progress.empty());
    // The 40 and 100 bytes already on disk count from the start, so even the first report must be
    // above 140.
    EXPECT_GT(progress.front().first, 140);
}

// In the last two cases the five stored bytes match the real body, so the file would come out
// right even if they were reused. Only the requested ranges show that the parts were dropped.
TEST_F(DownloadTest, PartsThatDoNotFitStartAfresh) {
    const std::string body = Pattern(30);
    server.Set("/g", LoopbackServer::WithETag(body, "\"new\""));
    const std::string dest = (dir / "out/file.zip").string();
    struct Case {
        const char* label;
        std::vector<std::string> parts;
        std::string record;  // "" for none
    };
    const std::string url = server.Url("/g");
    // A record holds the address, the size and the ETag, one per line. The third case differs from
    // the server in the ETag alone and the fourth in the address alone, so each shows that one
    // mismatch is enough.
    const Case cases[] = {
        {"two parts for three", {"abc", "def"}, ""},
        {"a part longer than its range", {std::string(11, 'x'), "", ""}, ""},
        {"parts of another version", {body.substr(0, 5), "", ""}, url + "\n30\n\"old\"\n"},
        {"parts of another address", {body.substr(0, 5), "", ""}, "http://elsewhere/g\n30\n\"new\"\n"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "out");
        finishes.clear();
        for (std::size_t i = 0; i < c.parts.size(); ++i) Write(dest + std::to_string(i) + ".temp", c.parts[i]);
        if (!c.record.empty()) Write(dest + ".partinfo", c.record);
        // Remembers how many GETs earlier cases made, so that the slice below holds only those of
        // this case.
        const auto before = Ranges("/g").size();
        Download("/g", 3);
        ASSERT_EQ(finishes[0].error, nullptr) << c.label;
        EXPECT_EQ(Read(dest), body) << c.label;
        auto all = Ranges("/g");
        std::vector<std::string> asked(all.begin() + static_cast<long>(before), all.end());
        EXPECT_THAT(asked, UnorderedElementsAreArray({"bytes=0-9", "bytes=10-19", "bytes=20-29"})) << c.label;
    }
}

TEST_F(DownloadTest, AServerIgnoringRangesFailsThePartsAndWritesNothing) {
    const std::string body = Pattern(12);
    server.Set("/whole", LoopbackServer::IgnoringRanges(body));
    Download("/whole", 3);
    ASSERT_EQ(finishes.size(), 1u);
    ASSERT_NE(finishes[0].error, nullptr);
    EXPECT_EQ(finishes[0].error->Domain(), Orv::ErrorDomain::Download);
    EXPECT_EQ(finishes[0].error->Code(), -1);
    EXPECT_EQ(finishes[0].error->Description(), std::string(HttpDownloadTask::kSizeCheckFailed));
    // Three parts can fail on their own, so some more frames are run to give a second report the
    // chance to turn up.
    f->Steps(30);
    EXPECT_EQ(finishes.size(), 1u);  // one report for the whole download
    // The report can arrive while other parts are still at work. Their files are measured only
    // once the pool is idle.
    engine::ThreadPool::WaitIdle();
    const std::string dest = (dir / "out/file.zip").string();
    // The part files exist but stay empty: bytes of a whole-file answer must not be stored as if
    // they were the requested range.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fs::file_size(dest + std::to_string(i) + ".temp"), 0u);
    EXPECT_FALSE(fs::exists(dest));

    // One part spanning the whole file takes the plain answer.
    finishes.clear();
    Download("/whole", 1, "one.zip");
    ASSERT_EQ(finishes[0].error, nullptr);
    EXPECT_EQ(Read(dir / "out/one.zip"), body);
}

TEST_F(DownloadTest, FailedSizeRequestsReportTheirText) {
    server.Set("/nolength", LoopbackServer::NoLength("abc"));
    server.Set("/tofile", LoopbackServer::Redirect("file:///etc/hostname"));
    struct Case {
        std::string path;
        const char* text;
    };
    const Case cases[] = {
        {"/missing", "404"},
        {"/nolength", "declares no length"},
        {"/tofile", "file"},
    };
    for (const auto& c : cases) {
        finishes.clear();
        task = Make(c.path);
        // The call returns -1 directly and also reports the reason through the finish callback,
        // which is why the list is cleared again before the download below.
        EXPECT_EQ(task->GetFileSize(), -1) << c.path;
        ASSERT_TRUE(Until([&] { return !finishes.empty(); })) << c.path;
        ASSERT_NE(finishes[0].error, nullptr);
        EXPECT_EQ(finishes[0].error->Domain(), Orv::ErrorDomain::Download);
        EXPECT_THAT(*finishes[0].error->Description(), HasSubstr(c.text)) << c.path;
        finishes.clear();
        Download(c.path, 2);
        ASSERT_NE(finishes[0].error, nullptr);
        // A download that fails at the size request must free its task, or later calls on it would
        // be ignored as busy.
        EXPECT_FALSE(task->IsBusy());
    }
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(DownloadTest, SizeRequestOnTheWorkerPoolCallsBackOnTheMainThread) {
    server.Set("/s", LoopbackServer::Answer(Pattern(1234)));
    task = Make("/s");
    // Zero stands for no answer yet, which works because the served size is not zero.
    int64_t got = 0;
    task->GetFileSizeAsyn(Std::Action_long::FromFunction([&](int64_t s) {
        EXPECT_TRUE(engine::MainThreadContext::IsMainThread());
        got = s;
    }));
    ASSERT_TRUE(Until([&] { return got != 0; }));
    EXPECT_EQ(got, 1234);
    // A size request that succeeds answers only through its own callback; the finish callback is
    // kept for failures.
    EXPECT_TRUE(finishes.empty());
}

TEST_F(DownloadTest, BadArgumentsFinishWithAnError) {
    server.Set("/a", LoopbackServer::Answer("abc"));
    task = Make("/a");
    // The three calls pass no parts, a path without a folder and no path at all. A busy task
    // ignores calls, so three finishes also show that a refused call does not leave the task busy.
    task->DownloadToFile(0, (dir / "x.bin").string());
    task->DownloadToFile(1, std::string("nofolder.bin"));
    task->DownloadToFile(1, std::nullopt);
    ASSERT_TRUE(Until([&] { return finishes.size() == 3; }));
    for (const auto& fin : finishes) {
        ASSERT_NE(fin.error, nullptr);
        EXPECT_EQ(fin.error->Domain(), Orv::ErrorDomain::Download);
    }
    // The arguments are checked before anything is sent, so not even the size request reaches the
    // server.
    EXPECT_EQ(server.Hits("/a"), 0);
}

TEST_F(DownloadTest, CloseStopsWithoutAFinishAndTheNextDownloadResumes) {
    // Slow enough (about 2 s a part) that the run cannot end before it is closed.
    const std::string body = Pattern(8000);
    server.Set("/drip", LoopbackServer::Drip(body, 5, 10));
    task = Make("/drip");
    const std::string dest = (dir / "out/file.zip").string();
    task->DownloadToFile(2, dest);
    task->DownloadToFile(2, dest);  // busy: ignored
    // Waits until some bytes have come in, so that the closed run leaves a started part to resume.
    ASSERT_TRUE(Until([&] { return progress.size() >= 3; }));
    task->Close();
    EXPECT_FALSE(task->IsBusy());
    const auto reports = progress.size();
    // A new download at once waits for the closed run's parts to end, then resumes their files.
    server.Set("/drip", LoopbackServer::Answer(body));
    task->DownloadToFile(2, dest);
    ASSERT_TRUE(Until([&] { return !finishes.empty(); }));
    ASSERT_EQ(finishes.size(), 1u);
    ASSERT_EQ(finishes[0].error, nullptr);
    EXPECT_EQ(Read(dest), body);
    EXPECT_GT(progress.size(), reports);
    int heads = 0;
    for (const auto& r : server.Requests("/drip")) heads += r.method == "HEAD";
    // One HEAD for each accepted run: a third would mean that the call made while busy had started
    // its own.
    EXPECT_EQ(heads, 2);
    // The second run asked for the rest of a part that had begun.
    int resumed = 0;
    // A range other than the two full ones, 0-3999 and 4000-7999, can only come from a part that
    // began past its first byte.
    for (const auto& r : Ranges("/drip")) resumed += r != "bytes=0-3999" && r != "bytes=4000-7999";
    EXPECT_GE(resumed, 1);
}

TEST_F(DownloadTest, PartsOfAllTasksTogetherLeaveAWorkerForOtherPoolWork) {
    int workers = 0, io = 0;
    engine::ThreadPool::GetMaxThreads(workers, io);
    ASSERT_TRUE(engine::ThreadPool::SetMaxThreads(3, io));
    // Puts the pool's limits back on every way out, including the early return of a failed ASSERT,
    // so later tests do not run with three workers.
    struct Restore {
        int w, i;
        ~Restore() { engine::ThreadPool::SetMaxThreads(w, i); }
    } restore{workers, io};
    ASSERT_EQ(HttpDownloadTask::PartLimit(), 2);

    const std::string body = Pattern(8000);
    // The size requests are answered but the GETs are held until Release, which keeps the count of
    // running parts steady while it is checked.
    server.Set("/held", LoopbackServer::StallGets(body));
    auto first = Make("/held");
    auto second = Make("/held");
    first->DownloadToFile(2, (dir / "out/a.zip").string());
    second->DownloadToFile(2, (dir / "out/b.zip").string());
    ASSERT_TRUE(Until([&] { return Ranges("/held").size() == 2; }));

    // Two parts hold two of the three workers; the other two parts wait in line, and other
    // work still finds the third worker.
    std::atomic<bool> ran{false};
    engine::ThreadPool::QueueUserWorkItem([&ran] { ran = true; });
    ASSERT_TRUE(Until([&] { return ran.load(); }));
    // Checked again after the other work has run, to show that the waiting parts did not slip in
    // meanwhile.
    EXPECT_EQ(Ranges("/held").size(), 2u);

    // The held parts end only after this. The two waiting ones then get their turn, which brings
    // the GETs to four.
    server.Release();
    ASSERT_TRUE(Until([&] { return finishes.size() == 2; }));
    EXPECT_EQ(finishes[0].error, nullptr);
    EXPECT_EQ(finishes[1].error, nullptr);
    EXPECT_EQ(Read(dir / "out/a.zip"), body);
    EXPECT_EQ(Read(dir / "out/b.zip"), body);
    EXPECT_EQ(Ranges("/held").size(), 4u);
}

TEST_F(DownloadTest, ASizeBeyondThirtyTwoBitsIsReadWhole) {
    // This is 3221225477, above the signed 32-bit maximum of 2147483647. Cut to 32 bits it would
    // turn into -1073741819.
    const int64_t size = (int64_t{3} << 30) + 5;
    server.Set("/huge", LoopbackServer::Declared(size));
    task = Make("/huge");
    EXPECT_EQ(task->GetFileSize(), size);
}

TEST_F(DownloadTest, AStallingPartFailsAfterTheReadLimit) {
    auto s = engine::web::Settings();
    // Both limits are lowered to one second so the blocking call below gives up quickly. Only the
    // size request runs here, and the task has no callbacks because it does not come from Make.
    s.readStallSeconds = 1;
    s.answerDeadlineMs = 1000;
    engine::web::SetSettings(s);
    testsupport::SilentPort silent;
    task = std::make_shared<HttpDownloadTask>("http://" + silent.HostWithPort() + "/x");
    EXPECT_EQ(task->GetFileSize(), -1);
}

}  // namespace
