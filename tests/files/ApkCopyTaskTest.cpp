// The background copy of package entries: progress and finish on the main thread, failures
// that never escape the worker, and reads on the main thread while the worker copies.
#include <thread>

#include "FilesFixture.h"
#include "FrameDriver.h"
#include "app/Runloop.h"
#include "engine/ThreadPool.h"
#include "files/ApkReader.h"

namespace filestest {
namespace {

namespace fs = std::filesystem;
using Orv::ApkReader;

class ApkCopyTaskTest : public PackageTest {
protected:
    void SetUp() override {
        // The base fixture goes first, then the frame driver, then the run loop, which is thereby
        // created on the test's own thread before a copy starts.
        PackageTest::SetUp();
        m_driver = std::make_unique<testsupport::FrameDriver>();
        Orv::Runloop::Instance();
    }

    // Runs the copy to its end and delivers every report on this (the main) thread. The
    // destination folder exists, as the copy creates only the folders inside it.
    void RunCopy(std::vector<std::string> files, const std::string& dataPath) {
        // Joining with an absolute path yields that path alone, so dataPath may be relative to the
        // writable folder or already lie inside it.
        fs::create_directories(fs::path(Writable()) / dataPath);
        ApkReader::Instance()->AsynCopyFiles(
            std::move(files), dataPath,
            [this](int cur, int total) {
                EXPECT_EQ(std::this_thread::get_id(), m_main);
                m_progress.emplace_back(cur, total);
            },
            [this](const Orv::ErrorPtr& error) {
                EXPECT_EQ(std::this_thread::get_id(), m_main);
                ++m_finishes;
                m_error = error;
            });
        // The order matters: once the pool is idle every report has been queued, and the single
        // step then delivers them all. A step taken earlier could miss reports of a copy still
        // running.
        engine::ThreadPool::WaitIdle();
        m_driver->Step();
    }

    std::unique_ptr<testsupport::FrameDriver> m_driver;
    // Set when the fixture is built, on the thread that runs the test, and compared with the
    // thread of every callback.
    std::thread::id m_main = std::this_thread::get_id();
    std::vector<std::pair<int, int>> m_progress;
    // A count and not a flag, so that a second finish would be noticed.
    int m_finishes = 0;
    Orv::ErrorPtr m_error;
};

TEST_F(ApkCopyTaskTest, ThreeFilesReportEachCountThenFinishWithoutError) {
    WritePackage({{"assets/a.txt", "A"}, {"assets/Lang/b.txt", "B"}, {"assets/Lang/en/c.txt", "C"}});
    RunCopy({"a.txt", "Lang/b.txt", "Lang/en/c.txt"}, Writable() + "/copy");
    EXPECT_TRUE(fs::is_directory(fs::path(Writable()) / "copy/Lang/en"));
    // Three files are few enough for each to move the percentage, to 34, 67 and 100, so none of
    // the reports is dropped.
    EXPECT_EQ(m_progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(m_finishes, 1);
    EXPECT_EQ(m_error, nullptr);
    const fs::path copy = fs::path(Writable()) / "copy";
    EXPECT_EQ(testsupport::TempDir::Read(copy / "a.txt"), "A");
    EXPECT_EQ(testsupport::TempDir::Read(copy / "Lang/en/c.txt"), "C");
}

TEST_F(ApkCopyTaskTest, ManyFilesReportAtMostOneHundredProgressEvents) {
    std::vector<testsupport::ZipEntry> entries;
    std::vector<std::string> files;
    // At three files per percent, file 3 is exactly 1 percent and file 4 rounds up to 2, so by
    // that rule reports fall on 1, 4, 7 and so on up to 298.
    for (int i = 0; i < 300; ++i) {
        files.push_back("f" + std::to_string(i) + ".txt");
        entries.push_back({"assets/" + files.back(), std::to_string(i)});
    }
    WritePackage(entries);
    RunCopy(files, "relative");  // a relative folder lands below the writable folder
    ASSERT_FALSE(m_progress.empty());
    EXPECT_LE(m_progress.size(), 100u);
    EXPECT_GE(m_progress.size(), 99u);  // one per change of the rounded-up percent
    // Strictly rising counts show that the reports arrive in order and without repeats.
    for (std::size_t i = 1; i < m_progress.size(); ++i) EXPECT_GT(m_progress[i].first, m_progress[i - 1].first);
    // Counts are reported when the rounded-up percent changes: 298 of 300 already makes 100.
    EXPECT_EQ(m_progress.front(), std::make_pair(1, 300));
    // The last two files produce no progress report. Only the finish callback tells that the copy
    // is complete, so progress must not be used to detect the end.
    EXPECT_EQ(m_progress.back(), std::make_pair(298, 300));
    EXPECT_EQ(m_finishes, 1);
    EXPECT_EQ(m_error, nullptr);
    EXPECT_EQ(testsupport::TempDir::Read(fs::path(Writable()) / "relative/f299.txt"), "299");
}

TEST_F(ApkCopyTaskTest, AFailedFileIsReportedAndTheRestAreCopied) {
    WritePackage({{"assets/a.txt", "A"}, {"assets/b.txt", "B"}, {"assets/c.txt", "C"}});
    const fs::path copy = fs::path(Writable()) / "copy";
    fs::create_directories(copy / "b.txt");  // a folder in the way: the write of b.txt fails
    RunCopy({"a.txt", "b.txt", "missing.txt", "c.txt", "../escape.txt"}, copy.string());
    // Files that fail count as progress too: five names, five reports.
    EXPECT_EQ(m_progress.size(), 5u);
    EXPECT_EQ(m_finishes, 1);
    ASSERT_NE(m_error, nullptr);
    EXPECT_EQ(m_error->Code(), -1);
    // The description is optional, so it has to be there before the next line reads it.
    ASSERT_TRUE(m_error->Description());
    EXPECT_NE(m_error->Description()->find("\"b.txt\""), std::string::npos) << *m_error->Description();
    EXPECT_EQ(testsupport::TempDir::Read(copy / "a.txt"), "A");
    EXPECT_EQ(testsupport::TempDir::Read(copy / "c.txt"), "C");
    EXPECT_TRUE(fs::is_directory(copy / "b.txt"));
    // From the copy folder, "../escape.txt" would land directly in the writable folder.
    EXPECT_FALSE(fs::exists(fs::path(Writable()) / "escape.txt"));
}

TEST_F(ApkCopyTaskTest, AMissingDestinationFolderFailsTopLevelFilesOnly) {
    WritePackage({{"assets/a.txt", "A"}, {"assets/Lang/b.txt", "B"}});
    // Called directly because RunCopy would create the folder. a.txt comes first and fails, as
    // "fresh" doesn't exist yet; Lang/b.txt then has fresh/Lang made for it, and "fresh" along
    // with it. The progress callback may be null.
    ApkReader::Instance()->AsynCopyFiles({"a.txt", "Lang/b.txt"}, "fresh", nullptr, [&](const Orv::ErrorPtr& e) {
        ++m_finishes;
        m_error = e;
    });
    engine::ThreadPool::WaitIdle();
    m_driver->Step();
    EXPECT_EQ(m_finishes, 1);
    ASSERT_NE(m_error, nullptr);
    EXPECT_NE(m_error->Description()->find("\"a.txt\""), std::string::npos);
    EXPECT_EQ(testsupport::TempDir::Read(fs::path(Writable()) / "fresh/Lang/b.txt"), "B");
}

TEST_F(ApkCopyTaskTest, WithoutAFinishCallbackOnlyProgressIsReported) {
    WritePackage({{"assets/a.txt", "A"}});
    int progress = 0;
    fs::create_directories(fs::path(Writable()) / "copy");
    // A null finish callback is accepted, and progress still comes through.
    ApkReader::Instance()->AsynCopyFiles({"a.txt"}, "copy", [&](int, int) { ++progress; }, nullptr);
    engine::ThreadPool::WaitIdle();
    m_driver->Step();
    EXPECT_EQ(progress, 1);
}

TEST_F(ApkCopyTaskTest, TheMainThreadReadsThePackageWhileAWorkerCopies) {
    std::vector<testsupport::ZipEntry> entries;
    std::vector<std::string> files;
    // Forty entries of this size give the worker enough to do for the reads below to overlap with
    // it.
    const std::string body(20000, 'z');
    for (int i = 0; i < 40; ++i) {
        files.push_back("big" + std::to_string(i) + ".bin");
        entries.push_back({"assets/" + files.back(), body});
    }
    entries.push_back({"assets/probe.txt", "probe"});
    WritePackage(entries);
    auto reader = ApkReader::Instance();
    fs::create_directories(fs::path(Writable()) / "copy");
    reader->AsynCopyFiles(files, "copy", nullptr, [&](const Orv::ErrorPtr& e) {
        ++m_finishes;
        m_error = e;
    });
    // Reads, streams and name lookups on this thread race the worker's copies.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(reader->ReadAll("probe.txt"), B("probe"));
        ASSERT_TRUE(reader->Contains("big" + std::to_string(i % 40) + ".bin"));
        auto stream = reader->GetInputStream("big0.bin");
        uint8_t b[100];
        // Takes 100 of 20000 bytes and then drops the stream, so streams are also closed half-read
        // while the worker is copying.
        ASSERT_EQ(stream->Read(b, sizeof b), sizeof b);
    }
    // The callback writes to members of the fixture and the files are read below, so the copy has
    // to be over first.
    engine::ThreadPool::WaitIdle();
    m_driver->Step();
    EXPECT_EQ(m_finishes, 1);
    EXPECT_EQ(m_error, nullptr);
    // The last file is compared in full, which would show bytes mixed in from the reads on the
    // main thread.
    EXPECT_EQ(testsupport::TempDir::Read(fs::path(Writable()) / "copy/big39.bin"), body);
}

}  // namespace
}  // namespace filestest
