// FileDeleter: the move to a free "Temp" name, the delete there (at once or on a worker) and
// the failures kept in its Error.
#include <climits>

#include "FileJobsFixture.h"
#include "files/FileDeleter.h"

namespace files2test {
namespace {

using FileDeleterTest = FileJobsTest;

TEST_F(FileDeleterTest, DeletesAFileOrAFolderTreeAtOnceOrOnAWorker) {
    const struct {
        const char* target;
        const char* run;
    } cases[] = {{"f.txt", "SyncHandleFile"}, {"f.txt", "AsynHandleFile"}, {"tree", "SyncHandleFile"}, {"tree", "AsynHandleFile"}};
    for (const auto& c : cases) {
        const std::string t = c.target;
        if (t == "tree") {
            dir.Write("tree/a", "a");
            dir.Write("tree/sub/b", "b");
        } else {
            dir.Write(t, "x");
        }
        app->Run("D = Orv.FileDeleter.Create(Root .. '/" + t + "'); assert(D:Open()); D:" + c.run + "()");
        EXPECT_FALSE(Exists(t)) << c.run;  // the path is free as soon as the call returns
        Settle();
        EXPECT_FALSE(Exists(t + "Temp")) << t << " " << c.run;
        EXPECT_TRUE(app->Eval<bool>("D.Error == nil")) << c.run;
    }
}

TEST_F(FileDeleterTest, TakenTempNameMovesToTheNextFreeOne) {
    dir.Write("t/x", "target");
    dir.Write("tTemp", "someone else's file");
    app->Run("D = Orv.FileDeleter.Create(Root .. '/t'); D:SyncHandleFile()");
    EXPECT_FALSE(Exists("t"));
    EXPECT_FALSE(Exists("tTempTemp"));
    EXPECT_EQ(Read("tTemp"), "someone else's file");
}

TEST_F(FileDeleterTest, MissingTargetIsReportedOnlyByOpen) {
    app->Run("D = Orv.FileDeleter.Create(Root .. '/none'); D:AsynHandleFile(); D:SyncHandleFile()");
    Settle();
    EXPECT_TRUE(app->Eval<bool>("D.Error == nil"));
    EXPECT_FALSE(app->Eval<bool>("D:Open()"));
    EXPECT_EQ(app->Eval<std::string>("D.Error.Description"), dir.str() + "/none is not exist!");
    EXPECT_EQ(app->Eval<int>("D.Error.Code"), -1);
    EXPECT_TRUE(app->Eval<bool>("Orv.FileDeleter.New == nil"));
}

TEST_F(FileDeleterTest, FailedMoveKeepsTheTargetAndRecordsTheFailure) {
    // A folder whose name is one "Temp" short of the longest a name may be: no side name fits,
    // so the move fails for every user, the superuser included.
    const std::string name(NAME_MAX - 3, 't');
    dir.Write(name + "/x", "kept");
    app->Run("D = Orv.FileDeleter.Create(Root .. '/" + name + "'); D:AsynHandleFile()");
    Settle();
    EXPECT_EQ(Read(name + "/x"), "kept");
    EXPECT_EQ(app->Eval<int>("D.Error.Code"), -1);
    EXPECT_FALSE(app->Eval<std::string>("D.Error.Description").empty());
}

TEST(FileDeleterJob, ErrorWrittenOnTheWorkerIsReadSafelyMeanwhile) {
    testsupport::TempDir dir;
    for (int i = 0; i < 200; ++i) dir.Write("big/f" + std::to_string(i), "x");
    auto job = Orv::FileDeleter::Create((dir / "big").string());
    ASSERT_TRUE(job->Open());
    job->AsynHandleFile();
    for (int i = 0; i < 1000; ++i) (void)job->GetError();  // concurrent reads while the worker runs
    engine::ThreadPool::WaitIdle();
    EXPECT_EQ(job->GetError(), nullptr);
    EXPECT_EQ(job->TempPath(), (dir / "big").string() + "Temp");
    EXPECT_FALSE(fs::exists(dir / "bigTemp"));
}

}  // namespace
}  // namespace files2test
