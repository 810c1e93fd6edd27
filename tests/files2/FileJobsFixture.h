#pragma once
// The application booted for script tests of the file jobs, with a script log of the reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>

#include "AppHarness.h"
#include "TempDir.h"
#include "engine/ThreadPool.h"

namespace files2test {

namespace fs = std::filesystem;

// Script helpers: Track(job) records every report of a copy job in Log as "p<cur>/<total>" or
// "f:<description or nil>:<code>", and "self" when the job handed over is the job itself.
inline const char* kTrackScript = R"(
Log = {}
function Track(job)
  job.OnHandleFileProgressCallback = function(j, cur, total)
    Log[#Log + 1] = 'p' .. cur .. '/' .. total .. (j == job and '' or ' other')
  end
  job.OnHandleFileFinishCallback = function(j, err)
    Log[#Log + 1] = 'f:' .. (err and tostring(err.Description) .. ':' .. err.Code or 'nil') .. (j == job and '' or ' other')
  end
  return job
end
function LogText() return table.concat(Log, ',') end
)";

class FileJobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<testsupport::AppHarness>(
            testsupport::AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
        app->Run(kTrackScript);
        app->Run("Root = '" + dir.str() + "'");
    }
    // Lets the workers finish, then runs the main thread's queue.
    void Settle() {
        engine::ThreadPool::WaitIdle();
        app->Steps(2);
    }
    std::string LogText() { return app->Eval<std::string>("LogText()"); }
    std::string Read(const std::string& rel) {
        std::ifstream in(dir / rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& rel) { return fs::exists(dir / rel); }

    testsupport::TempDir dir;
    std::unique_ptr<testsupport::AppHarness> app;
};

}  // namespace files2test
