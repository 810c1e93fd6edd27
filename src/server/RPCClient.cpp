/*
 * Runs the game server channel over a SmartFox connection and turns its events into callback
 * calls, with answers carried in RPCData records. Connect creates the connection, hooks up the
 * handlers and starts a timer that polls for events; Login and SendData do nothing useful before
 * it. Destory takes all of this down, after which Connect can build it again. The newest client,
 * the message id and the AES key are static, so all clients share them.
 */
#include "server/RPCClient.h"

#include <lz4.h>

#include <span>
#include <stdexcept>

#include "app/Timer.h"
#include "engine/Debug.h"
#include "server/AESEncrypt.h"
#include "server/RecordDataMgr.h"
#include "sfs/SmartFox.h"
#include "update/GzipUtils.h"

namespace Orv {

namespace {
// The interval given to the poll timer; a longer one delays every event by as much.
constexpr float kPollSeconds = 0.3f;
}

std::shared_ptr<RPCClient> RPCClient::newRPCClient;
int64_t RPCClient::msgId = 0;
std::string RPCClient::aesKey;

// The static reference keeps the client alive until another New or a script replaces it, even if
// the caller drops its own.
std::shared_ptr<RPCClient> RPCClient::New() {
    auto client = std::make_shared<RPCClient>();
    newRPCClient = client;
    return client;
}

// Does not call Destory. If the poll timer fires after the client is gone, its callback stops it.
RPCClient::~RPCClient() = default;

// Hands out the one shared instance for callers to change. OnExtensionResponse reads incomingLimit
// from it at each compressed answer, so a new limit applies there at once.
sfs::Settings& RPCClient::ConnectionSettings() {
    static sfs::Settings settings = [] {
        sfs::Settings s;
        s.log = [](const std::string& line) { engine::Debug::LogWarning(line); };
        return s;
    }();
    return settings;
}

std::function<std::shared_ptr<sfs::SmartFox>()>& RPCClient::ConnectionFactory() {
    static std::function<std::shared_ptr<sfs::SmartFox>()> factory;
    return factory;
}

void RPCClient::Connect(const std::string& host, int32_t port) {
    // Listeners are added only with a new connection object; adding them on each Connect would run
    // every handler several times per event.
    if (!m_sfs) {
        auto& factory = ConnectionFactory();
        m_sfs = factory ? factory() : std::make_shared<sfs::SmartFox>(ConnectionSettings());
        // The client owns the connection, which holds the listeners, so a shared pointer in them
        // would form a cycle and nothing would be freed.
        const std::weak_ptr<RPCClient> weak = weak_from_this();
        // This helper captures by reference as it is used only in this block. The listener it adds
        // lives longer and so copies `weak` and `handler`.
        const auto on = [&](const char* type, void (RPCClient::*handler)(const sfs::BaseEvent&)) {
            m_sfs->AddEventListener(type, [weak, handler](const sfs::BaseEvent& e) {
                if (auto self = weak.lock()) (self.get()->*handler)(e);
            });
        };
        on(sfs::SFSEvent::CONNECTION, &RPCClient::OnConnect);
        on(sfs::SFSEvent::CONNECTION_LOST, &RPCClient::OnConnectionLost);
        on(sfs::SFSEvent::CONNECTION_RESUME, &RPCClient::OnConnectionResume);
        on(sfs::SFSEvent::CONNECTION_RETRY, &RPCClient::OnConnectionRetry);
        // A failed configuration load and a socket error reach scripts as onDisconnect, just like
        // a lost connection.
        on(sfs::SFSEvent::CONFIG_LOAD_FAILURE, &RPCClient::OnConnectionLost);
        on(sfs::SFSEvent::SOCKET_ERROR, &RPCClient::OnConnectionLost);
        on(sfs::SFSEvent::LOGIN, &RPCClient::OnLogin);
        on(sfs::SFSEvent::LOGIN_ERROR, &RPCClient::OnLoginError);
        on(sfs::SFSEvent::PUBLIC_MESSAGE, &RPCClient::OnPublicMessage);
        on(sfs::SFSEvent::EXTENSION_RESPONSE, &RPCClient::OnExtensionResponse);
    }
    m_sfs->Connect(host, port);
    // A failed attempt drops the connection but not the timer, so a later Connect keeps using the
    // running one.
    if (!m_timer) {
        const std::weak_ptr<RPCClient> weak = weak_from_this();
        m_timer = std::make_shared<Timer>(
            [weak](const std::shared_ptr<Timer>& timer) {
                if (auto self = weak.lock()) self->ProcessEvents();
                else timer->Stop();
            },
            kPollSeconds, -1, true);
        m_timer->Start();
    }
}

void RPCClient::ProcessEvents() {
    // A handler may forget the connection object (a failed connection) or Destory the client:
    // both stay alive until the poll returns.
    const auto self = shared_from_this();
    const auto connection = m_sfs;
    const auto timer = m_timer;
    if (connection) connection->ProcessEvents();
}

void RPCClient::Login(const std::string& name, const std::string& password, const std::string& zone,
                      const std::shared_ptr<RPCData>& customData) {
    if (!m_sfs) return;
    if (!customData) throw std::invalid_argument("RPCClient.Login: customData is nil");
    // Unlike SendData, this does not require a SendData object in the record; a null one is passed
    // on.
    m_sfs->Send(sfs::LoginRequest{name, password, zone, customData->m_sendData});
}

void RPCClient::SendData(const std::shared_ptr<RPCData>& rpcData) {
    if (!m_sfs) {
        engine::Debug::LogWarning("The smartfox client is null");
        return;
    }
    if (!rpcData) throw std::invalid_argument("RPCClient.SendData: rpcData is nil");
    if (!rpcData->m_sendData) throw std::invalid_argument("RPCClient.SendData: the record has no SendData object");
    const sfs::SFSObject& object = *rpcData->m_sendData;
    const bool lz4 = object.GetBool("lz4");
    // A non-empty aesKey encrypts every request, whatever the object says. The flag with an empty
    // key makes AESEncrypt throw.
    const bool aes = object.GetBool("aes") || !aesKey.empty();
    if (lz4 || aes) {
        std::vector<uint8_t> bytes = object.ToBinary();
        // Encryption comes before compression, so a reader has to decompress first and decrypt
        // second.
        if (aes) bytes = AESEncrypt::Encrypt(std::span<const uint8_t>(bytes), aesKey);
        if (lz4) {
            // The bound is LZ4's worst case, so output never runs out of room. It is 0 for input
            // too large for LZ4, which then ends in the throw below.
            std::vector<uint8_t> block(static_cast<size_t>(LZ4_compressBound(static_cast<int>(bytes.size()))));
            const int n = LZ4_compress_default(reinterpret_cast<const char*>(bytes.data()), reinterpret_cast<char*>(block.data()),
                                               static_cast<int>(bytes.size()), static_cast<int>(block.size()));
            if (n <= 0) throw std::runtime_error("RPCClient.SendData: LZ4 compression failed");
            block.resize(static_cast<size_t>(n));
            bytes.swap(block);
        }
        auto envelope = sfs::SFSObject::NewInstance();
        if (lz4) envelope->PutBool("lz4", true);
        if (aes) envelope->PutBool("aes", true);
        envelope->PutByteArray("compress", std::move(bytes));
        // The caller's record now holds the envelope, which is also what onSendData sees. `object`
        // refers to the previous value and must not be used from here on.
        rpcData->m_sendData = envelope;
    }
    const sfs::ExtensionRequest request{rpcData->m_cmd.value_or(""), rpcData->m_sendData};
    const auto connection = m_sfs;  // onSendData may Destory the client
    // The local copy keeps the callback alive if a script replaces or clears the field while it
    // runs; the handlers below do the same.
    if (const auto notice = onSendData) notice->Invoke(rpcData);
    connection->Send(request);
}

// Listeners go first, so that Disconnect cannot call back into this client and scripts get no
// onDisconnect for their own call. A second call finds no connection or timer and only closes
// RecordDataMgr again.
void RPCClient::Destory() {
    if (m_sfs) {
        m_sfs->RemoveAllEventListeners();
        m_sfs->ClearSocketDispatcher();
        m_sfs->Disconnect();
    }
    m_sfs.reset();
    if (m_timer) m_timer->Stop();
    m_timer.reset();
    RecordDataMgr::Close();
}

bool RPCClient::IsConnected() const { return m_sfs && m_sfs->IsConnected(); }

void RPCClient::OnConnect(const sfs::BaseEvent& e) {
    const bool success = e.params && e.params->GetBool("success");
    // A failed attempt's object is only forgotten: the next Connect makes a new one.
    if (!success) m_sfs.reset();
    // Runs after the reset, so a script may call Connect from inside this callback and get a new
    // connection object. Missing parameters count as failure.
    if (const auto notice = onConnectResult) notice->Invoke(success);
}

void RPCClient::OnConnectionLost(const sfs::BaseEvent&) {
    if (const auto notice = onDisconnect) notice->Invoke();
}

void RPCClient::OnConnectionResume(const sfs::BaseEvent&) {
    if (const auto notice = onResumeconnect) notice->Invoke();
}

void RPCClient::OnConnectionRetry(const sfs::BaseEvent&) {
    if (const auto notice = onRetryconnect) notice->Invoke();
}

void RPCClient::OnLogin(const sfs::BaseEvent& e) {
    const auto result = onLoginResult;
    // Without a login callback the answer is dropped whole: onOneRPCDataFinish is not called
    // either.
    if (!result) return;
    if (!e.params) {
        engine::Debug::LogWarning("RPCClient login data is null");
        return;
    }
    auto data = std::make_shared<RPCData>();
    data->m_cmd = "login";
    data->m_recvData = e.params->GetSFSObject("data");
    // The general callback sees the record before the login callback, and both get the same
    // object.
    if (const auto finish = onOneRPCDataFinish) finish->Invoke(data);
    result->Invoke(true, data);
}

void RPCClient::OnLoginError(const sfs::BaseEvent& e) {
    const auto result = onLoginResult;
    if (!result || !e.params) return;
    auto data = std::make_shared<RPCData>();
    // A failed login carries the event type as its command, not "login", and goes to the login
    // callback alone.
    data->m_cmd = e.type;
    data->m_errorCode = static_cast<int32_t>(e.params->GetInteger("errorCode"));
    data->m_errorMessage = e.params->GetUtfString("errorMessage");
    result->Invoke(false, data);
}

void RPCClient::OnPublicMessage(const sfs::BaseEvent&) {}

void RPCClient::OnExtensionResponse(const sfs::BaseEvent& e) {
    const auto finish = onOneRPCDataFinish;
    if (!finish) return;
    if (!e.params) {
        engine::Debug::LogWarning("RPCClient extensionResponse data is null");
        return;
    }
    auto data = std::make_shared<RPCData>();
    data->m_recvData = e.params->GetSFSObject("params");
    data->m_cmd = e.params->GetUtfString("cmd");
    // If "compress" is absent or unpacks to nothing, the script gets the object as it arrived.
    // `packed` points into the object that the assignment below replaces, so it must not be used
    // after that.
    if (data->m_recvData && data->m_recvData->GetBool("lz4")) {
        if (const std::vector<uint8_t>* packed = data->m_recvData->GetByteArray("compress")) {
            // Bounded like the packets themselves: a small answer must not inflate without end.
            const std::vector<uint8_t> bytes =
                GzipUtils::Decompress(std::span<const uint8_t>(*packed), ConnectionSettings().incomingLimit);
            if (!bytes.empty()) data->m_recvData = sfs::SFSObject::NewFromBinaryData(bytes);
        }
    }
    finish->Invoke(data);
}

}  // namespace Orv
