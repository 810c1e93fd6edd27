// The connection against our loopback server: the captured sessions replayed byte for byte,
// login and its password hash, compressed and big packets, reconnection, and every kind of
// bad peer (refused, stalled, garbage, oversized, dropped), each ending in one clear event.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Neutral.h"
#include "SfsTestServer.h"
#include "sfs/Packet.h"
#include "sfs/SmartFox.h"

using namespace sfs;
using sfstest::FixturePath;
using sfstest::ReadFile;
using testsupport::SfsTestServer;

namespace {

// A client whose events and log lines are recorded, pumped from the test's thread.
struct Client {
    // Holds the events since construction in order of arrival and is never emptied, so tests count
    // and index from the first one.
    std::vector<BaseEvent> events;
    std::vector<std::string> logs;
    // Declared last and so destroyed first: its callbacks write to the two vectors above, which
    // must still exist then.
    std::unique_ptr<SmartFox> sfs;

    // The callbacks capture this, so a Client must stay where it was built.
    explicit Client(Settings s = {}) {
        s.log = [this](const std::string& line) { logs.push_back(line); };
        // A wait of 10 would outlast the 5 seconds of WaitEvents, so it becomes 2. Other values,
        // such as the 0.3 of the handshake test, are kept.
        if (s.handshakeTimeout == 10) s.handshakeTimeout = 2;
        sfs = std::make_unique<SmartFox>(s);
        // Event types missing from this list are not recorded and so cannot be waited for.
        for (const char* type : {SFSEvent::CONNECTION, SFSEvent::CONNECTION_LOST, SFSEvent::CONNECTION_RETRY,
                                 SFSEvent::CONNECTION_RESUME, SFSEvent::SOCKET_ERROR, SFSEvent::LOGIN,
                                 SFSEvent::LOGIN_ERROR, SFSEvent::EXTENSION_RESPONSE})
            sfs->AddEventListener(type, [this](const BaseEvent& e) { events.push_back(e); });
    }
    // Pumps until n events arrived in all (false after the time is up).
    bool WaitEvents(size_t n, double seconds = 5) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (events.size() < n && std::chrono::steady_clock::now() < end) {
            // Handlers run inside this call, so events grows on the test's own thread and needs no
            // lock.
            sfs->ProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One pump can deliver several events, so there may be more than n.
        return events.size() >= n;
    }
    // Needs at least one recorded event; tests call it after a successful wait.
    const BaseEvent& Last() const { return events.back(); }
    // Waits for one event more than there are now, so it also works for a second connection: with
    // two events recorded it waits for the third. Returns false for any other event, for a failed
    // connection and after the time is up.
    bool ConnectTo(const SfsTestServer& server) {
        sfs->Connect("127.0.0.1", server.Port());
        return WaitEvents(events.size() + 1) && Last().type == SFSEvent::CONNECTION && Last().params->GetBool("success");
    }
};

// Comparing the whole list of types catches a missing, extra or misplaced event at once.
std::vector<std::string> Types(const std::vector<BaseEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
}

// Returns the shared pointer by value, so the object outlives the temporary wrapper it is taken
// from.
std::shared_ptr<SFSObject> Body(const nlohmann::json& packet) {
    return *sfstest::FromNeutral(packet.at("body")).As<std::shared_ptr<SFSObject>>();
}

// ---- the captured sessions, replayed ----

struct Step {
    std::string c2s;                // the client's packet the step makes it send
    std::vector<std::string> s2c;   // the captured replies the server then sends
};

class SfsReplay : public ::testing::Test {
protected:
    nlohmann::json index = sfstest::ReadJson("session/index.json");
    // The reference points into index and lasts as long as the fixture. An unknown name throws, so
    // a typing mistake in a step stops the test.
    const nlohmann::json& Packet(const std::string& file) {
        for (const auto& p : index.at("packets"))
            if (p.at("file") == file) return p;
        throw std::runtime_error("no packet " + file);
    }

    // Plays the steps in order: the client is made to send the step's packet, the server's copy is
    // compared with the capture, and the replies the server then sends must raise the events noted
    // in the index. The server answers by counting packets, so each step must cause exactly one.
    void Replay(const std::vector<Step>& steps) {
        SfsTestServer server;
        // Index of the step whose replies go out next. The hook alone changes it, under the lock.
        size_t next = 0;
        std::mutex lock;
        server.OnPacket([&](SfsTestServer::Session& s, const SfsTestServer::Received&) {
            std::lock_guard g(lock);
            // at() throws if the client sends more packets than there are steps.
            for (const std::string& f : steps.at(next).s2c) s.SendRaw(ReadFile(FixturePath("session/" + f)));
            ++next;
            // True marks the packet as handled, so the default server does not add an answer of
            // its own.
            return true;
        });
        Client c;
        // Runs over all steps, because WaitEvents counts from the client's first event.
        size_t expectedEvents = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE(step.c2s);
            const nlohmann::json& sent = Packet(step.c2s);
            const auto body = Body(sent);
            const auto p = body->GetSFSObject("p");
            if (i == 0) {
                // Connecting makes the client send its handshake by itself, so the first step has
                // no request.
                c.sfs->Connect("127.0.0.1", server.Port());
            } else if (body->GetInteger("a") == 1) {
                // The client hashes the password before sending. The comparison below includes
                // that hash, so the capture must rest on "pw" and on the token in the replayed
                // handshake reply.
                c.sfs->Send(LoginRequest{*p->GetUtfString("un"), "pw", *p->GetUtfString("zn"), p->GetSFSObject("p")});
            } else {
                c.sfs->Send(ExtensionRequest{*p->GetUtfString("c"), p->GetSFSObject("p")});
            }
            // Makes sure that packet i has arrived before it is fetched by index below.
            ASSERT_TRUE(server.WaitFor([&](const auto& r) { return r.size() > i; }));
            const SfsTestServer::Received got = server.ReceivedPackets().at(i);
            const auto want = ReadFile(FixturePath("session/" + step.c2s));
            // The first byte holds the packet's flags, so compression and length form must match
            // even where the rest is compared another way.
            EXPECT_EQ(got.packet[0], want[0]);
            if (i == 0) {
                // The handshake names the client: the same keys, our own values.
                EXPECT_EQ(got.message.controller, 0);
                EXPECT_EQ(got.message.action, 0);
                EXPECT_EQ(got.message.params->GetKeys(), p->GetKeys());
            } else if (sent.at("compressed").get<bool>()) {
                EXPECT_EQ(got.body, body->ToBinary());  // deflaters differ: compare inflated
            } else {
                EXPECT_EQ(got.packet, want);
            }
            // The captured replies raise their events.
            for (const std::string& f : step.s2c) {
                const nlohmann::json& reply = Packet(f);
                // A reply without this entry is not expected to raise an event, so there is
                // nothing to wait for.
                if (!reply.contains("clientReaction")) continue;
                const nlohmann::json& reaction = reply.at("clientReaction");
                ++expectedEvents;
                ASSERT_TRUE(c.WaitEvents(expectedEvents));
                const BaseEvent& e = c.events[expectedEvents - 1];
                EXPECT_EQ(e.type, reaction.at("event").get<std::string>());
                const nlohmann::json& fields = reaction.at("fields");
                if (e.type == "connection") {
                    EXPECT_TRUE(e.params->GetBool("success"));
                }
                if (e.type == "login") {
                    EXPECT_EQ(*e.params->GetUtfString("zone"), fields.at("zone").get<std::string>());
                    EXPECT_TRUE(*e.params->GetSFSObject("data") == *sfstest::ObjectFromNeutral(fields.at("data")));
                }
                if (e.type == "loginError") {
                    EXPECT_EQ(e.params->GetInteger("errorCode"), fields.at("errorCode").get<int>());
                    EXPECT_EQ(*e.params->GetUtfString("errorMessage"), fields.at("errorMessage").get<std::string>());
                }
                if (e.type == "extensionResponse") {
                    EXPECT_EQ(*e.params->GetUtfString("cmd"), fields.at("cmd").get<std::string>());
                    // The first "p" holds the message's parameters, and the one inside it holds
                    // the extension's own.
                    const auto want = Body(reply)->GetSFSObject("p")->GetSFSObject("p");
                    EXPECT_TRUE(*e.params->GetSFSObject("params") == *want);
                }
            }
        }
        // gtest evaluates the streamed text only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(c.logs.empty()) << c.logs.front();
    }
};

TEST_F(SfsReplay, SuccessPathWithPlainAndCompressedPacketsBothWays) {
    Replay({{"01-c2s-handshake.bin", {"02-s2c-handshake-reply.bin"}},
            {"03-c2s-login.bin", {"04-s2c-login-ok.bin"}},
            {"05-c2s-ext-hello.bin", {"06-s2c-ext-reply.bin"}},
            {"07-c2s-ext-hello-compressed.bin", {"08-s2c-ext-reply-compressed.bin"}}});
}

TEST_F(SfsReplay, RefusedLoginWithoutCustomData) {
    Replay({{"13-c2s-handshake.bin", {"14-s2c-handshake-reply.bin"}},
            {"15-c2s-login-bad.bin", {"16-s2c-login-error.bin"}}});
}

TEST_F(SfsReplay, BigPacketsTakeTheFourByteLengthBothWays) {
    // The last request is answered by two packets, so one step carries both replies.
    Replay({{"17-c2s-handshake.bin", {"18-s2c-handshake-reply.bin"}},
            {"19-c2s-login.bin", {"20-s2c-login-ok.bin"}},
            {"21-c2s-ext-bigsize.bin", {"22-s2c-ext-reply-bigsize.bin", "23-s2c-ext-reply-small-4byte-length.bin"}}});
}

TEST_F(SfsReplay, EveryCapturedPacketParsesToItsBodyAndUncompressedOnesEncodeToTheirBytes) {
    for (const auto& p : index.at("packets")) {
        const std::string file = p.at("file");
        SCOPED_TRACE(file);
        const auto bytes = ReadFile(FixturePath("session/" + file));
        PacketReader reader(1u << 20);
        // Byte by byte: TCP may split a packet anywhere.
        std::optional<std::vector<uint8_t>> body;
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Before the last byte is fed there must be no body yet; a reader that finishes early
            // fails here.
            EXPECT_FALSE(body);
            reader.Feed(&bytes[i], 1);
            body = reader.Next();
        }
        ASSERT_TRUE(body);
        EXPECT_TRUE(*SFSObject::NewFromBinaryData(*body) == *Body(p));
        // (23 takes the 4-byte length for a small body on purpose: only decoding is asked of it.)
        if (!p.at("compressed").get<bool>() && file.rfind("23-", 0) != 0) {
            // Encodes from the indexed value and leaves out compression, whose bytes may differ
            // between deflaters.
            EXPECT_EQ(FramePacket(Body(p)->ToBinary(), false), bytes);
        }
    }
}

TEST(SfsFraming, CompressionBigLengthAndSizeLimitFollowTheCapturedChecks) {
    const auto index = sfstest::ReadJson("session/index.json");
    // A message whose body is exactly n bytes: a TEXT parameter sized to fit.
    const auto message = [](size_t n) {
        // An empty text is put first to measure everything around it; the text then fills the
        // rest. If the frame takes 30 bytes and n is 100, the text gets 70. n must not be below
        // that base, because the unsigned subtraction would wrap.
        auto p = SFSObject::NewInstance();
        p->PutText("t", "");
        const size_t base = MessageBody({0, 0, p})->ToBinary().size();
        std::string text;
        // The letters advance by 15 places (7919 % 26) and repeat after 26, so the text compresses
        // well.
        for (size_t i = 0; text.size() < n - base; ++i) text += static_cast<char>('a' + (i * 7919) % 26);
        p->PutText("t", text);
        return Message{0, 0, p};
    };
    for (const auto& check : index.at("framingChecks")) {
        SCOPED_TRACE(check.at("check").get<std::string>());
        const size_t n = check.at("bodyBytes");
        const Message m = message(n);
        // Proves that the fitted message has the intended size, since the limits are tested to the
        // byte.
        ASSERT_EQ(MessageBody(m)->ToBinary().size(), n);
        if (check.contains("refused")) {
            EXPECT_THROW(EncodePacket(m, check.at("ct"), check.at("ms")), Error);
            continue;
        }
        const auto packet = EncodePacket(m, check.at("ct"), check.at("ms"));
        // The index writes the header as hexadecimal text, hence base 16.
        EXPECT_EQ(packet[0], std::stoi(check.at("header").get<std::string>(), nullptr, 16));
        const size_t lengthBytes = check.at("lengthBytes");
        // A plain packet is one header byte, the length field and n bytes: with two length bytes
        // and n = 100 that is 103. The size of a compressed body depends on the deflater, so in
        // that case the expression yields the packet's own size.
        EXPECT_EQ(packet.size(), 1 + lengthBytes + (packet[0] & header::kCompressed ? packet.size() - 1 - lengthBytes : n));
        PacketReader reader(1u << 20);
        reader.Feed(packet.data(), packet.size());
        EXPECT_EQ(*reader.Next(), MessageBody(m)->ToBinary());
    }
}

TEST(SfsFraming, ReaderRefusesBadHeadersAndLengthsBeyondItsLimitBeforeBuffering) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"no binary flag", {0x00, 0x00, 0x01, 0x12}},
        {"encrypted flag", {0xc0, 0x00, 0x01, 0x12}},
        {"blue-boxed flag", {0x90, 0x00, 0x01, 0x12}},
        {"length beyond the limit", {0x88, 0x7f, 0xff, 0xff, 0xff}},
        {"bad zlib body", {0xa0, 0x00, 0x03, 0x01, 0x02, 0x03}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PacketReader reader(1000);
        reader.Feed(c.bytes.data(), c.bytes.size());
        // Feed only takes the bytes in; the refusal comes from Next.
        EXPECT_THROW(reader.Next(), Error);
    }
    // A zlib body that inflates beyond the limit is refused as well.
    const auto bomb = FramePacket(std::vector<uint8_t>(5000, 0), true);
    // 5000 zeros deflate to far fewer than 1000 bytes, so the packet's length passes the limit and
    // only inflating it shows the excess.
    PacketReader reader(1000);
    reader.Feed(bomb.data(), bomb.size());
    EXPECT_THROW(reader.Next(), Error);
}

// ---- against the default server ----

TEST(SfsConnection, LoginSendsTheMd5OfTokenAndPasswordAndLeavesOutMissingCustomData) {
    SfsTestServer server;
    Client c;
    ASSERT_TRUE(c.ConnectTo(server));
    EXPECT_EQ(c.sfs->SessionToken(), "abc123");
    EXPECT_TRUE(c.sfs->IsConnected());
    c.sfs->Send(LoginRequest{"alice", "pw", "TestZone", nullptr});
    ASSERT_TRUE(c.WaitEvents(2));
    EXPECT_EQ(c.Last().type, "login");
    EXPECT_EQ(*c.Last().params->GetSFSObject("data")->GetUtfString("w"), "welcome");
    // Packet 0 is the handshake, so the login is packet 1.
    const auto login = server.ReceivedPackets().at(1).message.params;
    EXPECT_EQ(*login->GetUtfString("pw"), "e9106ce107fb019cb83d5d12ce2d2ecd");
    // Null custom data leaves its key out altogether instead of sending an empty or null value.
    EXPECT_EQ(login->GetKeys(), (std::vector<std::string>{"zn", "un", "pw"}));

    c.sfs->Send(LoginRequest{"alice", "wrong", "TestZone", nullptr});
    ASSERT_TRUE(c.WaitEvents(3));
    EXPECT_EQ(c.Last().type, "loginError");
    EXPECT_EQ(c.Last().params->GetInteger("errorCode"), 3);
    EXPECT_EQ(*c.Last().params->GetUtfString("errorMessage"), "Login error 3: alice");
}

TEST(SfsConnection, AnEmptyPasswordIsSentEmptyWithoutHashing) {
    SfsTestServer::Options o;
    o.users = {{"guest", ""}};
    SfsTestServer server(o);
    Client c;
    ASSERT_TRUE(c.ConnectTo(server));
    c.sfs->Send(LoginRequest{"guest", "", "TestZone", nullptr});
    ASSERT_TRUE(c.WaitEvents(2));
    EXPECT_EQ(c.Last().type, "login");
    // A hash would show as 32 hexadecimal digits here, even for an empty password.
    EXPECT_EQ(*server.ReceivedPackets().at(1).message.params->GetUtfString("pw"), "");
}

TEST(SfsConnection, ALoginReplyWithoutRoomListRaisesNoLoginEvent) {
    SfsTestServer server;
    server.OnPacket([](SfsTestServer::Session& s, const SfsTestServer::Received& r) {
        // False leaves other packets, such as the handshake, to the default server.
        if (r.message.action != 1) return false;
        auto p = SFSObject::NewInstance();
        p->PutUtfString("zn", "TestZone");
        p->PutUtfString("un", "alice");
        s.Send({0, 1, p});
        // Sent right behind the login reply to give the test an event to wait for. Had the reply
        // raised a login event, it would stand second in the list checked below.
        s.Send(SfsTestServer::ExtensionReply("after", nullptr));
        return true;
    });
    Client c;
    ASSERT_TRUE(c.ConnectTo(server));
    c.sfs->Send(LoginRequest{"alice", "pw", "TestZone", nullptr});
    ASSERT_TRUE(c.WaitEvents(2));
    EXPECT_EQ(Types(c.events), (std::vector<std::string>{"connection", "extensionResponse"}));
    ASSERT_EQ(c.logs.size(), 1u);
    EXPECT_NE(c.logs[0].find("without a room list"), std::string::npos);
}

TEST(SfsConnection, RequestsBeyondTheServersLimitAreRefusedToTheCaller) {
    SfsTestServer::Options o;
    // ct is set high so that the small requests stay uncompressed and their plain size is what
    // meets the limit of 200.
    o.ms = 200;
    o.ct = 100000;
    SfsTestServer server(o);
    Client c;
    // Before the handshake reply the limits are ct 1024 and ms 10000.
    auto big = SFSObject::NewInstance();
    std::string noise;
    // Takes the top byte of a number sequence that wraps in 32 bits. Such noise hardly compresses,
    // so deflating cannot bring the 20000 bytes under the limit of 10000.
    for (uint32_t x = 1; noise.size() < 20000; x = x * 1103515245 + 12345) noise += static_cast<char>(x >> 24);
    big->PutText("t", noise);
    EXPECT_THROW(c.sfs->Send(ExtensionRequest{"big", big}), Error);
    ASSERT_TRUE(c.ConnectTo(server));
    auto p = SFSObject::NewInstance();
    // 300 characters exceed the server's 200 but would fit the earlier limit of 10000, so the
    // client must have taken over the value from the handshake reply.
    p->PutText("t", std::string(300, 'x'));
    EXPECT_THROW(c.sfs->Send(ExtensionRequest{"big", p}), Error);
    p->PutText("t", "small");
    c.sfs->Send(ExtensionRequest{"small", p});
    ASSERT_TRUE(c.WaitEvents(2));
    EXPECT_EQ(*c.Last().params->GetUtfString("cmd"), "small");
    // A refused request harms nothing but itself: the connection stays open for the next one.
    EXPECT_TRUE(c.sfs->IsConnected());
}

TEST(SfsConnection, CompressedRepliesAndRequestsOverTheThreshold) {
    SfsTestServer server;
    server.OnExtension([](SfsTestServer::Session& s, const std::string& cmd, std::shared_ptr<SFSObject> p) {
        // The last argument asks for a compressed reply.
        s.Send(SfsTestServer::ExtensionReply(cmd, p), true);
    });
    Client c;
    ASSERT_TRUE(c.ConnectTo(server));
    auto p = SFSObject::NewInstance();
    p->PutUtfString("s", std::string(3000, 'q'));
    c.sfs->Send(ExtensionRequest{"echo", p});
    ASSERT_TRUE(c.WaitEvents(2));
    EXPECT_TRUE(*c.Last().params->GetSFSObject("params") == *p);
    // This is 0x80, the header of a plain packet, with the compressed bit 0x20 added.
    EXPECT_EQ(server.ReceivedPackets().at(1).packet[0], 0xa0);
}

TEST(SfsConnection, ManualDisconnectAndPeerDropEachRaiseOneConnectionLost) {
    SfsTestServer server;
    Client c;
    ASSERT_TRUE(c.ConnectTo(server));
    c.sfs->Disconnect();
    // The events so far are the connection and its loss; connecting again makes the third and the
    // server's drop the fourth.
    ASSERT_TRUE(c.WaitEvents(2));
    EXPECT_EQ(*c.Last().params->GetUtfString("reason"), "manual");
    EXPECT_FALSE(c.sfs->IsConnected());
    // After a loss, a new attempt on the same object.
    ASSERT_TRUE(c.ConnectTo(server));
    server.DropAll();
    ASSERT_TRUE(c.WaitEvents(4));
    EXPECT_EQ(c.Last().type, "connectionLost");
    EXPECT_EQ(*c.Last().params->GetUtfString("reason"), "unknown");
    // Here the timeout is the expected result: a second connectionLost within 0.2 seconds would
    // end the wait early.
    EXPECT_FALSE(c.WaitEvents(5, 0.2));
}

TEST(SfsConnection, ConnectWhileConnectedIsIgnoredWithALogLine) {
    SfsTestServer server;
    Client c;
    ASSERT_TRUE(c.ConnectTo(server));
    c.sfs->Connect("127.0.0.1", server.Port());
    EXPECT_EQ(c.logs.size(), 1u);
    // The second call must not open another socket, and the first connection stays in use.
    EXPECT_EQ(server.Connections(), 1);
}

TEST(SfsConnection, RefusedStalledAndBadHandshakesEndInConnectionFalse) {
    struct Case {
        const char* what;
        // Called in place of the server's handshake reply, so each case decides how the handshake
        // goes wrong.
        std::function<bool(SfsTestServer::Session&, const SfsTestServer::Received&)> hook;
    };
    const Case cases[] = {
        {"stalled", [](auto&, const auto&) { return true; }},
        {"garbage", [](auto& s, const auto&) { s.SendRaw({0x80, 0x00, 0x02, 0xde, 0xad}); return true; }},
        {"closed", [](auto& s, const auto&) { s.Close(); return true; }},
        {"no token", [](auto& s, const auto&) { s.Send({0, 0, SFSObject::NewInstance()}); return true; }},
        {"not a handshake", [](auto& s, const auto&) { s.Send(SfsTestServer::ExtensionReply("x", nullptr)); return true; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SfsTestServer server;
        server.OnPacket(k.hook);
        Settings s;
        // The stalled server never answers, so that case lasts until this timeout.
        s.handshakeTimeout = 0.3;
        Client c(s);
        c.sfs->Connect("127.0.0.1", server.Port());
        ASSERT_TRUE(c.WaitEvents(1));
        EXPECT_EQ(Types(c.events), std::vector<std::string>{"connection"});
        EXPECT_FALSE(c.Last().params->GetBool("success"));
        // Each failure is reported once in the log and once as an event, however it came about.
        EXPECT_EQ(c.logs.size(), 1u);
        EXPECT_FALSE(c.sfs->IsConnected());
    }
    // Nothing listening.
    int port;
    {
        SfsTestServer gone;
        // Leaving the block destroys the server and frees its port, so the connection attempt
        // below finds no listener.
        port = gone.Port();
    }
    Client c;
    c.sfs->Connect("127.0.0.1", port);
    ASSERT_TRUE(c.WaitEvents(1));
    EXPECT_FALSE(c.Last().params->GetBool("success"));
}

TEST(SfsConnection, BadPacketsAfterTheHandshakeEndInOneSocketError) {
    std::vector<uint8_t> deep;
    // The loop makes kMaxDepth + 2 objects around the innermost one, which is beyond what the
    // decoder accepts.
    for (int i = 0; i <= kMaxDepth + 1; ++i) deep.insert(deep.end(), {0x12, 0x00, 0x01, 0x00, 0x01, 'n'});
    deep.insert(deep.end(), {0x12, 0x00, 0x00});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"garbage header", {0x13, 0x37, 0x00}},
        {"oversized length", {0x88, 0x7f, 0xff, 0xff, 0xff, 0x00}},
        {"body not a message", {0x80, 0x00, 0x03, 0x12, 0x00, 0x00}},
        {"truncated body", {0x80, 0x00, 0x04, 0x12, 0x00, 0x01, 0x00}},
        {"deep nesting", FramePacket(deep, false)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SfsTestServer server;
        // Sends the bad bytes in answer to a request, so they arrive when the connection is
        // already established.
        server.OnExtension([&](SfsTestServer::Session& s, const std::string&, std::shared_ptr<SFSObject>) {
            s.SendRaw(k.bytes);
        });
        Client c;
        ASSERT_TRUE(c.ConnectTo(server));
        c.sfs->Send(ExtensionRequest{"x", nullptr});
        ASSERT_TRUE(c.WaitEvents(2));
        // The error is the final event of the connection: no connectionLost comes after it.
        EXPECT_EQ(Types(c.events), (std::vector<std::string>{"connection", "socketError"}));
        EXPECT_EQ(c.logs.size(), 1u);
        EXPECT_FALSE(c.WaitEvents(3, 0.1));
        EXPECT_FALSE(c.sfs->IsConnected());
    }
}

TEST(SfsConnection, ReconnectionCarriesTheOldTokenAndResumesOrGivesUp) {
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        SfsTestServer::Options o;
        // With rs set, a drop is followed by a retry. In the drop test above, which leaves it
        // alone, connectionLost comes at once.
        o.rs = 2;
        o.acceptReconnect = accept;
        SfsTestServer server(o);
        Settings s;
        // Short, so that retries fit well into the test's waiting time.
        s.retryInterval = 0.05;
        Client c(s);
        ASSERT_TRUE(c.ConnectTo(server));
        c.sfs->Send(LoginRequest{"alice", "pw", "TestZone", nullptr});
        ASSERT_TRUE(c.WaitEvents(2));
        server.DropAll();
        ASSERT_TRUE(c.WaitEvents(4));
        const auto packets = server.ReceivedPackets();
        // The newest packet is the handshake of the retry. It carries the token of the lost
        // session under "rt", by which the server can recognise it.
        EXPECT_EQ(*packets.back().message.params->GetUtfString("rt"), "abc123");
        if (accept) {
            EXPECT_EQ(Types(c.events), (std::vector<std::string>{"connection", "login", "connectionRetry", "connectionResume"}));
            EXPECT_TRUE(c.sfs->IsConnected());
            // After resuming, the session accepts requests without another login.
            c.sfs->Send(ExtensionRequest{"after", nullptr});
            ASSERT_TRUE(c.WaitEvents(5));
            EXPECT_EQ(c.Last().type, "extensionResponse");
        } else {
            EXPECT_EQ(Types(c.events), (std::vector<std::string>{"connection", "login", "connectionRetry", "connectionLost"}));
            EXPECT_FALSE(c.sfs->IsConnected());
        }
    }
}

TEST(SfsConnection, ReconnectionGivesUpWhenTheServerStaysAway) {
    SfsTestServer::Options o;
    o.rs = 1;
    // Held by pointer so that the test can destroy the server while the client lives on.
    auto server = std::make_unique<SfsTestServer>(o);
    Settings s;
    s.retryInterval = 0.05;
    Client c(s);
    ASSERT_TRUE(c.ConnectTo(*server));
    c.sfs->Send(LoginRequest{"alice", "pw", "TestZone", nullptr});
    ASSERT_TRUE(c.WaitEvents(2));
    // Closes the connection and the port together, so the retries find nobody until the client
    // gives up.
    server.reset();
    ASSERT_TRUE(c.WaitEvents(4, 5));
    EXPECT_EQ(c.events[2].type, "connectionRetry");
    EXPECT_EQ(c.events[3].type, "connectionLost");
}

TEST(SfsConnection, DestroyingAConnectionWaitingOnAStalledServerReturnsPromptly) {
    SfsTestServer::Options o;
    o.stallHandshake = true;
    SfsTestServer server(o);
    const auto start = std::chrono::steady_clock::now();
    {
        Client c;
        c.sfs->Connect("127.0.0.1", server.Port());
        // Waits until the server has the connection, so that the client is destroyed while it
        // waits for the handshake and not before.
        ASSERT_TRUE(server.WaitForConnections(1));
    }
    // The client's handshake timeout is 2 seconds, so staying under 1 proves that the destructor
    // did not wait for it to run out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(SfsDispatch, AHandlersErrorLeavesTheLaterEventsQueuedAndClearingDropsThem) {
    SmartFox sfs;
    int seen = 0;
    // The sum tells the deliveries apart: 1 for "a", 10 for "b" without parameters and 100 for "b"
    // with them.
    sfs.AddEventListener("a", [&](const BaseEvent&) {
        ++seen;
        throw std::runtime_error("handler failed");
    });
    sfs.AddEventListener("b", [&](const BaseEvent& e) { seen += e.params ? 100 : 10; });
    sfs.QueueEvent({"a", nullptr});
    sfs.QueueEvent({"b", nullptr});
    // The handler's exception passes through to the caller, and "b" has not been delivered yet.
    EXPECT_THROW(sfs.ProcessEvents(), std::runtime_error);
    EXPECT_EQ(seen, 1);
    sfs.ProcessEvents();
    // 1 + 10: the second call goes on with "b" and does not deliver the failed "a" again.
    EXPECT_EQ(seen, 11);
    sfs.QueueEvent({"b", SFSObject::NewInstance()});
    sfs.ClearSocketDispatcher();
    sfs.QueueEvent({"b", SFSObject::NewInstance()});
    sfs.ProcessEvents();
    // Neither the event queued before the clearing nor the one queued after it arrives; either
    // would have added 100.
    EXPECT_EQ(seen, 11);
}

}  // namespace
