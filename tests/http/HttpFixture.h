/*
 * Starts the engine and its run loop before each test and lets the test wait by stepping frames,
 * so work queued for the main thread can be delivered. A derived fixture with its own SetUp must
 * call this one first, since Until needs the frame driver made there.
 */
#pragma once
// A booted engine with the run loop, a loopback server and a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "LoopbackServer.h"
#include "StepUntil.h"
#include "TempDir.h"
#include "app/Runloop.h"
#include "engine/web/Transfer.h"

struct HttpFixture : ::testing::Test {
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::FrameDriver> f;
    testsupport::LoopbackServer server;

    void SetUp() override {
        f = std::make_unique<testsupport::FrameDriver>();
        Orv::Runloop::Instance();
    }
    bool Until(const std::function<bool()>& done, int maxFrames = 20000) {
        return testsupport::StepUntil(*f, done, maxFrames);
    }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::filesystem::path& p, const std::string& bytes) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string Pattern(std::size_t n) {
        std::string s(n, '\0');
        // Neighbouring rows of 26 letters are shifted by one, so the text repeats only after 676
        // bytes and misplaced parts show up in a comparison.
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
        return s;
    }
};
