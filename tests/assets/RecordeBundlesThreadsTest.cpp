// The recorder's writer drains the queue while the main thread keeps recording.
#include <gtest/gtest.h>

#include <sstream>

#include "LoaderFixture.h"
#include "assets/RecordeBundles.h"

namespace loadertest {
namespace {

using RecorderThreadsTest = LoaderFixture;

// Records names on the main thread while the writer drains the queue, then stops the writer, which
// flushes the rest, and compares the whole log.
TEST_F(RecorderThreadsTest, EveryNameReachesTheLogOnceAndInOrder) {
    auto recorder = RecordeBundles::Instance();
    recorder->SetRecordeBundle(true);
    std::ostringstream expected;
    for (int i = 0; i < 2000; ++i) {
        // Calls 1500 to 1999 repeat bundle/0 to bundle/499, so they must add no line.
        const std::string name = "bundle/" + std::to_string(i % 1500);
        recorder->Recorde(name);
        if (i < 1500) expected << "1minute:" << name << '\n';
    }
    recorder->StopWriter();
    EXPECT_EQ(recorder->QueuedCount(), 0u);
    EXPECT_EQ(testsupport::TempDir::Read(recorder->RecordFile()), expected.str());
}

}  // namespace
}  // namespace loadertest
