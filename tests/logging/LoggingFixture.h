#pragma once
// A fresh writable folder on Linux, the engine log quiet on the console, and readers of the log
// file.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "TempDir.h"
#include "engine/Application.h"
#include "engine/Debug.h"

// True when `text` starts with "[yyyy/MM/dd HH:mm:ss] "; `rest` receives what follows.
inline bool StripStamp(const std::string& text, std::string& rest) {
    const std::string shape = "[dddd/dd/dd dd:dd:dd] ";
    if (text.size() < shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == shape[i];
        if (!ok) return false;
    }
    rest = text.substr(shape.size());
    return true;
}

struct LoggingFixture : ::testing::Test {
    static constexpr const char* kBom = "\xEF\xBB\xBF";

    testsupport::TempDir data;

    void SetUp() override {
        engine::Debug::SetConsoleEcho(false);
        engine::Application::SetPlatform(engine::RuntimePlatform::Linux);
        engine::Application::SetPersistentDataPath(data.str());
    }
    std::filesystem::path LogFile() const { return data / "log.txt"; }
    std::string Contents() const { return testsupport::TempDir::Read(LogFile()); }
    // The file without its byte-order mark; fails the test when the mark is missing.
    std::string Body() const {
        const std::string all = Contents();
        EXPECT_EQ(all.rfind(kBom, 0), 0u) << "no byte-order mark at the start";
        return all.size() >= 3 ? all.substr(3) : all;
    }
};
