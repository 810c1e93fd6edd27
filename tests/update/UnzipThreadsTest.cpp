// Unzip across threads: the worker's reports reach the main thread with the latest counts, the
// last pair survives the run loop dropping it, and Error can be read while the worker writes it.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "StepUntil.h"
#include "UnzipFixture.h"
#include "update/Unzip.h"

namespace unziptest {
namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

std::vector<testsupport::ZipEntry> ManyFiles(int n, const std::string& folder = "f") {
    std::vector<testsupport::ZipEntry> entries;
    for (int i = 0; i < n; ++i) entries.push_back({folder + std::to_string(i % 10) + "/" + std::to_string(i), "x"});
    return entries;
}

// The main thread, inside the first progress call, waits for the worker to finish: the worker's
// later additions of the progress item are dropped meanwhile, yet the last pair arrives before
// the finish.
TEST_F(UnzipTest, LastPairDroppedWhileTheProgressItemRunsIsDeliveredBeforeTheFinish) {
    const int n = 2000;
    testsupport::WriteZip(dir / "many.zip", ManyFiles(n));
    auto u = Orv::Unzip::Create((dir / "many.zip").string(), (dir / "out").string());
    ASSERT_TRUE(u->Open());
    Pairs pairs;
    std::vector<float> processes;
    int finishes = 0;
    u->OnUnzipProgressCallback = Orv::Unzip::OnUnzipProgress::FromFunction([&](auto z, int32_t cur, int32_t total) {
        if (pairs.empty()) engine::ThreadPool::WaitIdle();
        pairs.emplace_back(cur, total);
        processes.push_back(z->CurProcess());
    });
    u->OnUnzipFinishCallback = Orv::Unzip::OnUnzipFinish::FromFunction([&](auto, Orv::ErrorPtr error) {
        EXPECT_EQ(error, nullptr);
        EXPECT_FALSE(pairs.empty());
        ++finishes;
    });
    u->AsynUnzip();
    testsupport::StepUntil(app->Driver(), [&] { return finishes > 0; });
    ASSERT_EQ(finishes, 1);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.back(), std::make_pair(n, n));
    for (std::size_t i = 1; i < pairs.size(); ++i) EXPECT_GT(pairs[i].first, pairs[i - 1].first);
    EXPECT_FLOAT_EQ(processes.back(), 1.0f);
    EXPECT_EQ(testsupport::TempDir::Read(dir / "out/f9/1999"), "x");
}

TEST_F(UnzipTest, ErrorAndProgressAreReadOnTheMainThreadWhileTheWorkerRuns) {
    auto entries = ManyFiles(600);
    entries.push_back({"../escape", "x"});
    testsupport::WriteZip(dir / "bad.zip", entries);
    auto u = Orv::Unzip::Create((dir / "bad.zip").string(), (dir / "out").string());
    ASSERT_TRUE(u->Open());
    Orv::ErrorPtr finished;
    std::atomic<bool> done{false};
    u->OnUnzipFinishCallback = Orv::Unzip::OnUnzipFinish::FromFunction([&](auto, Orv::ErrorPtr error) {
        finished = std::move(error);
        done = true;
    });
    u->AsynUnzip();
    ASSERT_TRUE(testsupport::StepUntil(app->Driver(), [&] {
        (void)u->GetError();  // the worker writes it meanwhile
        return done.load();
    }));
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(*finished->Description(), "entry leaves the destination: ../escape");
    EXPECT_EQ(u->GetError(), finished);
    EXPECT_FALSE(fs::exists(dir / "escape"));
}

// Several extractions at once, on the pool's workers, each into its own folder.
TEST_F(UnzipTest, ExtractionsRunSideBySide) {
    std::vector<std::shared_ptr<Orv::Unzip>> jobs;
    int finishes = 0;
    for (int j = 0; j < 4; ++j) {
        const std::string name = "z" + std::to_string(j) + ".zip";
        testsupport::WriteZip(dir / name, ManyFiles(200, "j" + std::to_string(j)));
        auto u = Orv::Unzip::Create((dir / name).string(), (dir / ("out" + std::to_string(j))).string());
        ASSERT_TRUE(u->Open());
        u->OnUnzipFinishCallback = Orv::Unzip::OnUnzipFinish::FromFunction([&](auto, Orv::ErrorPtr error) {
            EXPECT_EQ(error, nullptr);
            ++finishes;
        });
        jobs.push_back(u);
    }
    for (auto& u : jobs) u->AsynUnzip();
    testsupport::StepUntil(app->Driver(), [&] { return finishes == 4; });
    EXPECT_EQ(finishes, 4);
    for (int j = 0; j < 4; ++j) {
        const std::string folder = "out" + std::to_string(j) + "/j" + std::to_string(j) + "3/";
        EXPECT_EQ(testsupport::TempDir::Read(dir / (folder + "193")), "x");
        EXPECT_FLOAT_EQ(jobs[j]->CurProcess(), 1.0f);
    }
}

}  // namespace
}  // namespace unziptest
