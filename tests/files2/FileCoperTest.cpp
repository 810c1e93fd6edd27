// FileCoper: file and folder copies, ignored endings, the destination clean-up, the reports
// on the main thread and the failures they carry.
#include "FileJobsFixture.h"
#include "files/FileCoper.h"

namespace files2test {
namespace {

using FileCoperTest = FileJobsTest;

TEST_F(FileCoperTest, FileJobCopiesToTheDestinationItselfWithOnlyAFinishReport) {
    dir.Write("src/a.txt", "alpha");
    app->Run(R"(J = Track(Orv.FileCoper.Create(Root .. '/src/a.txt', Root .. '/out/deep/b.txt'))
                assert(J:Open()); J:AsynHandleFile())");
    // The reports wait in the main thread's queue. Settle lets the worker finish first and then
    // steps the application, and only that fills the log.
    EXPECT_EQ(LogText(), "");  // nothing before the main thread runs its queue
    Settle();
    // Neither out nor out/deep exists beforehand, so the job has to create the parent folders. The
    // text lands at b.txt itself, not at b.txt/a.txt.
    EXPECT_EQ(Read("out/deep/b.txt"), "alpha");
    EXPECT_EQ(LogText(), "f:nil");
}

TEST_F(FileCoperTest, FolderJobOfTwoFilesReportsOnceThenFinishes) {
    dir.Write("src/a.txt", "a");
    dir.Write("src/sub/b.txt", "b");
    app->Run(R"(J = Track(Orv.FileCoper.Create(Root .. '/src', Root .. '/out'))
                assert(J:Open()); J:AsynHandleFile())");
    Settle();
    EXPECT_EQ(Read("out/a.txt"), "a");
    EXPECT_EQ(Read("out/sub/b.txt"), "b");
    // The first file gives 1/2. The second would give 2/2, but reaching the total is told by the
    // finish report alone.
    EXPECT_EQ(LogText(), "p1/2,f:nil");
}

TEST_F(FileCoperTest, ProgressIsThrottledToWholePercentsAndNeverReachesTheTotal) {
    // With 250 files one file is 0.4 percent, so most files do not reach a new whole percent and
    // send no report.
    for (int i = 0; i < 250; ++i) dir.Write("src/f" + std::to_string(i), "x");
    app->Run(R"(J = Track(Orv.FileCoper.Create(Root .. '/src', Root .. '/out')); assert(J:Open()); J:AsynHandleFile())");
    Settle();
    // The finish report is also an entry of Log, so it is taken off the count.
    const int reports = app->Eval<int>("#Log - 1");
    EXPECT_EQ(reports, 99);  // percents 1 to 99
    EXPECT_EQ(app->Eval<std::string>("Log[#Log]"), "f:nil");
    // Each report's count is the first index whose single-precision percent reaches the new value.
    EXPECT_EQ(app->Eval<std::string>("Log[1]"), "p3/250");
    // One percent is 2.5 files, so 99 percent starts at 247.5 and is first reached by file 248.
    // File 249 is at 99.6, still 99, and adds nothing.
    EXPECT_EQ(app->Eval<std::string>("Log[99]"), "p248/250");
    // The throttle holds back reports only. All 250 files must still be in the destination.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator{}), 250);
}

TEST_F(FileCoperTest, IgnoreEntriesSkipFilesButTheyStillCount) {
    // The first case matches by ending, in the top folder and in sub alike. In the second, the C++
    // and Lua escapes leave sub\c.txt, which still matches the file sub/c.txt, so a backslash in
    // an entry stands for the folder separator. The last case is the control without entries.
    const struct {
        const char* entries;  // script list of ignore entries
        std::vector<std::string> copied, skipped;
    } cases[] = {
        {"{'.meta'}", {"a.txt", "sub/c.txt"}, {"a.txt.meta", "sub/c.meta"}},
        {"{'sub\\\\c.txt'}", {"a.txt", "a.txt.meta", "sub/c.meta"}, {"sub/c.txt"}},
        {"{}", {"a.txt", "a.txt.meta", "sub/c.txt", "sub/c.meta"}, {}},
    };
    int run = 0;
    for (const auto& c : cases) {
        // Each case has its own source and destination, so a file copied by an earlier case cannot
        // hide a wrong skip.
        const std::string src = "src" + std::to_string(run), out = "out" + std::to_string(run);
        ++run;
        // Each file holds its own relative path as text, so reading it back also proves that it
        // landed in the right place.
        for (const char* f : {"a.txt", "a.txt.meta", "sub/c.txt", "sub/c.meta"}) dir.Write(src + "/" + f, f);
        // Log is replaced by a new table for each case. The callbacks from Track look the global
        // up at each call, so they write to the new one.
        app->Run("Log = {}; J = Track(Orv.FileCoper.Create(Root .. '/" + src + "', Root .. '/" + out +
                 "')); for _, e in ipairs(" + c.entries + ") do J:AddIgnoreEntry(e) end; assert(J:Open()); J:AsynHandleFile()");
        Settle();
        for (const auto& f : c.copied) EXPECT_EQ(Read(out + "/" + f), f) << c.entries;
        for (const auto& f : c.skipped) EXPECT_FALSE(Exists(out + "/" + f)) << c.entries << " " << f;
        // Four files make steps of 25 percent, so 1, 2 and 3 are reported and 4 is left to the
        // finish. The log is the same in all three cases because a skipped file still moves the
        // count on.
        EXPECT_EQ(LogText(), "p1/4,p2/4,p3/4,f:nil") << c.entries;
    }
}

TEST_F(FileCoperTest, CleanDestRemovesWhatTheSourceDoesNotHave) {
    dir.Write("src/a.txt", "new");
    dir.Write("out/a.txt", "old");
    dir.Write("out/stale.txt", "stale");
    dir.Write("keep/a.txt", "old");
    dir.Write("keep/stale.txt", "stale");
    // A and B start from the same files and differ only in CleanDest, which is off by default.
    // Both overwrite a.txt, and only A removes stale.txt. The copies are done when SyncHandleFile
    // returns, so no Settle is needed.
    app->Run(R"(A = Orv.FileCoper.Create(Root .. '/src', Root .. '/out'); A.CleanDest = true
                assert(A.CleanDest == true); assert(A:Open()); A:SyncHandleFile()
                B = Orv.FileCoper.Create(Root .. '/src', Root .. '/keep'); assert(B.CleanDest == false)
                assert(B:Open()); B:SyncHandleFile())");
    EXPECT_EQ(Read("out/a.txt"), "new");
    EXPECT_FALSE(Exists("out/stale.txt"));
    EXPECT_EQ(Read("keep/a.txt"), "new");
    EXPECT_TRUE(Exists("keep/stale.txt"));
}

TEST_F(FileCoperTest, SyncHandleFileSendsNoReportAtAll) {
    dir.Write("src/a.txt", "a");
    dir.Write("src/b.txt", "b");
    app->Run(R"(J = Track(Orv.FileCoper.Create(Root .. '/src', Root .. '/out')); assert(J:Open()); J:SyncHandleFile())");
    // Track has set both callbacks on this job. Settling gives a wrongly queued report the chance
    // to reach the log before it is checked.
    Settle();
    EXPECT_EQ(Read("out/b.txt"), "b");
    EXPECT_EQ(LogText(), "");
    EXPECT_TRUE(app->Eval<bool>("J.Error == nil"));
}

TEST_F(FileCoperTest, MissingSourceFailsOpenAndTheFinishCarriesThatError) {
    app->Run(R"(J = Track(Orv.FileCoper.Create(Root .. '/none', Root .. '/out')))");
    EXPECT_FALSE(app->Eval<bool>("J:Open()"));
    EXPECT_EQ(app->Eval<std::string>("J.Error.Description"), dir.str() + "/none is not exist!");
    EXPECT_EQ(app->Eval<int>("J.Error.Code"), -1);
    // The job is started although Open failed. A script that waits for the finish report must get
    // one in this case too, with the error that Open stored.
    app->Run("J:AsynHandleFile()");
    Settle();
    // Track writes the description, a colon and the code, hence the -1 at the end.
    EXPECT_EQ(LogText(), "f:" + dir.str() + "/none is not exist!:-1");
}

TEST_F(FileCoperTest, CopyFailureOnTheWorkerIsRecordedAndStillFinishes) {
    dir.Write("src/a.txt", "a");
    // A regular file cannot have children, so the folder blocker/out cannot be created, whatever
    // rights the user has.
    dir.Write("blocker", "a file where the destination folder should be");
    app->Run(R"(J = Track(Orv.FileCoper.Create(Root .. '/src', Root .. '/blocker/out')); assert(J:Open()); J:AsynHandleFile())");
    Settle();
    // The last entry must be a finish report, but the wording of its error is left open. The next
    // check only rules out a finish without an error.
    EXPECT_EQ(app->Eval<std::string>("Log[#Log]:sub(1, 2)"), "f:");
    EXPECT_NE(LogText(), "f:nil");
    EXPECT_EQ(app->Eval<int>("J.Error.Code"), -1);
    // Without reports the same failure reaches the caller.
    EXPECT_FALSE(app->Eval<bool>(R"((pcall(function()
        local K = Orv.FileCoper.Create(Root .. '/src', Root .. '/blocker/out2'); K:Open(); K:SyncHandleFile() end)))"));
}

TEST_F(FileCoperTest, FolderSourceWithoutOpenRecordsAnErrorAndStillFinishes) {
    dir.Write("src/a.txt", "a");
    app->Run(R"(J = Track(Orv.FileCoper.Create(Root .. '/src', Root .. '/out')); J:AsynHandleFile())");
    Settle();
    // One entry means that no progress was reported before the finish. The worker stops at the
    // missing Open, so out is not even created.
    EXPECT_EQ(app->Eval<int>("#Log"), 1);
    EXPECT_EQ(app->Eval<std::string>("Log[1]"), "f:" + dir.str() + "/src is a folder and the job was not opened:-1");
    EXPECT_FALSE(Exists("out"));
}

TEST_F(FileCoperTest, ScriptMadeCallbackObjectsAndErrorWritesWork) {
    dir.Write("src/a.txt", "a");
    // The callback is built from a function and a table, and the table arrives as the first
    // argument, which is how Got becomes 'obj'. J:Close runs before the main thread has delivered
    // anything, and the finish report must survive it.
    app->Run(R"(Got = nil
                local Obj = {name = 'obj'}
                J = Orv.FileCoper.Create(Root .. '/src/a.txt', Root .. '/o.txt')
                J.OnHandleFileFinishCallback = Orv.FileCoper.OnFileCoperFinish(function(self, job, err) Got = self.name end, Obj)
                J.Error = Orv.Error.New(); J.Error = nil
                assert(J:Open()); J:AsynHandleFile(); J:Close())");
    Settle();
    EXPECT_EQ(app->Eval<std::string>("Got"), "obj");
    // Scripts get a job only through Create, which takes the source and the destination.
    EXPECT_TRUE(app->Eval<bool>("Orv.FileCoper.New == nil"));
}

TEST(FileCoperEvent, OperateDeliversByTypeAndResetClearsEverything) {
    auto job = Orv::FileCoper::Create("a", "b");
    std::vector<std::string> seen;
    job->OnHandleFileProgressCallback = Orv::FileCoper::OnFileCoperProgress::FromFunction(
        [&](std::shared_ptr<Orv::FileCoper>, int32_t cur, int32_t total) {
            seen.push_back("p" + std::to_string(cur) + "/" + std::to_string(total));
        });
    job->OnHandleFileFinishCallback = Orv::FileCoper::OnFileCoperFinish::FromFunction(
        [&](std::shared_ptr<Orv::FileCoper>, Orv::ErrorPtr e) { seen.push_back(e ? "f:err" : "f:nil"); });
    auto evt = std::make_shared<Orv::FileCoperEvent>();
    evt->HandleFile = job;
    // One event object is reused for three types. The counts and the error are set each time, so
    // the callbacks show which of them a type hands on: progress passes the counts, finish passes
    // the error, and 7 matches neither and calls nothing.
    for (int32_t type : {Orv::FileCoperEvent::FileHandleProgress, Orv::FileCoperEvent::FileHandleFinish, 7}) {
        evt->EventType = type;
        evt->CurCount = 3;
        evt->TotalCount = 9;
        evt->Error = std::make_shared<Orv::Error>();
        evt->Operate();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"p3/9", "f:err"}));
    // Reset has to let go of the job and the error too, not just zero the numbers, or a kept event
    // would hold them alive.
    evt->Reset();
    EXPECT_FALSE(evt->HandleFile || evt->Error);
    EXPECT_EQ(evt->CurCount + evt->TotalCount + evt->EventType, 0);
    evt->Operate();  // no job: nothing
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace files2test

namespace files2test {
namespace {

TEST(FileCoperJob, ErrorWrittenOnTheWorkerIsReadSafelyMeanwhile) {
    testsupport::TempDir dir;
    for (int i = 0; i < 100; ++i) dir.Write("src/f" + std::to_string(i), "x");
    dir.Write("blocker", "a file where the destination folder should be");
    auto job = Orv::FileCoper::Create((dir / "src").string(), (dir / "blocker/out").string());
    ASSERT_TRUE(job->Open());
    job->AddIgnoreEntry(".none");
    job->AsynHandleFile();
    // The values are dropped, since the loop exists only to overlap with the worker's write of the
    // error. A read during the copy may see null or the error, so nothing is asserted here.
    for (int i = 0; i < 1000; ++i) (void)job->GetError();  // concurrent reads while the worker runs
    engine::ThreadPool::WaitIdle();
    // After WaitIdle no worker is writing any more, so the error is final. No application runs in
    // this test, so the stored error is checked and not a report.
    ASSERT_NE(job->GetError(), nullptr);
    EXPECT_EQ(job->GetError()->Code(), -1);
}

}  // namespace
}  // namespace files2test
