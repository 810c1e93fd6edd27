// The bundle load recorder: what the loader's loads record, and the log its writer keeps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "AppHarness.h"
#include "LoaderFixture.h"
#include "LogCapture.h"
#include "assets/RecordeBundles.h"
#include "engine/assets/DataAssets.h"

namespace loadertest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using RecorderTest = LoaderFixture;

// Runs the recorder through real bundle loads, direct Recorde calls and a Lua script, and checks
// what it collects and writes. With the switch on, a load or a Recorde call adds a new name to
// Bundles(), and a background writer moves queued names to the log file. Stopping the writer or
// quitting the application comes before any reading of the log, because until then names may still
// be queued. The minute stamp is tested apart from the writer, on fixed times.
std::shared_ptr<RecordeBundles> Recorder() { return RecordeBundles::Instance(); }

// The load itself must succeed, or an empty list would prove nothing. The log lives below
// FirstResTool, so the absent folder shows that no log was started either.
TEST_F(RecorderTest, WithTheSwitchOffLoadsRecordNothing) {
    m_loader->InitManifest();
    ASSERT_TRUE(m_loader->Load<engine::TextAsset>("UI/Panels/Shop"));
    EXPECT_THAT(Recorder()->Bundles(), IsEmpty());
    EXPECT_FALSE(Recorder()->IsWriterRunning());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "data/FirstResTool"));
}

// Shop needs Common and Common needs Base, so one load of Shop records base, common, shop: a
// bundle comes after those it depends on. Rounds two and three repeat these names and add nothing.
TEST_F(RecorderTest, EachNameIsRecordedOnceInTheOrderOfItsFirstLoad) {
    m_loader->InitManifest();
    Recorder()->SetRecordeBundle(true);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(m_loader->Load<engine::TextAsset>("UI/Panels/Shop"));
        m_loader->UnloadAll();  // so that the next round really loads again
        m_loader->InitManifest();
    }
    ASSERT_TRUE(m_loader->Load<engine::TextAsset>("UI/Lonely"));
    EXPECT_FALSE(m_loader->Load<engine::TextAsset>("UI/Missing")) << "a failed load records nothing";
    EXPECT_THAT(Recorder()->Bundles(),
                ElementsAre("rawassets/ui/base", "rawassets/ui/common", "rawassets/ui/panels/shop", "rawassets/ui/lonely"));

    Recorder()->SetRecordeBundle(false);
    m_loader->UnloadAll();
    ASSERT_TRUE(m_loader->Load<engine::TextAsset>("UI/Atlas/Common!Altas"));
    EXPECT_EQ(Recorder()->Bundles().size(), 4u) << "off again: what was collected stays, nothing is added";
}

// Both occurrences of the data path are cut, not just a leading one: data + "/cache/" + data + "x"
// becomes "/cache/x". The second call then passes that same name and counts as a duplicate, which
// leaves one entry.
TEST_F(RecorderTest, TheDataFolderPathIsTakenOutOfEveryName) {
    Recorder()->SetRecordeBundle(true);
    const std::string data = engine::Application::persistentDataPath();
    Recorder()->Recorde(data + "/cache/" + data + "x");
    Recorder()->Recorde("/cache/x");
    EXPECT_THAT(Recorder()->Bundles(), ElementsAre("/cache/x"));
}

TEST_F(RecorderTest, TheWriterAppendsMinuteLinesToAFreshLogAndFinishesAtQuit) {
    // Whatever minute the set-up falls in, an older log of that name is replaced.
    const auto now = RecordeBundles::Clock::now();
    for (auto at : {now, now + std::chrono::minutes(1)})
        m_dir.Write("data/FirstResTool/Config/" + RecordeBundles::LogFileName(at), "stale\n");
    m_loader->InitManifest();
    Recorder()->SetRecordeBundle(true);
    EXPECT_TRUE(Recorder()->IsWriterRunning());
    const std::filesystem::path file = Recorder()->RecordFile();
    EXPECT_EQ(file.parent_path(), m_dir / "data/FirstResTool/Config");
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(\d{4}_\d{4}_log\.log)")));

    ASSERT_TRUE(m_loader->Load<engine::TextAsset>("UI/Panels/Shop"));
    Recorder()->Recorde("extra");
    // The quit is followed by one frame before the checks. By then the writer has emptied its
    // queue and ended, so the file can be compared whole.
    engine::Application::Quit();
    m_driver->Step();
    EXPECT_FALSE(Recorder()->IsWriterRunning());
    EXPECT_EQ(Recorder()->QueuedCount(), 0u);
    // The exact comparison also proves that "stale" is gone. The prefix is 1minute because the
    // names are recorded within the first minute after the start.
    EXPECT_EQ(testsupport::TempDir::Read(file),
              "1minute:rawassets/ui/base\n1minute:rawassets/ui/common\n1minute:rawassets/ui/panels/shop\n"
              "1minute:extra\n");
}

TEST_F(RecorderTest, AWriteFailureStopsTheWriterAndKeepsTheNamesQueued) {
    testsupport::LogCapture log;
    Recorder()->SetRecordeBundle(true);
    std::filesystem::create_directories(Recorder()->RecordFile());  // the log cannot be opened
    Recorder()->Recorde("a");
    Recorder()->Recorde("b");
    // Stopping also works on a writer that has already given up. Both names must still be queued
    // afterwards, since a name leaves the queue only once it is written.
    Recorder()->StopWriter();
    EXPECT_FALSE(Recorder()->IsWriterRunning());
    EXPECT_EQ(Recorder()->QueuedCount(), 2u);
    EXPECT_TRUE(log.Contains("the log writer stops"));

    // Once the log can be written, turning the switch on again writes what was kept.
    std::filesystem::remove(Recorder()->RecordFile());
    // The switch was never turned off, so setting it to true again must restart a stopped writer.
    // The kept a and b go out ahead of the new c.
    Recorder()->SetRecordeBundle(true);
    Recorder()->Recorde("c");
    Recorder()->StopWriter();
    EXPECT_EQ(testsupport::TempDir::Read(Recorder()->RecordFile()), "1minute:a\n1minute:b\n1minute:c\n");
}

// 59999 ms is still minute 1, 60000 ms begins minute 2, and 125000 ms is two whole minutes plus
// one, so 3. A time 5 seconds before the start gives 1, where rounding down would give 0.
TEST(RecordeBundlesLine, MinutesAreWholeMinutesSinceTheStartPlusOne) {
    const RecordeBundles::Clock::time_point start{std::chrono::hours(1000)};
    const std::vector<std::pair<std::chrono::milliseconds, std::string>> cases{
        {std::chrono::milliseconds(0), "1minute:n"},        {std::chrono::milliseconds(59999), "1minute:n"},
        {std::chrono::milliseconds(60000), "2minute:n"},    {std::chrono::milliseconds(125000), "3minute:n"},
        {std::chrono::milliseconds(-5000), "1minute:n"},
    };
    for (const auto& [offset, line] : cases) EXPECT_EQ(RecordeBundles::MinuteLine(start, start + offset, "n"), line);
}

// The name recorded before the switch is on is dropped, and the repeated one is kept once. The
// checks after the script read the C++ instance, which shows that Lua works on the same object.
TEST(RecordeBundlesScript, ScriptsTurnTheSwitchOnAndRecord) {
    testsupport::AppHarness app(testsupport::AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
    app.Run(R"(
        local r = RecordeBundles.Instance
        assert(r == RecordeBundles.Instance)
        r:Recorde("ignored")
        r.RecordeBundle = true
        r:Recorde("first")
        r:Recorde("first")
        assert(tostring(r) == "RecordeBundles", tostring(r))
        assert(not pcall(function() RecordeBundles.Instance = nil end))
        assert(not pcall(function() return r.RecordeBundle end), "the switch is write-only")
    )");
    EXPECT_THAT(RecordeBundles::Instance()->Bundles(), ElementsAre("first"));
    EXPECT_TRUE(RecordeBundles::Instance()->IsWriterRunning());
}

}  // namespace
}  // namespace loadertest
