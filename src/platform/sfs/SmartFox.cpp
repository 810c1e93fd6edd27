/*
 * Runs a client session with the game server on its own network thread and hands the results to
 * the caller's thread. Connect starts Run, which connects, shakes hands, serves the socket and, if
 * the login reply allowed it, tries to resume after a loss. Send encodes on the caller's thread
 * and appends to m_outgoing; replies travel back through m_queue and reach the listeners only when
 * ProcessEvents is called. m_lock guards both queues, the token and the negotiated limits, and an
 * eventfd wakes the network thread from poll. The listener table has no lock, so it belongs to the
 * thread that calls ProcessEvents.
 */
#include "sfs/SmartFox.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace sfs {

namespace {

using Clock = std::chrono::steady_clock;

// Controllers and actions of the messages we speak.
constexpr int kSystem = 0;
constexpr int kExtension = 1;
// Action numbers count within their controller: these four go with kSystem, and kCallExtension
// with kExtension.
constexpr int kHandshake = 0;
constexpr int kLogin = 1;
constexpr int kLogout = 2;
constexpr int kPingPong = 29;
constexpr int kCallExtension = 13;

// Call it right after the failing call, before another one overwrites errno.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A passed deadline gives 0, because poll takes a negative time-out as waiting forever.
int MillisUntil(Clock::time_point deadline) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The first read takes the whole eventfd counter and resets it; the next one fails with EAGAIN and
// ends the loop. This needs the descriptor to be non-blocking, or the second read would hang.
void DrainWake(int fd) {
    uint64_t v;
    while (read(fd, &v, sizeof v) > 0) {
    }
}

std::shared_ptr<SFSObject> Params(std::initializer_list<std::pair<const char*, SFSDataWrapper>> kv) {
    auto o = SFSObject::NewInstance();
    for (const auto& [k, v] : kv) o->Put(k, v);
    return o;
}

}  // namespace

// Gives lower-case hex, two digits per byte, so the 16-byte digest becomes 32 characters; a byte
// of 10 is written "0a".
std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr) != 1) throw Error("sfs: MD5 failed");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The name text needs code 2 with exactly one parameter. Anything else gets the general form: code
// 5 with "a" and "b" gives "Login error 5: a, b".
std::string LoginErrorMessage(int code, const std::vector<std::string>& params) {
    if (code == 2 && params.size() == 1) return "User name " + params[0] + " is not recognized";
    std::string text = "Login error " + std::to_string(code);
    for (size_t i = 0; i < params.size(); ++i) text += (i == 0 ? ": " : ", ") + params[i];
    return text;
}

// The socket side of one attempt or session; lives on the network thread.
struct SmartFox::Net {
    // While resuming, Failed leads to another try until the deadline, whereas Refused and Stopped
    // end the tries at once.
    enum class Outcome { Ok, Failed, Refused, Stopped };
    // Run decides by this value what follows: Closed and IoError may lead to a reconnection,
    // Manual and Protocol end the session.
    enum class Loss { Manual, Closed, IoError, Protocol };

    SmartFox& owner;
    int fd = -1;
    PacketReader reader;
    // Bytes being sent, used by the network thread alone, so no lock is needed; the first outPos
    // of them have already gone out.
    std::vector<uint8_t> out;
    size_t outPos = 0;
    std::string error;
    // Taken from the login reply and kept by Close, since it is needed after the connection is
    // gone. Zero means no reconnection.
    int reconnectSeconds = 0;

    Net(SmartFox& o) : owner(o), reader(o.m_settings.incomingLimit) {}
    ~Net() { Close(); }

    // May be called repeatedly. The new reader discards a half-received packet, which would
    // otherwise be joined to the first bytes of the next connection. The error text stays for the
    // caller to report.
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
        reader = PacketReader(owner.m_settings.incomingLimit);
        out.clear();
        outPos = 0;
    }

    // Waits for the socket (events); false on time-out or stop. With `onWake`, a wake-up also
    // returns (true, no events), so that newly queued requests go out.
    bool Wait(short events, Clock::time_point deadline, short* revents, bool onWake = false) {
        for (;;) {
            // The stop flag is tested on both sides of poll, so a stop set before the wait or
            // during it is noticed.
            if (owner.m_stop) return false;
            pollfd fds[2] = {{fd, events, 0}, {owner.m_wakeFd, POLLIN, 0}};
            const int rc = poll(fds, 2, MillisUntil(deadline));
            if (rc < 0 && errno == EINTR) continue;
            // A poll error other than an interruption counts as a time-out.
            if (rc <= 0) return false;
            if (fds[1].revents) DrainWake(owner.m_wakeFd);
            if (owner.m_stop) return false;
            // Without onWake, a wake-up that is not a stop goes round again with the same
            // deadline, so it cannot lengthen the wait.
            if (fds[0].revents || (onWake && fds[1].revents)) {
                *revents = fds[0].revents;
                return true;
            }
        }
    }

    // Tries the resolved addresses in turn until one connects or a stop is asked for. The reasons
    // of failed addresses are appended to one error text.
    Outcome OpenSocket(const std::string& host, int port) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* res = nullptr;
        const std::string service = std::to_string(port);
        if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &res); rc != 0) {
            error = "cannot resolve " + host + ": " + gai_strerror(rc);
            return Outcome::Failed;
        }
        // One deadline covers all the addresses together, and it starts only once the name is
        // resolved.
        const auto deadline = After(owner.m_settings.connectTimeout);
        error = "cannot connect to " + host + ":" + service;
        Outcome outcome = Outcome::Failed;
        for (addrinfo* ai = res; ai && outcome == Outcome::Failed; ai = ai->ai_next) {
            // Non-blocking, so that connect returns at once and Wait can apply the deadline and
            // react to a stop.
            fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
            if (fd < 0) continue;
            if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
                outcome = Outcome::Ok;
                break;
            }
            short rev = 0;
            if (errno == EINPROGRESS && Wait(POLLOUT, deadline, &rev)) {
                int err = 0;
                socklen_t len = sizeof err;
                // A socket also becomes writable when its connection attempt fails; SO_ERROR tells
                // which of the two happened.
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                if (err == 0) outcome = Outcome::Ok;
                else error += std::string(": ") + std::strerror(err);
            } else if (owner.m_stop) {
                outcome = Outcome::Stopped;
            } else if (errno == EINPROGRESS) {
                error += ": timed out";
            } else {
                error += std::string(": ") + std::strerror(errno);
            }
            // The failed socket is closed before the next address overwrites fd, which would leak
            // it.
            if (outcome != Outcome::Ok) Close();
        }
        freeaddrinfo(res);
        if (outcome == Outcome::Ok) {
            const int one = 1;
            // Small requests go out at once instead of being held back to be merged with later
            // ones.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        return outcome;
    }

    // Writes what is queued; false on an I/O error.
    bool Flush() {
        while (outPos < out.size()) {
            // With MSG_NOSIGNAL a connection closed by the peer gives an error here rather than a
            // SIGPIPE that could end the process.
            const ssize_t n = send(fd, out.data() + outPos, out.size() - outPos, MSG_NOSIGNAL);
            if (n > 0) {
                outPos += static_cast<size_t>(n);
                continue;
            }
            // A full socket buffer is no failure: the rest stays queued from outPos on, and a
            // non-empty out makes the callers wait for POLLOUT.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (n < 0 && errno == EINTR) continue;
            error = ErrnoText("send failed");
            return false;
        }
        out.clear();
        outPos = 0;
        return true;
    }

    // Reads what is there into the packet reader: 1 data, 0 peer closed, -1 error.
    int Receive() {
        uint8_t buf[65536];
        for (;;) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                reader.Feed(buf, static_cast<size_t>(n));
                // A read that does not fill the buffer has most likely emptied the socket, so
                // another recv is spared; poll reports whatever comes later.
                if (static_cast<size_t>(n) < sizeof buf) return 1;
                continue;
            }
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 1;
            error = ErrnoText("receive failed");
            return -1;
        }
    }

    static Message Decode(const std::vector<uint8_t>& body) { return MessageFromBody(*SFSObject::NewFromBinaryData(body)); }

    // Connect, send the handshake (with the old session's token when resuming) and read its reply.
    Outcome Attempt(const std::string& host, int port, const std::string& resumeToken) {
        Close();
        if (Outcome o = OpenSocket(host, port); o != Outcome::Ok) return o;
        auto p = SFSObject::NewInstance();
        p->PutUtfString("api", owner.m_settings.apiVersion);
        p->PutUtfString("cl", owner.m_settings.clientType);
        // Our reading of the reconnection handshake: the same request carrying the old token.
        if (!resumeToken.empty()) p->PutUtfString("rt", resumeToken);
        // Only queued here; the loop below sends it once the socket is writable. The default
        // limits apply because the server's own come with the reply.
        out = EncodePacket(Message{kSystem, kHandshake, p}, kDefaultCompressionThreshold, kDefaultMaxMessageSize);
        const auto deadline = After(owner.m_settings.handshakeTimeout);
        try {
            for (;;) {
                // Takes one packet only. Bytes that arrived behind the reply stay in the reader
                // for Serve.
                if (std::optional<std::vector<uint8_t>> body = reader.Next()) {
                    const Message m = Decode(*body);
                    if (m.controller != kSystem || m.action != kHandshake) {
                        error = "unexpected message before the handshake reply";
                        return Outcome::Failed;
                    }
                    const auto token = m.params->GetUtfString("tk");
                    // A reply without a token is a definite no, unlike a network failure, so it is
                    // not tried again.
                    if (!token) {
                        error = "handshake refused by the server";
                        return Outcome::Refused;
                    }
                    // Send reads these three values on the caller's thread.
                    std::lock_guard lock(owner.m_lock);
                    owner.m_token = *token;
                    const int64_t ct = m.params->GetInteger("ct", kDefaultCompressionThreshold);
                    const int64_t ms = m.params->GetInteger("ms", kDefaultMaxMessageSize);
                    // Missing, zero or negative values fall back to the defaults.
                    owner.m_compressionThreshold = ct > 0 ? static_cast<size_t>(ct) : kDefaultCompressionThreshold;
                    owner.m_maxMessageSize = ms > 0 ? static_cast<size_t>(ms) : kDefaultMaxMessageSize;
                    return Outcome::Ok;
                }
                short rev = 0;
                if (!Wait(out.empty() ? POLLIN : POLLIN | POLLOUT, deadline, &rev)) {
                    if (owner.m_stop) return Outcome::Stopped;
                    error = "no handshake reply within " + std::to_string(owner.m_settings.handshakeTimeout) + " s";
                    return Outcome::Failed;
                }
                if ((rev & POLLOUT) && !Flush()) return Outcome::Failed;
                // poll reports POLLHUP and POLLERR without being asked. Reading then brings out
                // the close or the error, where ignoring them would make the loop spin.
                if (rev & (POLLIN | POLLHUP | POLLERR)) {
                    const int got = Receive();
                    if (got <= 0) {
                        if (got == 0) error = "connection closed during the handshake";
                        return Outcome::Failed;
                    }
                }
            }
        } catch (const Error& e) {
            error = std::string("bad handshake reply: ") + e.what();
            return Outcome::Failed;
        }
    }

    // Translates a server message into a queued event. It runs on the network thread, so it must
    // not call listeners itself.
    void Handle(const Message& m) {
        // Never null here, since MessageFromBody refuses a message without parameters.
        const SFSObject& p = *m.params;
        if (m.controller == kExtension && m.action == kCallExtension) {
            auto params = SFSObject::NewInstance();
            params->PutUtfString("cmd", p.GetUtfString("c").value_or(""));
            // Without an inner object the event has no "params" key, so listeners must allow for
            // that.
            if (auto inner = p.GetSFSObject("p")) params->PutSFSObject("params", inner);
            owner.QueueEvent({SFSEvent::EXTENSION_RESPONSE, params});
            return;
        }
        if (m.controller != kSystem) return;
        switch (m.action) {
        case kLogin: {
            // The mere presence of "ec" marks a refused login, whatever its value.
            if (p.ContainsKey("ec")) {
                const int code = static_cast<int>(p.GetInteger("ec"));
                std::vector<std::string> args;
                // The arguments are used only when "ep" is a string array; otherwise the message
                // is built from the code alone. Code 2 with "bob" gives "User name bob is not
                // recognized".
                if (const SFSDataWrapper* ep = p.Get("ep"))
                    if (const auto* list = ep->As<std::vector<std::string>>()) args = *list;
                owner.QueueEvent({SFSEvent::LOGIN_ERROR,
                                  Params({{"errorCode", {SFSDataType::SHORT, int64_t{static_cast<int16_t>(code)}}},
                                          {"errorMessage", {SFSDataType::UTF_STRING, LoginErrorMessage(code, args)}}})});
                return;
            }
            if (!p.GetSFSArray("rl")) {
                owner.QueueLog("sfs: login reply without a room list: no login event");
                return;
            }
            // A missing "rs" reads as 0, which turns reconnection off.
            reconnectSeconds = static_cast<int>(p.GetInteger("rs"));
            auto params = SFSObject::NewInstance();
            // A missing zone or user is stored as NULL under its key, while the logout event below
            // uses an empty string instead.
            params->PutUtfString("zone", p.GetUtfString("zn"));
            params->PutUtfString("user", p.GetUtfString("un"));
            auto data = p.GetSFSObject("p");
            params->PutSFSObject("data", data ? data : SFSObject::NewInstance());
            owner.QueueEvent({SFSEvent::LOGIN, params});
            return;
        }
        case kLogout:
            owner.QueueEvent({SFSEvent::LOGOUT, Params({{"zone", {SFSDataType::UTF_STRING, p.GetUtfString("zn").value_or("")}}})});
            return;
        case kPingPong: owner.QueueEvent({"pingPong", SFSObject::NewInstance()}); return;
        default: return;
        }
    }

    // Serves the session until it ends.
    Loss Serve() {
        // Buffered packets are handled before waiting, because the handshake read may already have
        // brought some and poll would not report them again.
        for (;;) {
            try {
                while (std::optional<std::vector<uint8_t>> body = reader.Next()) Handle(Decode(*body));
            } catch (const Error& e) {
                error = e.what();
                return Loss::Protocol;
            }
            {
                // The bytes are moved over under the lock and sent after it is released, so Send
                // never waits for the network.
                std::lock_guard lock(owner.m_lock);
                if (!owner.m_outgoing.empty()) {
                    out.insert(out.end(), owner.m_outgoing.begin(), owner.m_outgoing.end());
                    owner.m_outgoing.clear();
                }
            }
            if (!out.empty() && !Flush()) return Loss::IoError;
            short rev = 0;
            // The hour is only an upper bound: a time-out just starts another round. The wake flag
            // lets a request queued by Send go out without waiting for server data.
            const bool ready = Wait(out.empty() ? POLLIN : POLLIN | POLLOUT, Clock::now() + std::chrono::hours(1), &rev, true);
            // Looked at before ready, because Wait returns false for a stop as well as for a
            // time-out.
            if (owner.m_stop) return Loss::Manual;
            if (!ready) continue;
            if (rev & (POLLIN | POLLHUP | POLLERR)) {
                try {
                    const int got = Receive();
                    if (got == 0) return Loss::Closed;
                    if (got < 0) return Loss::IoError;
                } catch (const Error& e) {
                    error = e.what();
                    return Loss::Protocol;
                }
            }
        }
    }
};

SmartFox::SmartFox(Settings settings) : m_settings(std::move(settings)) {
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) throw Error(ErrnoText("sfs: eventfd"));
}

// The thread is joined before the eventfd is closed, since it polls that descriptor until it ends.
SmartFox::~SmartFox() {
    StopThread();
    close(m_wakeFd);
}

void SmartFox::StopThread() {
    // The flag is set before the wake-up is written; in the other order the thread could wake, see
    // no stop and go back to sleep.
    m_stop = true;
    const uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
    if (m_thread.joinable()) m_thread.join();
}

// Handlers of a type are called in the order they were added, and one added twice is called twice.
void SmartFox::AddEventListener(const std::string& type, EventHandler handler) {
    m_handlers[type].push_back(std::move(handler));
}

void SmartFox::RemoveAllEventListeners() { m_handlers.clear(); }

void SmartFox::Connect(const std::string& host, int port) {
    if (m_running) {
        Log("sfs: already connecting or connected; Connect ignored");
        return;
    }
    // A thread that has finished is still joinable, and assigning a new one over it would
    // terminate the process.
    if (m_thread.joinable()) m_thread.join();
    m_stop = false;
    // Removes a wake-up left over from an earlier stop.
    DrainWake(m_wakeFd);
    {
        std::lock_guard lock(m_lock);
        // Turns event delivery back on after ClearSocketDispatcher. Events still queued from an
        // earlier session are kept.
        m_dispatching = true;
        m_outgoing.clear();
        m_token.clear();
        m_compressionThreshold = kDefaultCompressionThreshold;
        m_maxMessageSize = kDefaultMaxMessageSize;
    }
    // Set before the thread starts: a Run that ended quickly would otherwise have its false
    // overwritten, and later calls would be ignored.
    m_running = true;
    m_thread = std::thread(&SmartFox::Run, this, host, port);
}

// Returns without waiting for the thread. An open session reports its end as a connection loss
// with reason "manual"; a first attempt that is stopped queues no event. Connect is refused until
// Run has finished.
void SmartFox::Disconnect() {
    if (!m_running) return;
    m_stop = true;
    const uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
}

void SmartFox::Send(const Request& request) {
    std::string token;
    size_t ct, ms;
    {
        std::lock_guard lock(m_lock);
        // The values are copied so that hashing and encoding happen outside the lock.
        token = m_token;
        ct = m_compressionThreshold;
        ms = m_maxMessageSize;
    }
    Message m;
    m.params = SFSObject::NewInstance();
    if (const auto* login = std::get_if<LoginRequest>(&request)) {
        m.controller = kSystem;
        m.action = kLogin;
        m.params->PutUtfString("zn", login->zoneName);
        m.params->PutUtfString("un", login->userName);
        // The hash covers the session token followed by the password, so a login must come after
        // the handshake that supplied the token. An empty password is sent as an empty string, not
        // hashed.
        m.params->PutUtfString("pw", login->password.empty() ? std::string() : Md5Hex(token + login->password));
        if (login->params) m.params->PutSFSObject("p", login->params);
    } else {
        const auto& ext = std::get<ExtensionRequest>(request);
        m.controller = kExtension;
        m.action = kCallExtension;
        m.params->PutUtfString("c", ext.cmd);
        m.params->PutInt("r", ext.roomId);
        m.params->PutSFSObject("p", ext.params ? ext.params : SFSObject::NewInstance());
    }
    // Encoding comes before the connection check, so an oversized request throws Error even when
    // it would have been dropped.
    std::vector<uint8_t> packet = EncodePacket(m, ct, ms);
    if (!m_connected) {
        Log("sfs: not connected; request dropped");
        return;
    }
    {
        std::lock_guard lock(m_lock);
        // The whole packet is appended under one lock, which keeps packets from different callers
        // from mixing.
        m_outgoing.insert(m_outgoing.end(), packet.begin(), packet.end());
    }
    const uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
}

void SmartFox::ProcessEvents() {
    size_t n;
    {
        std::lock_guard lock(m_lock);
        n = m_queue.size();
    }
    // Only what was queued before the call: an event queued by a handler waits for the next.
    for (size_t i = 0; i < n; ++i) {
        Item item;
        {
            // The lock is held only while an item is taken out, so a handler may call Send or
            // other methods that lock.
            std::lock_guard lock(m_lock);
            // A handler may have emptied the queue through ClearSocketDispatcher, leaving fewer
            // than the n items counted.
            if (m_queue.empty()) return;
            item = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (auto* line = std::get_if<std::string>(&item)) {
            Log(*line);
            continue;
        }
        const auto& event = std::get<BaseEvent>(item);
        auto it = m_handlers.find(event.type);
        if (it == m_handlers.end()) continue;
        const std::vector<EventHandler> handlers = it->second;  // a handler may change the list
        for (const EventHandler& h : handlers) h(event);
    }
}

// Throws away all that is queued, log lines included, and drops new events until the next Connect.
// Log lines are still accepted meanwhile.
void SmartFox::ClearSocketDispatcher() {
    std::lock_guard lock(m_lock);
    m_dispatching = false;
    m_queue.clear();
}

void SmartFox::QueueEvent(BaseEvent event) {
    std::lock_guard lock(m_lock);
    if (m_dispatching) m_queue.emplace_back(std::move(event));
}

void SmartFox::QueueLog(std::string line) {
    std::lock_guard lock(m_lock);
    m_queue.emplace_back(std::move(line));
}

// The network thread uses QueueLog instead, so the log callback runs on the caller's thread.
void SmartFox::Log(const std::string& line) const {
    if (m_settings.log) m_settings.log(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

std::string SmartFox::SessionToken() const {
    std::lock_guard lock(m_lock);
    return m_token;
}

// The host is taken by value because the thread outlives the call to Connect.
void SmartFox::Run(std::string host, int port) {
    Net net(*this);
    const auto finish = [&] { m_running = false; };
    Net::Outcome first = net.Attempt(host, port, "");
    if (first != Net::Outcome::Ok) {
        net.Close();
        if (first != Net::Outcome::Stopped) {
            QueueLog("sfs: connection failed: " + net.error);
            QueueEvent({SFSEvent::CONNECTION, Params({{"success", {SFSDataType::BOOL, false}}})});
        }
        return finish();
    }
    // Set before the event is queued, so that a login sent from the success handler is not
    // dropped.
    m_connected = true;
    QueueEvent({SFSEvent::CONNECTION, Params({{"success", {SFSDataType::BOOL, true}}})});
    for (;;) {
        const Net::Loss loss = net.Serve();
        m_connected = false;
        net.Close();
        {
            std::lock_guard lock(m_lock);
            // Requests meant for the lost connection must not go out on a resumed one.
            m_outgoing.clear();
        }
        const auto lost = [&](const char* reason) {
            QueueEvent({SFSEvent::CONNECTION_LOST, Params({{"reason", {SFSDataType::UTF_STRING, std::string(reason)}}})});
        };
        if (loss == Net::Loss::Manual) {
            lost("manual");
            break;
        }
        // Unreadable data ends the session even when the server allowed reconnection.
        if (loss == Net::Loss::Protocol) {
            QueueLog("sfs: bad data from the server: " + net.error);
            QueueEvent({SFSEvent::SOCKET_ERROR, Params({{"errorMessage", {SFSDataType::UTF_STRING, net.error}}})});
            break;
        }
        if (net.reconnectSeconds > 0) {
            QueueEvent({SFSEvent::CONNECTION_RETRY, SFSObject::NewInstance()});
            const auto deadline = After(net.reconnectSeconds);
            // Copied up front because a successful attempt replaces m_token; the retries all
            // present this same old token.
            const std::string oldToken = SessionToken();
            Net::Outcome o = Net::Outcome::Failed;
            while (!m_stop && Clock::now() < deadline) {
                o = net.Attempt(host, port, oldToken);
                if (o == Net::Outcome::Ok || o == Net::Outcome::Refused || o == Net::Outcome::Stopped) break;
                net.Close();
                pollfd wake{m_wakeFd, POLLIN, 0};
                // Pauses between attempts, but no longer than the time left: with 400 ms remaining
                // and a 2 s interval it waits 400 ms. Polling the eventfd lets Disconnect cut the
                // pause short.
                poll(&wake, 1, std::min(MillisUntil(deadline), static_cast<int>(m_settings.retryInterval * 1000)));
            }
            if (o == Net::Outcome::Ok) {
                m_connected = true;
                QueueEvent({SFSEvent::CONNECTION_RESUME, SFSObject::NewInstance()});
                // Back to Serve on the new connection; a later loss can be resumed again, as
                // reconnectSeconds is still set.
                continue;
            }
            net.Close();
            if (m_stop) {
                lost("manual");
            } else {
                QueueLog("sfs: reconnection failed: " + net.error);
                lost("unknown");
            }
            break;
        }
        // An I/O error is reported as a socket error only, whereas a close by the server gives the
        // connection loss event.
        if (loss == Net::Loss::IoError) {
            QueueLog("sfs: " + net.error);
            QueueEvent({SFSEvent::SOCKET_ERROR, Params({{"errorMessage", {SFSDataType::UTF_STRING, net.error}}})});
        } else {
            lost("unknown");
        }
        break;
    }
    // Cleared last, so Connect is accepted only once the final event is in the queue.
    finish();
}

}  // namespace sfs
