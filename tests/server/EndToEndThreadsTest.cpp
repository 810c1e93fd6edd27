// The channel end to end from scripts, over our client and its network thread, against the
// loopback game server: login, an LZ4 (and AES) command answered gzip-flagged, login refusal,
// a stalled handshake, a drop, and a reconnection.
#include <chrono>
#include <thread>

#include "ChannelFixture.h"
#include "SfsTestServer.h"

using testsupport::SfsTestServer;

namespace {

// Fixture that sets the game's client against a server run inside the test. A test hands its
// server to Start, and RunUntil gathers the notes left by the script callbacks, so each
// expectation is one comma-joined history in order.
class EndToEnd : public servertest::ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        Orv::RPCClient::ConnectionFactory() = nullptr;  // our real client
        auto& s = Orv::RPCClient::ConnectionSettings();
        // The stalled handshake has to fail well inside RunUntil's 5 seconds, so its limit is half
        // a second; the short retry interval does the same for the reconnection.
        s.handshakeTimeout = 0.5;
        s.retryInterval = 0.05;
        // The script keeps its client in the global c, so later snippets such as c:Destory() can
        // reach it. The callbacks chain the steps: a good connect sends the login and a good login
        // sends the command, so a refusal ends the chain there. The login's own answer is kept out
        // of the notes.
        app->Run(R"(
            function client(port, user, cmd, command)
                c = Orv.RPCClient.New()
                c.onConnectResult = Orv.RPCClient.OnConnectResult(function(ok)
                    note('connect ' .. tostring(ok))
                    if ok then
                        local d = Orv.RPCData.New()
                        d:FromTable({v = 1})
                        c:Login(user, 'pw', 'TestZone', d)
                    end
                end)
                c.onLoginResult = Orv.RPCClient.OnLoginResult(function(ok, d)
                    note('login ' .. tostring(ok) .. ' ' .. tostring(d.ErrorMessage))
                    if ok then
                        local q = Orv.RPCData.New()
                        q.Cmd = cmd
                        q:FromTable(command)
                        c:SendData(q)
                    end
                end)
                c.onOneRPCDataFinish = Orv.RPCClient.OnOneRPCDataFinish(function(d)
                    local t = d:ToTable()
                    if d.Cmd ~= 'login' then note('answer ' .. d.Cmd .. ' ' .. tostring(t.name) .. ' ' .. tostring(t.slot)) end
                end)
                c.onDisconnect = Orv.RPCClient.OnDisconnect(function() note('disconnect') end)
                c.onRetryconnect = Orv.RPCClient.OnRetryconnect(function() note('retry') end)
                c.onResumeconnect = Orv.RPCClient.OnResumeconnect(function() note('resume') end)
                c:Connect('127.0.0.1', port)
            end
        )");
    }
    void TearDown() override {
        // The settings are static and would carry the short times into later tests. The whole
        // struct is replaced, log function included, which is why the next line sets that again.
        Orv::RPCClient::ConnectionSettings() = sfs::Settings();
        Orv::RPCClient::ConnectionSettings().log = [](const std::string& line) { engine::Debug::LogWarning(line); };
        ChannelTest::TearDown();
    }

    // Runs frames (each one poll) until the script's notes reach the wanted text.
    std::string RunUntil(const std::string& wanted, double seconds = 5) {
        // On a timeout the text gathered so far is returned, so a failed comparison shows how far
        // the exchange got.
        std::string all;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            Poll();
            const std::string n = Notes();
            if (!n.empty()) all += (all.empty() ? "" : ",") + n;
            if (all.find(wanted) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return all;
    }

    void Start(const SfsTestServer& server, const std::string& user, const std::string& command) {
        app->Run("client(" + std::to_string(server.Port()) + ", '" + user + "', 'hero.equip', " + command + ")");
    }

    static void EchoUnwrapped(SfsTestServer& server, const std::string& key) {
        server.OnExtension([key](SfsTestServer::Session& s, const std::string& cmd, std::shared_ptr<sfs::SFSObject> p) {
            s.Send(SfsTestServer::ExtensionReply(cmd, testsupport::GzipFlagged(*testsupport::UnwrapEnvelope(*p, key))));
        });
    }
};

TEST_F(EndToEnd, LoginAndAnLz4CommandAnsweredGzipFlagged) {
    SfsTestServer server;
    EchoUnwrapped(server, "");
    Start(server, "alice", "{lz4 = true, slot = 3, name = 'sword'}");
    // The nil after login true is the absent ErrorMessage put through tostring.
    EXPECT_EQ(RunUntil("answer"), "connect true,login true nil,answer hero.equip sword 3");
    const auto login = server.ReceivedPackets().at(1).message.params;
    // What travels is the MD5 of a prefix joined to the script's 'pw', not the password itself.
    EXPECT_EQ(*login->GetUtfString("pw"), sfs::Md5Hex("abc123pw"));
    EXPECT_EQ(login->GetSFSObject("p")->GetInteger("v"), 1);
    EXPECT_TRUE(app->Eval<bool>("c.IsConnected"));
    app->Run("c:Destory()");
}

TEST_F(EndToEnd, AnAesAndLz4CommandUnderTheGamesKey) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    Orv::RPCClient::aesKey = key;
    SfsTestServer server;
    EchoUnwrapped(server, key);
    Start(server, "alice", "{lz4 = true, aes = true, slot = 4, name = 'shield'}");
    EXPECT_EQ(RunUntil("answer"), "connect true,login true nil,answer hero.equip shield 4");
    const auto env = server.ReceivedPackets().at(2).message.params->GetSFSObject("p");
    // Just the envelope's keys show here; slot and name are packed inside it.
    EXPECT_EQ(env->GetKeys(), (std::vector<std::string>{"lz4", "aes", "compress"}));
}

// Each block has its own server, gone before the next one starts, and breaks the exchange at a
// different step: the login, the handshake, the first command.
TEST_F(EndToEnd, RefusedLoginStalledHandshakeAndDrop) {
    {
        SfsTestServer server;
        Start(server, "bad", "{}");
        EXPECT_EQ(RunUntil("login false"), "connect true,login false User name bad is not recognized");
        app->Run("c:Destory()");
    }
    {
        SfsTestServer::Options o;
        o.stallHandshake = true;
        SfsTestServer server(o);
        Start(server, "alice", "{}");
        EXPECT_EQ(RunUntil("connect false"), "connect false");
        EXPECT_EQ(Orv::RPCClient::newRPCClient->Connection(), nullptr);
        app->Run("c:Destory()");
    }
    {
        SfsTestServer server;
        // The server closes on the command, so connect and login succeed first and the drop meets
        // a logged-in client.
        server.OnExtension([](SfsTestServer::Session& s, const std::string&, std::shared_ptr<sfs::SFSObject>) { s.Close(); });
        Start(server, "alice", "{slot = 1}");
        EXPECT_EQ(RunUntil("disconnect"), "connect true,login true nil,disconnect");
        EXPECT_FALSE(app->Eval<bool>("c.IsConnected"));
    }
}

TEST_F(EndToEnd, AReconnectionRetriesAndResumes) {
    SfsTestServer::Options o;
    o.rs = 2;
    SfsTestServer server(o);
    Start(server, "alice", "{slot = 1}");
    // The exchange must be finished before the drop, or its notes would mix with those of the
    // reconnection. The command has no name, hence the nil.
    ASSERT_EQ(RunUntil("answer"), "connect true,login true nil,answer hero.equip nil 1");
    server.DropAll();
    // RunUntil starts with an empty text, so this compares what follows the drop: no second
    // connect or login note, and no disconnect.
    EXPECT_EQ(RunUntil("resume"), "retry,resume");
    EXPECT_TRUE(app->Eval<bool>("c.IsConnected"));
}

}  // namespace
