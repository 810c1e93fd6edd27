#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoggingFixture.h"
#include "app/FileLogger.h"
#include "app/LogSys.h"

// Workers log through the engine (whose notice delivers on their threads) while the main thread
// writes to the same file directly: every entry lands whole and the mark is written once.
TEST_F(LoggingFixture, EntriesFromManyThreadsLandWhole) {
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    auto logger = FileLogger::Instance();
    LogSys::Init(logger, true);

    std::vector<std::thread> workers;
    for (int w = 0; w < kThreads; ++w)
        workers.emplace_back([w] {
            for (int i = 0; i < kEach; ++i) engine::Debug::Log("w" + std::to_string(w) + "-" + std::to_string(i));
        });
    for (int i = 0; i < kEach; ++i) logger->Log("main-" + std::to_string(i));
    for (auto& t : workers) t.join();

    // Each engine entry is a stamped line and the empty trace line; a direct one is one line.
    std::istringstream lines(Body());
    std::map<std::string, int> seen;
    std::string line;
    while (std::getline(lines, line)) {
        std::string rest;
        if (StripStamp(line, rest)) {
            EXPECT_EQ(rest.rfind("Log: w", 0), 0u) << line;
            ++seen[rest.substr(5)];
            ASSERT_TRUE(std::getline(lines, line));
            EXPECT_EQ(line, "") << "an entry was split";
        } else {
            EXPECT_EQ(line.rfind("main-", 0), 0u) << "torn line: " << line;
            ++seen[line];
        }
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>((kThreads + 1) * kEach));
    for (const auto& [text, count] : seen) EXPECT_EQ(count, 1) << text;
}
