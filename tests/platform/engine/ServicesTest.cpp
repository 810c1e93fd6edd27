/*
 * Exercises the engine's process-wide services through their static calls: work posted to the main
 * thread, pooled jobs, log hooks and filters, stored preferences and the screen size. Posted work
 * waits in a queue until FrameDriver::Step runs a frame, while pool jobs run on worker threads and
 * are waited for with WaitIdle before their results are read. The services keep state between
 * calls, so a test sets the limits, data folder or console echo it depends on before using them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/MainThreadContext.h"
#include "engine/PlayerPrefs.h"
#include "engine/Screen.h"
#include "engine/ThreadPool.h"

using testsupport::FrameDriver;
using testsupport::LogCapture;

TEST(MainThreadContext, PostNeverRunsInsideThePostingCallAndRunsInTheUpdate) {
    FrameDriver f;
    int runs = 0;
    engine::MainThreadContext::Post([&] {
        ++runs;
        engine::MainThreadContext::Post([&] { ++runs; });  // waits for the next drain
    });
    // Post only queues, even when the caller is already on the main thread, so nothing has run
    // before the first Step.
    EXPECT_EQ(runs, 0);
    f.Step();
    EXPECT_EQ(runs, 1);
    f.Step();
    EXPECT_EQ(runs, 2);
}

TEST(MainThreadContext, PostFromAWorkerRunsAtTheNextDrainOnTheMainThread) {
    FrameDriver f;
    std::atomic<bool> onMain{false};
    std::atomic<int> runs{0};
    std::thread worker([&] {
        engine::MainThreadContext::Post([&] {
            onMain = engine::MainThreadContext::IsMainThread();
            ++runs;
        });
    });
    // Joining first guarantees the post is queued before Step drains; otherwise the frame could
    // find an empty queue and runs would stay 0.
    worker.join();
    EXPECT_EQ(runs.load(), 0);
    f.Step();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(onMain.load());
}

TEST(ThreadPool, RunsJobsWithinTheWorkerLimitAndSurvivesAThrowingJob) {
    LogCapture log;
    ASSERT_TRUE(engine::ThreadPool::SetMaxThreads(2, 2));
    // A limit of zero workers is refused and leaves the earlier limit of 2 in force, which
    // GetMaxThreads confirms.
    EXPECT_FALSE(engine::ThreadPool::SetMaxThreads(0, 2));
    int w = 0, io = 0;
    engine::ThreadPool::GetMaxThreads(w, io);
    EXPECT_EQ(w, 2);
    std::atomic<int> active{0}, peak{0}, done{0};
    for (int i = 0; i < 16; ++i) {
        engine::ThreadPool::QueueUserWorkItem([&] {
            int now = ++active;
            int p = peak.load();
            // Raises peak to now without losing a higher value from another thread. A failed
            // exchange reloads p: with now = 2 and p = 1, if another job stores 2 first, p becomes
            // 2 and the loop ends.
            while (now > p && !peak.compare_exchange_weak(p, now)) {
            }
            // Holding the slot briefly makes jobs overlap; if they ended at once, peak could stay
            // at 1 and say little about the limit.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --active;
            ++done;
        });
    }
    engine::ThreadPool::QueueUserWorkItem([] { throw std::runtime_error("job failed"); });
    // The jobs hold references to the counters above, so they must have ended before the checks
    // read them and before the test returns.
    engine::ThreadPool::WaitIdle();
    EXPECT_EQ(done.load(), 16);
    EXPECT_LE(peak.load(), 2);
    EXPECT_LE(engine::ThreadPool::ThreadCount(), 2u);
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "job failed"));
    engine::ThreadPool::Shutdown();
}

TEST(ThreadPool, JobsQueuedTogetherBesideAnIdleThreadEachGetAThread) {
    ASSERT_TRUE(engine::ThreadPool::SetMaxThreads(4, 4));
    // One job run to its end leaves one idle thread behind.
    engine::ThreadPool::QueueUserWorkItem([] {});
    engine::ThreadPool::WaitIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // until it waits for work again
    // Three jobs that can only end together: each needs a thread of its own.
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    bool together = true;
    // With one idle thread and three jobs, counting that same thread as free for each job would
    // start too few threads, and the jobs would wait for each other.
    for (int i = 0; i < 3; ++i) {
        engine::ThreadPool::QueueUserWorkItem([&] {
            std::unique_lock<std::mutex> l(m);
            ++arrived;
            cv.notify_all();
            // The wait releases the mutex so that the other jobs can arrive. The five-second limit
            // turns a missing thread into a failed check instead of a hang.
            if (!cv.wait_for(l, std::chrono::seconds(5), [&] { return arrived == 3; })) together = false;
        });
    }
    engine::ThreadPool::WaitIdle();
    EXPECT_TRUE(together);
    EXPECT_EQ(arrived, 3);
    engine::ThreadPool::Shutdown();
    // The limits outlast the test, so the 4 set above is replaced before other tests use the pool.
    engine::ThreadPool::SetMaxThreads(8, 8);
}

TEST(DebugLog, HookAllowsRepeatsNeverReentersAndContainsThrows) {
    engine::Debug::SetConsoleEcho(false);
    std::vector<std::string> seen;
    auto counting = [&](const std::string& m, const std::string&, engine::LogType) { seen.push_back(m); };
    // The same callable is added twice and each entry gets its own token, so one can later be
    // removed without the other.
    auto t1 = engine::Debug::AddLogHook(counting);
    auto t2 = engine::Debug::AddLogHook(counting);
    int reentered = 0;
    auto t3 = engine::Debug::AddLogHook([&](const std::string& m, const std::string&, engine::LogType) {
        ++reentered;
        if (m == "outer") engine::Debug::Log("inner");  // must not come back here
    });
    engine::Debug::AddLogHook([](const std::string&, const std::string&, engine::LogType) {
        throw std::runtime_error("subscriber failed");
    });
    EXPECT_NO_THROW(engine::Debug::Log("outer"));
    // The hook ran for "outer" but was skipped for the "inner" message it logged itself; a second
    // call would make this 2.
    EXPECT_EQ(reentered, 1);
    // Both entries of the repeated subscriber see both messages.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "outer"), 2);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "inner"), 2);
    engine::Debug::RemoveLogHook(t1);
    seen.clear();
    engine::Debug::LogWarning("once");
    EXPECT_EQ(seen.size(), 1u);
    // These hooks refer to locals of this test, so they must be gone before it returns.
    engine::Debug::RemoveLogHook(t2);
    engine::Debug::RemoveLogHook(t3);
}

TEST(DebugLog, FilterAndEnabledFlag) {
    engine::Debug::SetConsoleEcho(false);
    LogCapture log;
    engine::Debug::SetFilterLogType(engine::LogType::Warning);
    engine::Debug::Log("plain");
    engine::Debug::LogWarning("warn");
    engine::Debug::LogException(std::runtime_error("ex"));
    engine::Debug::SetLogEnabled(false);
    engine::Debug::LogError("hidden");
    // The Warning filter drops "plain" but passes the warning and the exception, which is recorded
    // by its what() text. Switching logging off then drops even an error.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"warn", "ex"}));
}

TEST(PlayerPrefs, PersistsAtomicallyInTheDataFolder) {
    testsupport::TempDir dir;
    engine::Application::SetPersistentDataPath(dir.str());
    engine::PlayerPrefs::SetString("current_lang", "fr");
    engine::PlayerPrefs::SetInt("n", 7);
    engine::PlayerPrefs::SetFloat("f", 0.5f);
    engine::PlayerPrefs::Reload();
    // No save call stands between the setters and Reload, so the values have to survive the reload
    // without one.
    EXPECT_EQ(engine::PlayerPrefs::GetString("current_lang"), "fr");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("n"), 7);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("f"), 0.5f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("current_lang", -1), -1);  // the key holds a text
    EXPECT_FALSE(std::filesystem::exists(dir / "PlayerPrefs.json.tmp"));
    engine::PlayerPrefs::DeleteKey("n");
    engine::PlayerPrefs::Reload();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("n"));
}

TEST(PlayerPrefs, UnreadableFileIsKeptAsideNotOverwritten) {
    testsupport::TempDir dir;
    engine::Debug::SetConsoleEcho(false);
    engine::Application::SetPersistentDataPath(dir.str());
    dir.Write("PlayerPrefs.json", "{ not json");
    // Text that cannot be parsed acts as an empty store: the read gives the caller's default.
    EXPECT_EQ(engine::PlayerPrefs::GetString("k", "d"), "d");
    engine::PlayerPrefs::SetString("k", "v");
    // Storing a new value must not cost the old bytes: they stay under the .corrupt name while the
    // new value survives a reload.
    EXPECT_EQ(testsupport::TempDir::Read(dir / "PlayerPrefs.json.corrupt"), "{ not json");
    engine::PlayerPrefs::Reload();
    EXPECT_EQ(engine::PlayerPrefs::GetString("k"), "v");
}

TEST(Screen, SizeIsNeverZeroAndSafeAreaDefaultsToTheScreen) {
    engine::Screen::SetResolution(0, -5);
    // Zero and negative sizes are both raised to 1, so code dividing by the width or height never
    // meets a zero.
    EXPECT_EQ(engine::Screen::width(), 1);
    EXPECT_EQ(engine::Screen::height(), 1);
    engine::Screen::SetResolution(1334, 750);
    EXPECT_EQ(engine::Screen::safeArea(), (engine::Rect{0, 0, 1334, 750}));
}
