// A launch killed inside the silent update's extraction, after its commit and inside its swap:
// the next launch shows none of the archive's files (only the archive waits) or all of them,
// never a part; a launch with the prefix then ends with the whole set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../files/FilesFixture.h"
#include "FrameDriver.h"
#include "KillChild.h"
#include "LoopbackServer.h"
#include "StepUntil.h"
#include "app/Runloop.h"
#include "engine/ThreadPool.h"
#include "update/SilentUpdateMgr.h"

using namespace Orv;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// The archive brings its own marker first: a set cut off after it must still not count.
const std::vector<testsupport::RawEntry> kSet = {{"silentUpdate.txt", "version=1.2.3"},
                                                 {"Data/one.txt", "silent one"},
                                                 {"Data/two.txt", "silent two"},
                                                 {"Data/a.txt", "silent a"}};

class SilentKill : public filestest::PackageTest {
protected:
    void SetUp() override {
        PackageTest::SetUp();
        WritePackage({{"assets/Data/a.txt", "packaged a"}, {"resources/version.txt", "1.2.3"}});
        WriteFile("data/SilentUpdate/1.2.3.zip", testsupport::RawZip(kSet));
    }
    // One launch that unpacks the archive on disk, in a child process with the fail point set;
    // true when the child died by SIGKILL.
    bool KilledAt(const std::string& point) {
        return testsupport::KilledAt(point, [] {
            testsupport::FrameDriver f;
            Runloop::Instance();
            auto mgr = SilentUpdateMgr::Instance();
            mgr->Init();
            mgr->Ready(false, true, "http://127.0.0.1:1/none");
            mgr->StartUpdate();
            testsupport::StepUntil(f, [&] { return mgr->CurStep() == SilentUpdateMgr::NoneStep; });
            engine::ThreadPool::WaitIdle();
        });
    }
    std::optional<std::string> Seen(const std::string& name) {
        FileUtils::Instance()->PurgeCachedEntries();
        return FileUtils::Instance()->GetTextFromFile(name);
    }
    // How many of the archive's files the search roots show with their bytes.
    int Shown() {
        int n = 0;
        for (const auto& e : kSet) n += Seen(e.name) == e.bytes;
        return n;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(Writable())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(SilentKill, TheNextLaunchShowsNoneOrAllOfTheSet) {
    struct Case {
        const char* point;
        bool whole;  // the set is in force after the relaunch
    };
    const Case cases[] = {
        {"unzip.entry-written", false}, {"silent.committed", true}, {"silent.swap-in", true}, {"deleter.delete", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EXIT(
            {
                fs::remove_all(Writable());  // each case from the archive alone
                WriteFile("data/SilentUpdate/1.2.3.zip", testsupport::RawZip(kSet));
                ASSERT_TRUE(KilledAt(c.point));
                testsupport::FrameDriver f;
                Runloop::Instance();
                auto mgr = SilentUpdateMgr::Instance();
                mgr->Init();  // the next launch, without the prefix
                engine::ThreadPool::WaitIdle();
                if (c.whole) {
                    EXPECT_TRUE(mgr->IsFinish());
                    EXPECT_EQ(Shown(), static_cast<int>(kSet.size()));
                } else {
                    EXPECT_FALSE(mgr->IsFinish());
                    EXPECT_EQ(Shown(), 0);
                    EXPECT_EQ(Seen("Data/a.txt"), "packaged a");
                    EXPECT_THAT(Names(), ElementsAre("SilentUpdate"));
                    EXPECT_TRUE(fs::exists(Writable() + "/SilentUpdate/1.2.3.zip"));
                }
                // A launch with the prefix ends with the whole set, alone in the folder.
                testsupport::LoopbackServer server;
                server.Set("/p/1.2.3.zip", testsupport::LoopbackServer::Answer(testsupport::RawZip(kSet)));
                mgr->Ready(false, true, server.Url("/p"));
                mgr->StartUpdate();
                EXPECT_TRUE(testsupport::StepUntil(f, [&] { return mgr->CurStep() == SilentUpdateMgr::NoneStep; }));
                engine::ThreadPool::WaitIdle();
                EXPECT_TRUE(mgr->IsFinish());
                EXPECT_EQ(Shown(), static_cast<int>(kSet.size()));
                EXPECT_THAT(Names(), ElementsAre("SilentUpdate"));
                std::exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
