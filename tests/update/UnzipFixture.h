#pragma once
// The application booted for script tests of the extraction, with a script log of its reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "TempDir.h"
#include "ZipFixture.h"
#include "engine/ThreadPool.h"
#include "update/ZipExtractor.h"

namespace unziptest {

namespace fs = std::filesystem;

// Track(u) records every report of an extraction in Log: "p<cur>/<total>" and
// "f:<description or nil>" ("other" marks a report that handed over another object).
inline const char* kTrackScript = R"(
Log = {}
function Track(u)
  u.OnUnzipProgressCallback = Orv.Unzip.OnUnzipProgress(function(z, cur, total)
    Log[#Log + 1] = 'p' .. cur .. '/' .. total .. (z == u and '' or ' other')
  end)
  u.OnUnzipFinishCallback = Orv.Unzip.OnUnzipFinish(function(z, err)
    Log[#Log + 1] = 'f:' .. (err and tostring(err.Description) or 'nil') .. (z == u and '' or ' other')
  end)
  return u
end
function LogText() return table.concat(Log, ',') end
)";

class UnzipTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::UnzipLimits::Reset();
        app = std::make_unique<testsupport::AppHarness>(
            testsupport::AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
        app->Run(kTrackScript);
        app->Run("Root = '" + dir.str() + "'");
    }
    void TearDown() override {
        engine::ThreadPool::WaitIdle();
        Orv::UnzipLimits::Reset();
    }
    // Lets the worker finish, then runs the main thread's queue.
    void Settle() {
        engine::ThreadPool::WaitIdle();
        app->Steps(2);
    }
    std::string LogText() { return app->Eval<std::string>("LogText()"); }
    std::string Read(const std::string& rel) { return testsupport::TempDir::Read(dir / rel); }
    bool Exists(const std::string& rel) { return fs::exists(fs::symlink_status(dir / rel)); }
    // Writes the archive "a.zip" and makes U an extraction of it into "out", opened.
    void Archive(const std::vector<testsupport::ZipEntry>& entries) {
        testsupport::WriteZip(dir / "a.zip", entries);
        OpenArchive();
    }
    void RawArchive(const std::vector<testsupport::RawEntry>& entries) {
        testsupport::WriteRawZip(dir / "a.zip", entries);
        OpenArchive();
    }
    void OpenArchive() { app->Run("U = Track(Orv.Unzip.Create(Root .. '/a.zip', Root .. '/out')); assert(U:Open())"); }
    // Every path below the temporary folder, relative, sorted, links marked with "@".
    std::vector<std::string> Tree() {
        std::vector<std::string> out;
        for (auto it = fs::recursive_directory_iterator(dir.path()); it != fs::recursive_directory_iterator(); ++it)
            out.push_back(fs::relative(it->path(), dir.path()).string() + (it->is_symlink() ? "@" : ""));
        std::sort(out.begin(), out.end());
        return out;
    }

    testsupport::TempDir dir;
    std::unique_ptr<testsupport::AppHarness> app;
};

}  // namespace unziptest
