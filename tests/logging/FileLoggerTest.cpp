/*
 * Checks a logger that appends text to log.txt in a folder chosen by platform, starting a new file
 * with a UTF-8 byte-order mark. Plain lines and stamped entries with kind and stack trace are read
 * back byte for byte. Failures to open, write or clear are expected to raise. The fixture points
 * the app's data path at a temporary folder, so loggers are made only after it, or after a test
 * has changed platform or path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>

#include "LoggingFixture.h"
#include "app/FileLogger.h"

using engine::LogType;
using engine::RuntimePlatform;

namespace {

struct PlatformCase {
    RuntimePlatform platform;
    std::string folder;  // "data", "package" or "" (no file log)
    std::string lineEnd;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlatformCase; failures then show the platform name instead of raw bytes.
void PrintTo(const PlatformCase& c, std::ostream* os) { *os << engine::RuntimePlatformName(c.platform); }

struct FileLoggerPlatform : LoggingFixture, ::testing::WithParamInterface<PlatformCase> {};

}  // namespace

// On a platform with no file log the path is empty, and Log and Clear quietly do nothing, so
// callers need no platform check of their own.
TEST_P(FileLoggerPlatform, PlacesTheFileAndEndsLinesByPlatform) {
    const PlatformCase& c = GetParam();
    testsupport::TempDir install;
    // The package is a file inside `install`, so the "package" folder is the directory that
    // contains it, not the package path itself.
    engine::Application::SetPackage((install / "game.apk").string());
    engine::Application::SetPlatform(c.platform);
    FileLogger logger;
    if (c.folder.empty()) {
        EXPECT_EQ(logger.path, "");
        EXPECT_NO_THROW(logger.Log("dropped"));
        EXPECT_NO_THROW(logger.Clear());
        return;
    }
    const auto expected = (c.folder == "data" ? data.path() : install.path()) / "log.txt";
    EXPECT_EQ(logger.path, expected.string());
    logger.Log("one");
    EXPECT_EQ(testsupport::TempDir::Read(expected), std::string(kBom) + "one" + c.lineEnd);
}

// The last argument builds the test name suffix, which GoogleTest allows to contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Platforms, FileLoggerPlatform,
    ::testing::Values(PlatformCase{RuntimePlatform::Android, "data", "\n"},
                      PlatformCase{RuntimePlatform::IOS, "data", "\n"},
                      PlatformCase{RuntimePlatform::Linux, "data", "\n"},
                      PlatformCase{RuntimePlatform::Windows, "package", "\r\n"},
                      PlatformCase{RuntimePlatform::MacOS, "", ""}),
    [](const auto& info) { return std::string(engine::RuntimePlatformName(info.param.platform)); });

TEST_F(LoggingFixture, ClearingAtConstructionStartsANewFileWithTheMark) {
    data.Write("log.txt", "old entries\n");
    FileLogger keeps(false);
    EXPECT_EQ(Contents(), "old entries\n");
    FileLogger clears(true);
    // Clearing removes the file instead of emptying it. The next write therefore creates it and
    // puts the mark first; the second write finds it there and adds none.
    EXPECT_FALSE(std::filesystem::exists(LogFile()));
    clears.Log("first");
    clears.Log("second");
    EXPECT_EQ(Contents(), std::string(kBom) + "first\nsecond\n");
}

TEST_F(LoggingFixture, AnEntryWithoutStackTraceEndsWithAnEmptyLine) {
    FileLogger logger;
    logger.Log("low on memory", "", LogType::Warning);
    std::string rest;
    ASSERT_TRUE(StripStamp(Body(), rest)) << Body();
    // The message ends its line and the empty trace ends another, hence two line breaks. A trace
    // "at A\nat B" fills that second place in the same way and gets one break after it.
    EXPECT_EQ(rest, "Warning: low on memory\n\n");
}

TEST_F(LoggingFixture, AnEntryCarriesItsStackTraceLines) {
    FileLogger logger;
    logger.Log("bad", "at A\nat B", LogType::Exception);
    std::string rest;
    ASSERT_TRUE(StripStamp(Body(), rest)) << Body();
    EXPECT_EQ(rest, "Exception: bad\nat A\nat B\n");
}

TEST(FileLoggerEntry, FormatsLocalTimeKindMessageAndStack) {
    // Entries are stamped in local time, so the zone is fixed to make the expected text the same
    // on every machine; tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1709622489;  // 2024-03-05 07:08:09 UTC
    const struct {
        LogType type;
        const char* name;
    } kinds[] = {{LogType::Error, "Error"},   {LogType::Assert, "Assert"},       {LogType::Warning, "Warning"},
                 {LogType::Log, "Log"},       {LogType::Exception, "Exception"}, {static_cast<LogType>(9), "9"}};
    // The value 9 matches no listed kind and is written as its number, so an unknown kind still
    // gives a readable entry.
    for (const auto& k : kinds)
        EXPECT_EQ(FileLogger::FormatEntry(when, "text", "trace", k.type),
                  std::string("[2024/03/05 07:08:09] ") + k.name + ": text\ntrace");
}

TEST_F(LoggingFixture, AFileThatCannotBeOpenedOrWrittenRaisesAndStaysAsItWas) {
    engine::Application::SetPersistentDataPath((data / "missing").string());
    FileLogger noFolder;
    EXPECT_THROW(noFolder.Log("x"), std::runtime_error);
    // Logging does not create the missing folder on its way to failing.
    EXPECT_FALSE(std::filesystem::exists(data / "missing"));

    engine::Application::SetPersistentDataPath(data.str());
    std::filesystem::create_directory(LogFile());  // a folder where the file should be
    // Construction succeeds even though the path is unusable; the error comes only with the first
    // Log or Clear.
    FileLogger blocked;
    EXPECT_THROW(blocked.Log("x"), std::runtime_error);
    EXPECT_THROW(blocked.Clear(), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(LogFile()));
}

TEST_F(LoggingFixture, AWriteThatFailsRaises) {
    // On Linux /dev/full opens normally and refuses every write for lack of space, so this reaches
    // the write failure and not the open failure tested above.
    std::filesystem::create_symlink("/dev/full", LogFile());
    FileLogger logger;
    try {
        logger.Log("no room");
        FAIL() << "expected a failure";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write"), std::string::npos) << e.what();
    }
}

TEST_F(LoggingFixture, TheSharedInstanceIsMadeOnceWithoutClearing) {
    data.Write("log.txt", "kept\n");
    auto a = FileLogger::Instance();
    EXPECT_EQ(FileLogger::Instance(), a);
    EXPECT_EQ(FileLogger::s_instance, a);
    EXPECT_EQ(Contents(), "kept\n");
    // The static pointer can be replaced from outside, and Instance then returns the new logger.
    // `a` keeps the old one alive, so the two addresses must differ.
    FileLogger::s_instance = std::make_shared<FileLogger>(true);
    EXPECT_NE(FileLogger::Instance(), a);
}
