// The silent background update against a loopback HTTP server, with time stepped by the frame
// driver: the download, its retries, the extraction into a staging folder and its swap, the
// marker, the wait, the analytics events and the failed-extraction bound.
#include <gmock/gmock.h>

#include <algorithm>
#include <gtest/gtest.h>

#include "../files/FilesFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "LoopbackServer.h"
#include "LuaHarness.h"
#include "StepUntil.h"
#include "ZaruzerControl.h"
#include "app/Runloop.h"
#include "engine/ThreadPool.h"
#include "engine/Time.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"
#include "update/SilentUpdateMgr.h"
#include "update/UpdateManager.h"

using namespace Orv;
using testsupport::LoopbackServer;
using testsupport::Zaruzer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// The folder entry counts as one of the four and comes after a file inside that folder, so
// extraction cannot rely on folders coming first. Data/a.txt is also in the package, which shows
// which of the two roots is read.
const std::vector<testsupport::RawEntry> kSet = {
    {"Data/one.txt", "silent one"}, {"Data/", ""}, {"Data/two.txt", "silent two"}, {"Data/a.txt", "silent a"}};

std::string Archive(const std::vector<testsupport::RawEntry>& entries = kSet) { return testsupport::RawZip(entries); }

// Runs the manager in a temporary writable folder against a loopback server. Reports from worker
// threads arrive when frames are stepped, so a test starts an update, steps until a condition
// holds, waits for the workers and then looks at the disk.
class Silent : public filestest::PackageTest {
protected:
    void SetUp() override {
        PackageTest::SetUp();
        Package("1.2.3");
        f = std::make_unique<testsupport::FrameDriver>();
        Runloop::Instance();  // delivers the download's and the extraction's reports
        // Clears the recorded calls, so that a test sees just its own analytics events.
        Zaruzer::Reset();
        mgr = SilentUpdateMgr::Instance();
        // Ends are expected without an error. A failed download or extraction does not come
        // through here, which is why the failure tests check that ends is still 0.
        mgr->mEndWaitCallBack = SilentUpdateMgr::EndWaitCallBack::FromFunction([this](ErrorPtr e) {
            ++ends;
            EXPECT_EQ(e, nullptr);
        });
        mgr->mGetProgressCallBack = SilentUpdateMgr::GetProgressCallBack::FromFunction(
            [this](int32_t step, int32_t cur, int32_t total) { progress.push_back({step, cur, total}); });
        // Agrees to the wait at the first request; the count shows whether the manager asks again
        // while the wait is open.
        mgr->mOpenWaitCallBack = SilentUpdateMgr::OpenWaitCallBack::FromFunction([this] {
            ++waitAsks;
            return true;
        });
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& m : log.Messages()) std::fprintf(stderr, "log: %s\n", m.c_str());
        // The cap is static and would otherwise carry over from the test that sets it to 1 into
        // the next test of the same process.
        SilentUpdateMgr::SetFailedUnzipCap(0);
        engine::ThreadPool::WaitIdle();  // workers read the fail-point variable
        unsetenv("ORV_FAIL_POINT");
    }
    // The package: its "version" resource (none when null) and files.
    void Package(const std::optional<std::string>& version, std::vector<testsupport::ZipEntry> entries = {}) {
        // The packaged Data/a.txt is always added, so there is a fallback to see whenever the
        // silent set is not in force.
        entries.push_back({"assets/Data/a.txt", "packaged a"});
        if (version) entries.push_back({"resources/version.txt", *version});
        WritePackage(entries);
    }
    std::string Root() const { return Writable() + "/SilentUpdate"; }
    std::string Prefix() const { return server.Url("/silent"); }
    // The manager builds the archive's name from the package version, so this route is asked for
    // as long as the version is 1.2.3.
    void Serve(LoopbackServer::Route route) { server.Set("/silent/1.2.3.zip", std::move(route)); }
    // Download attempts: each begins with a size request.
    int Attempts() const {
        int n = 0;
        for (const auto& r : server.Requests("/silent/1.2.3.zip")) n += r.method == "HEAD";
        return n;
    }
    // Init reads the version and the marker, Ready clears what cannot be resumed and sets the
    // address prefix, and StartUpdate acts on both; the order matters.
    void Begin() {
        mgr->Init();
        mgr->Ready(false, true, Prefix());
        mgr->StartUpdate();
    }
    bool Until(const std::function<bool()>& done) { return testsupport::StepUntil(*f, done); }
    // The step returns to NoneStep in a stepped frame while workers may still be deleting files.
    // Waiting for them afterwards keeps later checks of the folder from depending on timing.
    bool UntilIdle() {
        const bool ok = Until([&] { return mgr->CurStep() == SilentUpdateMgr::NoneStep; });
        engine::ThreadPool::WaitIdle();
        return ok;
    }
    // Frames of `seconds` of unscaled time in 0.1 s steps, with the game's time stopped.
    void Wait(float seconds) {
        // With scaled time at a standstill, a delay that still runs out must be counting unscaled
        // time.
        engine::Time::setTimeScale(0);
        // Repeated addition of 0.1f drifts, so the small margin keeps a sum that ends just below
        // the target from adding one more frame. Wait(7.8f) is meant to be 78 frames.
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f) f->Step(0.1f);
        engine::Time::setTimeScale(1);
    }
    // File lookups are cached, and the silent folder is swapped during a test. Without the purge
    // an earlier answer could hide the change.
    std::optional<std::string> Seen(const std::string& name) {
        FileUtils::Instance()->PurgeCachedEntries();
        return FileUtils::Instance()->GetTextFromFile(name);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(Writable())) out.push_back(e.path().filename().string());
        // A directory iterator gives names in no fixed order, so they are sorted before
        // comparison.
        std::sort(out.begin(), out.end());
        return out;
    }
    void ExpectWholeSet() {
        EXPECT_TRUE(mgr->IsFinish());
        EXPECT_EQ(Seen("Data/one.txt"), "silent one");
        EXPECT_EQ(Seen("Data/two.txt"), "silent two");
        // This file exists in the package too; reading the silent text shows that the silent root
        // comes first.
        EXPECT_EQ(Seen("Data/a.txt"), "silent a");
    }
    void ExpectNoneOfTheSet() {
        EXPECT_FALSE(mgr->IsFinish());
        EXPECT_EQ(Seen("Data/one.txt"), std::nullopt);
        EXPECT_EQ(Seen("Data/a.txt"), "packaged a");
    }

    std::unique_ptr<testsupport::FrameDriver> f;
    LoopbackServer server;
    testsupport::LogCapture log;
    std::shared_ptr<SilentUpdateMgr> mgr;
    int ends = 0;
    int waitAsks = 0;
    // One step, current, total triple for each report, in order of arrival.
    std::vector<std::array<int32_t, 3>> progress;
};

// Keeps the warnings alone, so that a test can compare the exact sequence of the manager's
// messages whatever else was logged.
std::vector<std::string> Warnings(const testsupport::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& e : log.Entries())
        if (e.type == engine::LogType::Warning) out.push_back(e.message);
    return out;
}

TEST_F(Silent, TheVersionsArchiveIsFetchedUnpackedAndMarked) {
    Serve(LoopbackServer::Answer(Archive()));
    Begin();
    EXPECT_EQ(mgr->CurStep(), SilentUpdateMgr::DownloadStep);
    // StartUpdate asks for a wait at once; later asks find it open.
    EXPECT_EQ(waitAsks, 1);
    EXPECT_TRUE(mgr->IsWait());
    mgr->WaitUpdate("UI/Panel");
    EXPECT_EQ(waitAsks, 1);

    // The end report comes before the old folder is fully deleted, hence the wait for the workers
    // before the disk is checked.
    ASSERT_TRUE(Until([&] { return ends == 1; }));
    engine::ThreadPool::WaitIdle();
    EXPECT_EQ(mgr->CurStep(), SilentUpdateMgr::NoneStep);
    EXPECT_FALSE(mgr->IsWait());
    const std::string archive = Root() + "/1.2.3.zip";
    EXPECT_EQ(mgr->ArchivePath(), archive);
    EXPECT_THAT(Warnings(log), ElementsAre("StartUpdate:" + Prefix() + "/1.2.3.zip", "DownloadZipCompletion",
                                           "StartUnzip:" + archive, "UnZipCompletion Success"));
    // The archive brings no marker of its own, so the manager wrote this one from the version.
    EXPECT_EQ(testsupport::TempDir::Read(Root() + "/silentUpdate.txt"), "version=1.2.3");
    ExpectWholeSet();
    EXPECT_EQ(mgr->ZipVer(), "1.2.3");
    // The archive went with the old folder; nothing is left beside the set.
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_THAT(Names(), ElementsAre("SilentUpdate"));
    // Download progress (step 1) comes before extraction progress (step 2), which ends at
    // (4, 4). A download this small may finish before its one progress report is handled, and
    // the task drops reports once it is no longer busy, so step 1 may not show at all.
    ASSERT_FALSE(progress.empty());
    // Splits the reports at the first extraction step. all_of is true for an empty range, so a run
    // without download reports passes as well.
    const auto firstUnzip = std::find_if(progress.begin(), progress.end(),
                                         [](const auto& p) { return p[0] == SilentUpdateMgr::UnzipStep; });
    EXPECT_TRUE(std::all_of(progress.begin(), firstUnzip,
                            [](const auto& p) { return p[0] == SilentUpdateMgr::DownloadStep; }));
    EXPECT_TRUE(std::all_of(firstUnzip, progress.end(),
                            [](const auto& p) { return p[0] == SilentUpdateMgr::UnzipStep; }));
    EXPECT_EQ(progress.back(), (std::array<int32_t, 3>{SilentUpdateMgr::UnzipStep, 4, 4}));
    // Events carry the marker's version at their moment: none yet on this device.
    EXPECT_THAT(Zaruzer::Calls("CGameAnalyticsCommitCustomEvent"),
                ElementsAre("CGameAnalyticsCommitCustomEvent(\"silent_update_start\", {stepnumid=C8240, version=})",
                            "CGameAnalyticsCommitCustomEvent(\"silent_update_end\", {stepnumid=C8260, version=})"));
    // Installed: a further start does nothing.
    mgr->StartUpdate();
    EXPECT_EQ(mgr->CurStep(), SilentUpdateMgr::NoneStep);
    EXPECT_EQ(Attempts(), 1);
}

// The marker is split at a single "=" and the value is trimmed; the key is not compared, so
// "x=\t9.9 \r\n" gives 9.9. Two equals signs or none give an empty version, and a leading byte
// order mark does no harm.
TEST_F(Silent, TheMarkerIsReadThroughTheSearchRoots) {
    struct Case {
        std::string marker;
        std::string zipVer;
    };
    const std::vector<Case> cases = {
        {"version=1.2.3", "1.2.3"},   {"version= 1.2.3\n", "1.2.3"},      {"\xEF\xBB\xBFversion=1.2.3", "1.2.3"},
        {"v=1=2", ""},                {"version 1.2.3", ""},              {"", ""},
        {"version=", ""},             {"x=\t9.9 \r\n", "9.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        WriteFile("data/SilentUpdate/silentUpdate.txt", c.marker);
        FileUtils::Instance()->PurgeCachedEntries();
        mgr->Init();
        EXPECT_EQ(mgr->ZipVer(), c.zipVer);
        // The update counts as finished when the marker's version equals the package's, here
        // 1.2.3; 9.9 is read correctly but does not finish it.
        EXPECT_EQ(mgr->IsFinish(), c.zipVer == "1.2.3");
    }
}

TEST_F(Silent, VersionIsThePackagedTextUntrimmedElseTheApplications) {
    mgr->Init();
    EXPECT_EQ(mgr->Version(), "1.2.3");
    // A line end stays: the trimmed marker never equals it, so the folder is cleared each time.
    Package("1.2.3\n");
    WriteFile("data/SilentUpdate/silentUpdate.txt", "version=1.2.3");
    WriteFile("data/SilentUpdate/Data/one.txt", "old");
    mgr->Init();
    EXPECT_EQ(mgr->Version(), "1.2.3\n");
    EXPECT_FALSE(mgr->IsFinish());
    // Ready starts no download, so the address is not contacted. The folder is deleted by a
    // worker, hence the wait before the check.
    mgr->Ready(false, true, "http://127.0.0.1:1");
    engine::ThreadPool::WaitIdle();
    EXPECT_FALSE(fs::exists(Root()));

    Package(std::nullopt);
    // A separate object, so no version read earlier by the shared instance can stand in for the
    // application's.
    auto fresh = SilentUpdateMgr::New();
    fresh->Init();
    EXPECT_EQ(fresh->Version(), engine::Application::version());
}

// A folder is worth keeping if it holds this version's archive, a partial download of it that the
// current number of parts can use, or a marker with this version. Part numbers start at 0, so
// zip1.temp needs a threadCount of 2 and is cleared when it is 1.
TEST_F(Silent, ReadyKeepsWhatCanBeResumedAndClearsTheRest) {
    struct Case {
        std::vector<std::string> files;
        int32_t threadCount;
        bool kept;
    };
    const std::vector<Case> cases = {
        {{"1.2.3.zip"}, 1, true},
        {{"1.2.3.zip0.temp"}, 1, true},
        {{"1.2.3.zip1.temp"}, 1, false},
        {{"1.2.3.zip1.temp"}, 2, true},
        {{"1.1.0.zip", "Data/one.txt"}, 1, false},
        {{"silentUpdate.txt", "Data/one.txt"}, 1, true},  // the marker says version=1.2.3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.front() + " parts " + std::to_string(c.threadCount));
        fs::remove_all(Writable());
        for (const auto& name : c.files)
            WriteFile("data/SilentUpdate/" + name, name == "silentUpdate.txt" ? "version=1.2.3" : "x");
        // A half-unpacked set from a launch that was cut off; it must go even where the silent
        // folder itself is kept.
        WriteFile("data/SilentUpdate.unpacking/Data/one.txt", "half");
        FileUtils::Instance()->PurgeCachedEntries();
        mgr->threadCount = c.threadCount;
        mgr->Init();
        mgr->Ready(false, true, "p");
        engine::ThreadPool::WaitIdle();
        // The first file stands for the whole folder, which is either kept or cleared.
        EXPECT_EQ(fs::exists(Root() + "/" + c.files.front()), c.kept);
        // Init drops a staging folder in every case.
        EXPECT_FALSE(fs::exists(Writable() + "/SilentUpdate.unpacking"));
        EXPECT_TRUE(mgr->CanUpdate());
    }
    // Either a false second argument or an empty prefix is enough to close the update.
    mgr->Ready(false, false, "p");
    EXPECT_FALSE(mgr->CanUpdate());
    mgr->Ready(false, true, "");
    EXPECT_FALSE(mgr->CanUpdate());
    mgr->StartUpdate();  // closed: nothing starts
    EXPECT_EQ(mgr->CurStep(), SilentUpdateMgr::NoneStep);
}

TEST_F(Silent, AnArchiveOnDiskIsUnpackedWithoutADownload) {
    WriteFile("data/SilentUpdate/1.2.3.zip", Archive());
    Begin();
    // StartUpdate finds the archive and goes straight to extraction. The analytics events belong
    // to the download, so none are sent on this path.
    EXPECT_EQ(mgr->CurStep(), SilentUpdateMgr::UnzipStep);
    ASSERT_TRUE(Until([&] { return ends == 1; }));
    engine::ThreadPool::WaitIdle();
    EXPECT_THAT(Warnings(log), ElementsAre("RestartUnzip", "StartUnzip:" + Root() + "/1.2.3.zip", "UnZipCompletion Success"));
    EXPECT_EQ(Attempts(), 0);
    EXPECT_TRUE(Zaruzer::Calls("CGameAnalyticsCommitCustomEvent").empty());
    ExpectWholeSet();
}

TEST_F(Silent, AFailedDownloadIsRetriedAfterEightUnscaledSeconds) {
    // A marker in the package: the events carry its version.
    Package("1.2.3", {{"assets/silentUpdate.txt", "version=0.9"}});
    Serve(LoopbackServer::Status(503));
    Begin();
    // Idle here means that the attempt has failed and the retry is waiting; no step runs in
    // between.
    ASSERT_TRUE(UntilIdle());
    EXPECT_TRUE(mgr->RetryPending());
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(mgr->IsWait());  // the scripts are not told; the wait stays open
    for (int attempt = 2; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // 7.8 s keeps just short of the 8 s delay, and the 0.3 s that follow bring it to 8.1 s, so
        // the retry must start within those three frames.
        Wait(7.8f);
        EXPECT_EQ(mgr->CurStep(), SilentUpdateMgr::NoneStep);
        // The archive is served before the third attempt starts: its requests run on
        // other threads and may reach the server before this thread looks again.
        if (attempt == 3) Serve(LoopbackServer::Answer(Archive()));
        Wait(0.3f);
        EXPECT_FALSE(mgr->RetryPending());  // forgotten before the step runs
        EXPECT_EQ(mgr->CurStep(), SilentUpdateMgr::DownloadStep);
        // The second attempt gets the 503 again and falls back to waiting; the third gets the
        // archive and runs to its end.
        ASSERT_TRUE(attempt == 3 ? Until([&] { return ends == 1; }) : UntilIdle());
    }
    EXPECT_FALSE(mgr->RetryPending());
    const std::string start = "CGameAnalyticsCommitCustomEvent(\"silent_update_start\", {stepnumid=C8240, version=0.9})";
    // Each attempt sends a start event, but the end event comes once, from the download that
    // succeeded.
    EXPECT_THAT(Zaruzer::Calls("CGameAnalyticsCommitCustomEvent"),
                ElementsAre(start, start, start,
                            "CGameAnalyticsCommitCustomEvent(\"silent_update_end\", {stepnumid=C8260, version=0.9})"));
    engine::ThreadPool::WaitIdle();
    ExpectWholeSet();  // the silent root stands in front of the package's marker
}

TEST_F(Silent, StopCancelsThePendingRetryAndTheFirstAddressStays) {
    Serve(LoopbackServer::Status(404));
    Begin();
    ASSERT_TRUE(UntilIdle());
    ASSERT_TRUE(mgr->RetryPending());
    mgr->Stop();
    EXPECT_FALSE(mgr->RetryPending());
    // 20 s would cover two retry delays of 8 s, so a retry that was still alive would show as
    // another attempt.
    Wait(20);
    EXPECT_EQ(Attempts(), 1);

    // A new prefix: the task made by the first download keeps its address.
    server.Set("/other/1.2.3.zip", LoopbackServer::Answer(Archive()));
    Serve(LoopbackServer::Answer(Archive()));
    mgr->Ready(false, true, server.Url("/other"));
    mgr->StartUpdate();
    ASSERT_TRUE(Until([&] { return ends == 1; }));
    // The failed attempt and this one both went to the first address. The log line below names the
    // new address all the same, because it is written from the current prefix.
    EXPECT_EQ(Attempts(), 2);
    EXPECT_EQ(server.Hits("/other/1.2.3.zip"), 0);
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "StartUpdate:" + server.Url("/other") + "/1.2.3.zip"));
}

// An extraction that fails takes the archive with it, so the next try has to download again. After
// three failures in a row the manager stops by itself and waits for a new StartUpdate, with the
// wait still open for the scripts.
TEST_F(Silent, AFailedExtractionDropsEverythingAndDownloadsAgainUpToTheCap) {
    struct Case {
        std::string name;
        std::string bytes;
        const char* failPoint;
    };
    // The worker fails once the first file is out; an archive that does not open.
    const std::vector<Case> cases = {{"failing after the first file", Archive(), "unzip.entry-written=fail"},
                                     {"not a zip", "PK but not an archive", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Writable());
        log.Clear();
        setenv("ORV_FAIL_POINT", c.failPoint, 1);
        // The server keeps its request list from one case to the next, so attempts are counted as
        // a difference.
        const int before = Attempts();
        Serve(LoopbackServer::Answer(c.bytes));
        Begin();
        // No end is reported for this outcome, so the log message is the signal to wait for.
        ASSERT_TRUE(Until([&] { return log.Contains("times in a row"); }));
        engine::ThreadPool::WaitIdle();
        unsetenv("ORV_FAIL_POINT");
        EXPECT_EQ(Attempts() - before, 3);
        auto warnings = Warnings(log);
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "UnZipCompletion Fail"), 3);
        EXPECT_EQ(warnings.back(), "SilentUpdate: extraction failed 3 times in a row; waiting for StartUpdate");
        EXPECT_EQ(mgr->CurStep(), SilentUpdateMgr::NoneStep);
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(mgr->IsWait());
        EXPECT_THAT(Names(), ElementsAre());  // no archive, no staging, no partial set
        ExpectNoneOfTheSet();
        // Unlike a failed download, reaching the cap leaves no retry behind: 20 s bring no fourth
        // attempt.
        Wait(20);
        EXPECT_EQ(Attempts() - before, 3);
    }
    // StartUpdate starts again with a fresh count.
    SilentUpdateMgr::SetFailedUnzipCap(1);
    Serve(LoopbackServer::Answer(Archive()));
    mgr->StartUpdate();
    ASSERT_TRUE(Until([&] { return ends == 1; }));
    engine::ThreadPool::WaitIdle();
    ExpectWholeSet();
}

TEST_F(Silent, TheArchivesOwnMarkerIsKept) {
    auto withMarker = kSet;
    withMarker.insert(withMarker.begin(), {"silentUpdate.txt", "version=9.9"});
    Serve(LoopbackServer::Answer(Archive(withMarker)));
    Begin();
    ASSERT_TRUE(Until([&] { return ends == 1; }));
    EXPECT_EQ(testsupport::TempDir::Read(Root() + "/silentUpdate.txt"), "version=9.9");
    EXPECT_EQ(mgr->ZipVer(), "9.9");
    EXPECT_FALSE(mgr->IsFinish());
}

TEST_F(Silent, ASwapThatCannotMoveInWaitsForTheNextInit) {
    Serve(LoopbackServer::Answer(Archive()));
    // Fails the last rename, when the set is fully unpacked and the old folder is already out of
    // the way.
    setenv("ORV_FAIL_POINT", "silent.swap-in=fail", 1);
    Begin();
    ASSERT_TRUE(Until([&] { return log.Contains("waits for the next launch"); }));
    engine::ThreadPool::WaitIdle();  // workers read the variable
    unsetenv("ORV_FAIL_POINT");
    EXPECT_TRUE(log.Contains("\"" + Root() + ".ready\" to \"" + Root() + "\""));
    EXPECT_EQ(mgr->CurStep(), SilentUpdateMgr::NoneStep);
    EXPECT_EQ(ends, 0);
    // Neither success nor failure is reported: the set is complete and merely not in place, so it
    // is not thrown away and not downloaded again.
    EXPECT_FALSE(log.Contains("UnZipCompletion"));
    // The finished set waits under its own name, outside the search roots, so the packaged files
    // are still the ones seen.
    EXPECT_THAT(Names(), ElementsAre("SilentUpdate.ready"));
    ExpectNoneOfTheSet();
    // Init finds the waiting set and completes the swap before it reads the marker, so the update
    // counts as finished with no further download.
    mgr->Init();
    engine::ThreadPool::WaitIdle();
    ExpectWholeSet();
    EXPECT_THAT(Names(), ElementsAre("SilentUpdate"));
}

TEST_F(Silent, WaitUpdateAsksOnlyWhileAStepRuns) {
    mgr->Init();
    mgr->WaitUpdate("a");  // idle
    EXPECT_EQ(waitAsks, 0);
    int answers = 0;
    // Refuses the first request and accepts the second. A refusal leaves the wait closed, so the
    // next WaitUpdate asks again; once it is open, the third call does not ask.
    mgr->mOpenWaitCallBack = SilentUpdateMgr::OpenWaitCallBack::FromFunction([&] { return ++answers > 1; });
    WriteFile("data/SilentUpdate/1.2.3.zip", Archive());
    mgr->Ready(false, true, "p");
    mgr->StartUpdate();  // asks once: refused
    EXPECT_FALSE(mgr->IsWait());
    mgr->WaitUpdate("a");  // asks again: opened
    mgr->WaitUpdate("a");
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(mgr->IsWait());
    // The update has to run to its end without these two callbacks; the end callback is still set
    // and closes the test.
    mgr->mOpenWaitCallBack = nullptr;
    mgr->mGetProgressCallBack = nullptr;
    ASSERT_TRUE(Until([&] { return ends == 1; }));
    EXPECT_FALSE(mgr->IsWait());
}

TEST_F(Silent, ScriptSurface) {
    testsupport::LuaHarness lua{[](lua::State& s) {
        LuaBinder::Bind(s);
        DelegateFactory::Init();
    }};
    // The script reads Version and IsFinish straight away, so the version must have been read
    // first.
    mgr->Init();
    // Instance gives scripts the same object each time and New a separate one with its own
    // defaults. No update is started, so the address is not contacted, and WaitUpdate on an idle
    // manager does not call the function that would open a wait.
    lua.Run(R"lua(
        local S = SilentUpdateMgr
        local m = S.Instance
        expect_eq(S.Instance == m, true)
        local other = S.New()
        expect_eq(other == m, false)
        expect_eq(other.threadCount, 1); expect_eq(other:CanUpdate(), false)
        expect_eq(m.Version, "1.2.3"); expect_eq(m:IsFinish(), false)
        m:Ready(false, true, "http://127.0.0.1:1/p")
        expect_eq(m:CanUpdate(), true)
        m.threadCount = 2; expect_eq(m.threadCount, 2)
        local asked = 0
        m.mOpenWaitCallBack = S.OpenWaitCallBack(function() asked = asked + 1 return true end)
        m.mGetProgressCallBack = S.GetProgressCallBack(function(step, cur, total) end)
        m.mEndWaitCallBack = S.EndWaitCallBack(function(err) end)
        m:WaitUpdate("x"); expect_eq(asked, 0)
        m:Stop()
        expect_eq(tostring(m):find("SilentUpdateMgr") ~= nil, true)
    )lua");
}

}  // namespace
