#pragma once
// The server channel's tests: the application booted with a script host, and a connection
// double that records what the channel asks of it and queues any event a test gives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "LogCapture.h"
#include "server/RPCClient.h"
#include "sfs/SmartFox.h"

namespace servertest {

struct FakeConnection : sfs::SmartFox {
    std::vector<sfs::Request> sent;
    std::vector<std::pair<std::string, int>> connects;
    int disconnects = 0;
    bool connected = false;

    void Connect(const std::string& host, int port) override { connects.emplace_back(host, port); }
    bool IsConnected() const override { return connected; }
    void Send(const sfs::Request& r) override { sent.push_back(r); }
    void Disconnect() override { ++disconnects; }

    void Event(const std::string& type, std::shared_ptr<sfs::SFSObject> params = sfs::SFSObject::NewInstance()) {
        QueueEvent({type, std::move(params)});
    }
    const sfs::ExtensionRequest& LastExtension() const { return std::get<sfs::ExtensionRequest>(sent.back()); }
};

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::RPCClient::ConnectionFactory() = [this] {
            auto c = std::make_shared<FakeConnection>();
            fakes.push_back(c);
            return c;
        };
        app = std::make_unique<testsupport::AppHarness>(
            testsupport::AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
        app->Run(R"(
            log = {}
            function note(s) log[#log + 1] = tostring(s) end
            function notes() local s = table.concat(log, ',') log = {} return s end
        )");
    }
    void TearDown() override {
        Orv::RPCClient::newRPCClient.reset();
        Orv::RPCClient::aesKey.clear();
        Orv::RPCClient::ConnectionFactory() = nullptr;
    }

    std::string Notes() { return app->Eval<std::string>("notes()"); }
    void Poll() { app->Step(0.31f); }  // one frame past the 0.3 s period: one poll
    FakeConnection& Fake() { return *fakes.back(); }

    testsupport::LogCapture log;
    std::vector<std::shared_ptr<FakeConnection>> fakes;
    std::unique_ptr<testsupport::AppHarness> app;
};

}  // namespace servertest
