#pragma once
// One connection to a game server over TCP: handshake, zone login, extension requests and
// automatic reconnection. A network thread per connection does all socket work and queues
// events under a lock; handlers run only inside ProcessEvents, on the caller's thread, and the
// caller never waits on the network. The destructor closes the socket and joins the thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "sfs/Data.h"
#include "sfs/Packet.h"

namespace sfs {

// Event names.
namespace SFSEvent {
inline constexpr const char* CONNECTION = "connection";                  // success (BOOL)
inline constexpr const char* CONNECTION_LOST = "connectionLost";         // reason (UTF_STRING)
inline constexpr const char* CONNECTION_RETRY = "connectionRetry";
inline constexpr const char* CONNECTION_RESUME = "connectionResume";
inline constexpr const char* CONFIG_LOAD_FAILURE = "configLoadFailure";  // never raised: no config file
inline constexpr const char* SOCKET_ERROR = "socketError";               // errorMessage (UTF_STRING)
inline constexpr const char* LOGIN = "login";                            // zone, user, data (SFS_OBJECT)
inline constexpr const char* LOGIN_ERROR = "loginError";                 // errorCode, errorMessage
inline constexpr const char* LOGOUT = "logout";                          // zone
inline constexpr const char* PUBLIC_MESSAGE = "publicMessage";
inline constexpr const char* EXTENSION_RESPONSE = "extensionResponse";   // cmd, params (SFS_OBJECT)
}  // namespace SFSEvent

// One event; null params: the event carries none.
struct BaseEvent {
    std::string type;
    std::shared_ptr<SFSObject> params;
};
using EventHandler = std::function<void(const BaseEvent&)>;

struct Settings {
    std::string apiVersion = "1.8.6";  // "api" of the handshake
    std::string clientType = "C++";    // "cl" of the handshake
    double connectTimeout = 10;        // seconds for the TCP connect
    double handshakeTimeout = 10;      // seconds for the handshake reply
    double retryInterval = 1;          // seconds between reconnection attempts
    size_t incomingLimit = 16u << 20;  // bytes: largest packet, and inflated body, accepted
    // Where the connection's log lines go (on the thread that calls ProcessEvents or Send);
    // null: standard error.
    std::function<void(const std::string&)> log;
};

struct LoginRequest {
    std::string userName;
    std::string password;
    std::string zoneName;
    std::shared_ptr<SFSObject> params;  // custom data; null: none sent
};
struct ExtensionRequest {
    std::string cmd;
    std::shared_ptr<SFSObject> params;
    int32_t roomId = -1;  // -1: zone level
};
using Request = std::variant<LoginRequest, ExtensionRequest>;

// Before the handshake reply sets them.
inline constexpr size_t kDefaultCompressionThreshold = 1024;
inline constexpr size_t kDefaultMaxMessageSize = 10000;

// Lower-case hex MD5 of the text.
std::string Md5Hex(const std::string& text);
// The login error's text for its code and parameters.
std::string LoginErrorMessage(int code, const std::vector<std::string>& params);

class SmartFox {
public:
    explicit SmartFox(Settings settings = {});
    virtual ~SmartFox();
    SmartFox(const SmartFox&) = delete;
    SmartFox& operator=(const SmartFox&) = delete;

    void AddEventListener(const std::string& type, EventHandler handler);
    void RemoveAllEventListeners();

    // Starts a connection attempt; ignored with a log line while connecting or connected.
    virtual void Connect(const std::string& host, int port);
    virtual bool IsConnected() const { return m_connected.load(); }
    // Encodes the request on the caller's thread (Error when it exceeds the server's limit) and
    // hands it to the network thread; dropped with a log line when not connected.
    virtual void Send(const Request& request);
    // Closes the connection; the loss is reported as "connectionLost" with reason "manual".
    virtual void Disconnect();

    // Runs the handlers of the events queued so far. A handler's exception ends the call; the
    // events after that one stay queued for the next call.
    void ProcessEvents();
    // Drops the queued events and stops queueing new ones until the next Connect.
    void ClearSocketDispatcher();

    // Queues an event from any thread.
    void QueueEvent(BaseEvent event);

    const Settings& GetSettings() const { return m_settings; }
    std::string SessionToken() const;

protected:
    void Log(const std::string& line) const;
    void QueueLog(std::string line);

private:
    struct Net;  // the network thread's socket work
    using Item = std::variant<BaseEvent, std::string>;  // an event, or a log line

    void Run(std::string host, int port);
    void StopThread();

    const Settings m_settings;
    std::map<std::string, std::vector<EventHandler>> m_handlers;  // caller's thread only

    mutable std::mutex m_lock;  // guards the members below it
    std::deque<Item> m_queue;
    bool m_dispatching = true;
    std::vector<uint8_t> m_outgoing;
    std::string m_token;
    size_t m_compressionThreshold = kDefaultCompressionThreshold;
    size_t m_maxMessageSize = kDefaultMaxMessageSize;

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_running{false};  // a network thread is at work
    std::atomic<bool> m_stop{false};
    int m_wakeFd = -1;
    std::thread m_thread;
};

}  // namespace sfs
