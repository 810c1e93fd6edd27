// The server channel over a connection double: envelopes (decoded back through LZ4 and AES),
// answers and their gzip payloads, login results, connection events, the client's lifecycle and
// its failures, all driven from scripts.
#include <lz4.h>

#include <filesystem>
#include <fstream>

#include "ChannelFixture.h"
#include "SfsTestServer.h"
#include "app/Timer.h"
#include "engine/Application.h"
#include "server/AESEncrypt.h"
#include "server/RPCData.h"
#include "server/RecordDataMgr.h"

using servertest::ChannelTest;
using servertest::FakeConnection;

namespace {

// Sets every callback before Connect, so no event can arrive unheard. Each callback appends one
// entry through note, and "finish" prints whichever of msg, w or lz4 comes first in the answer,
// which lets a test tell payloads apart by a single word. The client stays in the global c for the
// scripts that follow.
const char* kClient = R"(
    c = Orv.RPCClient.New()
    c.onConnectResult = Orv.RPCClient.OnConnectResult(function(ok) note('connect ' .. tostring(ok)) end)
    c.onDisconnect = Orv.RPCClient.OnDisconnect(function() note('disconnect') end)
    c.onResumeconnect = Orv.RPCClient.OnResumeconnect(function() note('resume') end)
    c.onRetryconnect = Orv.RPCClient.OnRetryconnect(function() note('retry') end)
    c.onOneRPCDataFinish = Orv.RPCClient.OnOneRPCDataFinish(function(d)
        local t = d:ToTable()
        note('finish ' .. tostring(d.Cmd) .. ' ' .. tostring(t.msg or t.w or t.lz4))
        last = d
    end)
    c.onLoginResult = Orv.RPCClient.OnLoginResult(function(ok, d)
        note('login ' .. tostring(ok) .. ' ' .. tostring(d.Cmd) .. ' ' .. d.ErrorCode .. ' ' .. tostring(d.ErrorMessage))
    end)
    c:Connect('127.0.0.1', 9933)
)";

std::shared_ptr<sfs::SFSObject> Obj(std::initializer_list<std::pair<const char*, std::string>> kv) {
    auto o = sfs::SFSObject::NewInstance();
    for (const auto& [k, v] : kv) o->PutUtfString(k, v);
    return o;
}

// For null params the key is left out altogether, which is how a test builds an answer that
// carries no data.
std::shared_ptr<sfs::SFSObject> Answer(const std::string& cmd, std::shared_ptr<sfs::SFSObject> params) {
    auto e = sfs::SFSObject::NewInstance();
    e->PutUtfString("cmd", cmd);
    if (params) e->PutSFSObject("params", params);
    return e;
}

}  // namespace

TEST_F(ChannelTest, CommandsWithoutFlagsOrKeyGoUnchangedAndFlaggedOnesInTheirEnvelope) {
    app->Run(kClient);
    // send returns the record together with the object it held before sending. Comparing the two
    // shows whether SendData replaced the object, and sentSeen shows which of them onSendData saw.
    app->Run(R"(
        c.onSendData = Orv.RPCClient.OnSendData(function(d) sentSeen = d.SendData end)
        function send(t)
            local d = Orv.RPCData.New()
            d.Cmd = 'hero.equip'
            d:FromTable(t)
            local before = d.SendData
            c:SendData(d)
            return d, before
        end
    )");
    // Neither flag, no key: the script's own object, untouched.
    app->Run("d, before = send({x = 1}) assert(d.SendData == before and sentSeen == before)");
    // Fatal on purpose: LastExtension reads the last element of sent.
    ASSERT_EQ(Fake().sent.size(), 1u);
    EXPECT_EQ(Fake().LastExtension().cmd, "hero.equip");
    EXPECT_EQ(Fake().LastExtension().params->GetKeys(), std::vector<std::string>{"x"});

    // "lz4" alone: LZ4 of the serialised object, no "aes" key; the object keeps its flag.
    app->Run("d, before = send({lz4 = true, x = 2}) assert(d.SendData ~= before and sentSeen == d.SendData)");
    auto env = Fake().LastExtension().params;
    EXPECT_EQ(env->GetKeys(), (std::vector<std::string>{"lz4", "compress"}));
    auto inner = testsupport::UnwrapEnvelope(*env, "");
    EXPECT_TRUE(inner->GetBool("lz4"));
    EXPECT_EQ(inner->GetInteger("x"), 2);

    // Both flags under a key: LZ4(AES(object)), keys in the order lz4, aes, compress.
    const std::string key = "0123456789abcdef";
    // The key is a static of the client, so it affects each send from here on until TearDown
    // clears it.
    Orv::RPCClient::aesKey = key;
    app->Run("d = send({lz4 = true, aes = true, x = 3})");
    env = Fake().LastExtension().params;
    EXPECT_EQ(env->GetKeys(), (std::vector<std::string>{"lz4", "aes", "compress"}));
    // Points into the array owned by env, so env must not be reassigned before the block is
    // decompressed.
    const auto* packed = env->GetByteArray("compress");
    // 4096 bytes is ample for this small object. LZ4_decompress_safe returns a negative number if
    // the output does not fit or the input is damaged, which the assertion below catches before
    // the resize.
    std::vector<uint8_t> block(4096);
    const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(packed->data()), reinterpret_cast<char*>(block.data()),
                                      static_cast<int>(packed->size()), static_cast<int>(block.size()));
    ASSERT_GT(n, 0);
    block.resize(static_cast<size_t>(n));
    // Undoing LZ4 first and AES second gives back the serialised object, so sending encrypts
    // before it compresses.
    EXPECT_EQ(AESEncrypt::Decrypt(std::span<const uint8_t>(block), key),
              testsupport::UnwrapEnvelope(*env, key)->ToBinary());
    EXPECT_EQ(testsupport::UnwrapEnvelope(*env, key)->GetInteger("x"), 3);

    // A key wraps every command, flagged or not; resending the record wraps the envelope again.
    app->Run("d = send({x = 4})");
    env = Fake().LastExtension().params;
    EXPECT_EQ(env->GetKeys(), (std::vector<std::string>{"aes", "compress"}));
    EXPECT_EQ(testsupport::UnwrapEnvelope(*env, key)->GetInteger("x"), 4);
    app->Run("c:SendData(d)");
    // The record already holds the envelope from the first send, so the second send packs that
    // envelope. Opening it once gives another envelope and opening that gives x = 4.
    auto twice = testsupport::UnwrapEnvelope(*Fake().LastExtension().params, key);
    EXPECT_EQ(testsupport::UnwrapEnvelope(*twice, key)->GetInteger("x"), 4);
}

TEST_F(ChannelTest, AKeyOfTheWrongLengthIsAScriptErrorAndNothingIsSentOrReplaced) {
    app->Run(kClient);
    // AES takes keys of 16, 24 or 32 bytes; "short" has five.
    for (const char* key : {"", "short"}) {
        SCOPED_TRACE(key);
        Orv::RPCClient::aesKey = key;
        // The aes flag makes the send need a key, and before keeps the object so that the check
        // after the error can prove the record was left alone.
        app->Run("d = Orv.RPCData.New() d:FromTable({aes = true, x = 1}) before = d.SendData");
        EXPECT_THROW(app->Run("c:SendData(d)"), std::exception);
        app->Run("assert(d.SendData == before)");
    }
    EXPECT_TRUE(Fake().sent.empty());
}

TEST_F(ChannelTest, SendingWithoutAConnectionOrWithoutAnObject) {
    app->Run(R"(
        c = Orv.RPCClient.New()
        c.onSendData = Orv.RPCClient.OnSendData(function(d) note('sent') end)
        d = Orv.RPCData.New() d:FromTable({x = 1})
        c:SendData(d)
        c:Login('alice', 'pw', 'TestZone', nil)
    )");
    // With no connection both SendData and Login just log and return, without calling onSendData.
    EXPECT_TRUE(log.Contains("The smartfox client is null"));
    EXPECT_EQ(Notes(), "");
    app->Run("c:Connect('127.0.0.1', 1)");
    EXPECT_THROW(app->Run("c:SendData(Orv.RPCData.New())"), std::exception);
    EXPECT_THROW(app->Run("c:SendData(nil)"), std::exception);
    // The same call was only logged before Connect. Now that a connection exists, the missing
    // record is reached and raises an error.
    EXPECT_THROW(app->Run("c:Login('alice', 'pw', 'TestZone', nil)"), std::exception);
    EXPECT_TRUE(Fake().sent.empty());
    EXPECT_EQ(Notes(), "");
    // Login carries the record's object as its custom data, with no envelope and no onSendData.
    Orv::RPCClient::aesKey = "0123456789abcdef";
    app->Run("c:Login('alice', 'pw', 'TestZone', d)");
    const auto& login = std::get<sfs::LoginRequest>(Fake().sent.back());
    EXPECT_EQ(login.userName, "alice");
    EXPECT_EQ(login.zoneName, "TestZone");
    // x can be read directly from the login's params although a key is set, so the object was not
    // wrapped.
    EXPECT_EQ(login.params->GetInteger("x"), 1);
    EXPECT_EQ(Notes(), "");
}

TEST_F(ChannelTest, ConnectTwiceMakesOneConnectionOneSetOfHandlersAndOneTimer) {
    app->Run(kClient);
    auto client = Orv::RPCClient::newRPCClient;
    // Kept to compare after the second Connect: the same pointer means that no second poll timer
    // was started.
    const auto timer = client->PollTimer();
    app->Run("c:Connect('127.0.0.1', 9934)");
    ASSERT_EQ(fakes.size(), 1u);
    EXPECT_EQ(Fake().connects.size(), 2u);
    EXPECT_EQ(client->PollTimer(), timer);
    EXPECT_TRUE(timer->IsRunning());
    // The lambda is called on the spot, just to build the params in place.
    Fake().Event("connection", [] {
        auto p = sfs::SFSObject::NewInstance();
        p->PutBool("success", true);
        return p;
    }());
    // The double does not derive this from the event, so the test sets it by hand for the
    // IsConnected check.
    Fake().connected = true;
    Poll();
    // Handlers registered twice would give "connect true,connect true" here.
    EXPECT_EQ(Notes(), "connect true");
    EXPECT_TRUE(app->Eval<bool>("c.IsConnected"));
}

TEST_F(ChannelTest, AFailedConnectionDropsItsObjectInsideThePollAndTheNextConnectStartsOver) {
    app->Run(kClient);
    // The callback destroys the client while the poll that called it is still running, so the poll
    // must cope with losing its connection and its timer halfway.
    app->Run("c.onConnectResult = Orv.RPCClient.OnConnectResult(function(ok) note('connect ' .. tostring(ok)) c:Destory() end)");
    auto client = Orv::RPCClient::newRPCClient;
    Fake().Event("connection", sfs::SFSObject::NewInstance());  // "success" missing reads as false
    Poll();
    EXPECT_EQ(Notes(), "connect false");
    EXPECT_EQ(client->Connection(), nullptr);
    EXPECT_EQ(client->PollTimer(), nullptr);
    EXPECT_EQ(fakes[0]->disconnects, 0);  // forgotten first: Destory had nothing left to disconnect
    app->Run("c:Connect('127.0.0.1', 9933)");
    EXPECT_EQ(fakes.size(), 2u);
    EXPECT_NE(client->PollTimer(), nullptr);
}

TEST_F(ChannelTest, ConnectionEventsReachTheirCallbacks) {
    app->Run(kClient);
    // Five events sent without params. The first three types share onDisconnect, so the expected
    // list begins with three equal entries and then follows the queue order.
    for (const char* type : {"connectionLost", "configLoadFailure", "socketError", "connectionRetry", "connectionResume"})
        Fake().Event(type, nullptr);
    // Has no callback in the client and must leave no entry.
    Fake().Event("publicMessage");
    Poll();
    EXPECT_EQ(Notes(), "disconnect,disconnect,disconnect,retry,resume");
}

TEST_F(ChannelTest, LoginAnswersAndErrors) {
    app->Run(kClient);
    auto ok = sfs::SFSObject::NewInstance();
    ok->PutSFSObject("data", Obj({{"w", "welcome"}}));
    Fake().Event("login", ok);
    auto err = sfs::SFSObject::NewInstance();
    err->PutShort("errorCode", 2);
    err->PutUtfString("errorMessage", "User name bad is not recognized");
    Fake().Event("loginError", err);
    Fake().Event("login", nullptr);
    Fake().Event("loginError", nullptr);
    Poll();
    // One login answer calls two callbacks: first onOneRPCDataFinish with the nested "data"
    // object, then onLoginResult with error code 0 and no message. The error answer calls
    // onLoginResult only, and the two events without params call neither.
    EXPECT_EQ(Notes(), "finish login welcome,login true login 0 nil,login false loginError 2 User name bad is not recognized");
    EXPECT_TRUE(log.Contains("RPCClient login data is null"));

    // Without onLoginResult a login answer produces no callback at all.
    app->Run("c.onLoginResult = nil");
    Fake().Event("login", ok);
    Fake().Event("loginError", err);
    Poll();
    EXPECT_EQ(Notes(), "");
}

TEST_F(ChannelTest, AnswersArriveAsRecordsAndGzipFlaggedOnesAreUnpacked) {
    app->Run(kClient);
    // Plain.
    Fake().Event("extensionResponse", Answer("hello", Obj({{"msg", "hi alice"}})));
    // Flagged "lz4" with a gzip payload: the object inside.
    auto inner = Obj({{"msg", "unpacked"}});
    Fake().Event("extensionResponse", Answer("packed", testsupport::GzipFlagged(*inner)));
    // Flagged without a payload: the flagged object itself.
    auto bare = sfs::SFSObject::NewInstance();
    // With no "compress" entry there is nothing to unpack, so the script sees the flag itself and
    // prints "true".
    bare->PutBool("lz4", true);
    Fake().Event("extensionResponse", Answer("bare", bare));
    // Flagged "aes": never decrypted.
    auto secret = sfs::SFSObject::NewInstance();
    secret->PutBool("aes", true);
    secret->PutByteArray("compress", {1, 2, 3});
    secret->PutUtfString("msg", "still sealed");
    Fake().Event("extensionResponse", Answer("sealed", secret));
    // Without params: RecvData is null and ToTable gives an empty table.
    Fake().Event("extensionResponse", Answer("empty", nullptr));
    Fake().Event("extensionResponse", nullptr);
    // One poll drains all six events in queue order; the one without params adds a log line and no
    // entry.
    Poll();
    EXPECT_EQ(Notes(), "finish hello hi alice,finish packed unpacked,finish bare true,finish sealed still sealed,finish empty nil");
    EXPECT_TRUE(log.Contains("RPCClient extensionResponse data is null"));
    EXPECT_TRUE(log.Contains("RPCData recvData is null, cmd=empty"));
    // Nobody listening: dropped.
    app->Run("c.onOneRPCDataFinish = nil");
    Fake().Event("extensionResponse", Answer("hello", Obj({{"msg", "x"}})));
    Poll();
    EXPECT_EQ(Notes(), "");
}

TEST_F(ChannelTest, ABadPayloadEndsThePollAndTheLaterEventsWaitForTheNext) {
    app->Run(kClient);
    auto bad = sfs::SFSObject::NewInstance();
    bad->PutBool("lz4", true);
    bad->PutByteArray("compress", {0x1f, 0x8b, 0x00, 0x01});
    Fake().Event("extensionResponse", Answer("bad", bad));
    Fake().Event("extensionResponse", Answer("hello", Obj({{"msg", "next"}})));
    // Over the incoming limit: refused like bad gzip.
    Orv::RPCClient::ConnectionSettings().incomingLimit = 1000;
    Fake().Event("extensionResponse", Answer("bomb", testsupport::GzipFlagged(*Obj({{"msg", std::string(5000, 'z')}}))));
    Fake().Event("extensionResponse", Answer("hello", Obj({{"msg", "last"}})));
    const int errorsBefore = log.Count(engine::LogType::Exception) + log.Count(engine::LogType::Error);
    // The first poll stops at the bad payload and delivers nothing. The second delivers "next" and
    // stops at the oversized answer, and the third delivers "last", so each bad answer costs one
    // poll and one logged error.
    Poll();
    EXPECT_EQ(Notes(), "");
    Poll();
    EXPECT_EQ(Notes(), "finish hello next");
    Poll();
    EXPECT_EQ(Notes(), "finish hello last");
    EXPECT_EQ(log.Count(engine::LogType::Exception) + log.Count(engine::LogType::Error) - errorsBefore, 2);
    EXPECT_TRUE(Orv::RPCClient::newRPCClient->PollTimer()->IsRunning());
    // The settings are static and TearDown does not touch them, so the default limit is put back
    // here for the tests that follow.
    Orv::RPCClient::ConnectionSettings().incomingLimit = sfs::Settings().incomingLimit;
}

TEST_F(ChannelTest, DestoryStripsAndDisconnectsTheConnectionAndStopsThePoll) {
    app->Run(kClient);
    auto client = Orv::RPCClient::newRPCClient;
    // A second owner keeps the double alive after the client has let go of it, so its counters can
    // still be read.
    auto fake = fakes.back();
    auto timer = client->PollTimer();
    // Queued but not yet polled when Destory runs, so it shows that pending events are not
    // delivered afterwards.
    fake->Event("connectionLost");
    app->Run("c:Destory()");
    EXPECT_EQ(fake->disconnects, 1);
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_EQ(client->Connection(), nullptr);
    EXPECT_FALSE(app->Eval<bool>("c.IsConnected"));
    fake->ProcessEvents();  // the dispatcher was cleared and the handlers removed
    Poll();
    EXPECT_EQ(Notes(), "");
    // The callbacks stay: a new Connect starts over.
    app->Run("c:Connect('127.0.0.1', 9933)");
    // Fake is the second connection now, made by the new Connect.
    Fake().Event("connectionLost");
    Poll();
    EXPECT_EQ(Notes(), "disconnect");
}

TEST_F(ChannelTest, StaticFieldsAndStoredSettingsReadBackAsSet) {
    // Creating a client makes it the current newRPCClient, hence b at first. The msgId
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it reads back intact only if it
    // stays a 64-bit integer all the way.
    app->Run(R"(
        a = Orv.RPCClient.New()
        b = Orv.RPCClient.New()
        assert(Orv.RPCClient.newRPCClient == b)
        Orv.RPCClient.newRPCClient = a
        assert(Orv.RPCClient.newRPCClient == a)
        assert(Orv.RPCClient.msgId == int64.new(0))
        Orv.RPCClient.msgId = int64.new('9007199254740993')
        assert(tostring(Orv.RPCClient.msgId) == '9007199254740993')
        assert(Orv.RPCClient.aesKey == '')
        assert(a.Name == '' and a.SendTimeout == 10 and a.RecvTimeout == 30 and a.HeartTime == 15 and a.HeartCmd == 0)
        a.Name = 'game' a.SendTimeout = 5 a.HeartCmd = 65535
        assert(a.Name == 'game' and a.SendTimeout == 5 and a.HeartCmd == 65535)
        a.OnLoginResultCallback = Orv.RPCClient.OnLoginResult(function() end)
        assert(a.onLoginResult ~= nil)
        assert(not a.IsConnected)
    )");
    // 65535 is the largest 16-bit value and was accepted above; one more raises an error and does
    // not wrap to 0.
    EXPECT_THROW(app->Run("a.HeartCmd = 65536"), std::exception);
}

TEST_F(ChannelTest, DumpRecvDataWritesLinesOfAtMost15360CharactersNeverSplittingOne) {
    auto data = std::make_shared<Orv::RPCData>();
    EXPECT_EQ(data->DumpRecvData(), "");
    // 21 characters in all. For a total of 15360 the string gets 15339 two-byte characters, so the
    // dump has exactly 15360 characters but 30699 bytes, and a limit counted in bytes would split
    // it.
    const std::string frame = "{\n\t(UTF_STRING) s: \n}";  // the dump's own characters
    for (size_t total : {size_t{15360}, size_t{15361}}) {
        SCOPED_TRACE(total);
        // Two-byte characters, so a split by bytes would show.
        std::string s;
        for (size_t i = 0; i < total - frame.size(); ++i) s += "\xc3\xa9";
        data->m_recvData = Obj({{"s", s}});
        // A new capture for each round, so the messages counted are those of this dump alone.
        testsupport::LogCapture lines;
        EXPECT_EQ(data->DumpRecvData(), "");
        const auto logged = lines.Messages();
        // At 15361 the closing brace is the one character over the limit and becomes the second
        // line. The text goes to the log, while the return value stays empty.
        ASSERT_EQ(logged.size(), total == 15360 ? 1u : 2u);
        if (total == 15361) {
            EXPECT_EQ(logged[1], "}");
        }
        EXPECT_EQ(logged[0].rfind("{\n\t(UTF_STRING) s: ", 0), 0u);
    }
}

TEST_F(ChannelTest, TheRecorderWritesOneLinePerObjectBesideTheDataFolder) {
    testsupport::TempDir dir;
    // The data path names a file, and the recorder puts its folder beside that file, inside pkg.
    engine::Application::SetDataPath((dir / "pkg" / "game.apk").string());
    Orv::RPCData d;
    d.m_cmd = "hello";
    d.m_sendData = Obj({{"s", "\xc3\xa9"}});
    Orv::RecordDataMgr::RecordSendData(d);  // closed: nothing
    EXPECT_FALSE(Orv::RecordDataMgr::IsOpen());
    Orv::RecordDataMgr::Init();
    ASSERT_TRUE(Orv::RecordDataMgr::IsOpen());
    const std::filesystem::path file = Orv::RecordDataMgr::FilePath();
    EXPECT_EQ(file.parent_path(), dir / "pkg" / "RecordDatas");
    EXPECT_EQ(file.filename().string().rfind("RecordData_", 0), 0u);
    Orv::RecordDataMgr::RecordSendData(d);
    // The record has no received object, which is written as the word null and not skipped.
    Orv::RecordDataMgr::RecordRecvData(d);
    // The recorder still has the file open, so the lines can be read here only because each was
    // flushed when it was written.
    std::ifstream in(file);
    std::string line1, line2;
    std::getline(in, line1);
    std::getline(in, line2);
    EXPECT_EQ(line1.rfind("[CMD:hello][TimeStamp:", 0), 0u);
    // The two UTF-8 bytes are the single character U+00E9, which the recorder writes as an escape.
    EXPECT_NE(line1.find("]-[Json:{\"s\":\"\\u00E9\"}]"), std::string::npos);
    EXPECT_NE(line2.find("]-[Json:null]"), std::string::npos);
    // Destory closes it.
    app->Run("x = Orv.RPCClient.New() x:Destory()");
    EXPECT_FALSE(Orv::RecordDataMgr::IsOpen());
}
