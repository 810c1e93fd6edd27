#pragma once
// A game server on 127.0.0.1 (a free port) that speaks the server side of our client's protocol
// with the same codec: the handshake (and the reconnection handshake with "rt"), zone login
// checking the password's MD5 with the session token, and extension requests, echoed by
// default. Tests hook any packet to answer otherwise: raw bytes, compressed replies, drops,
// stalls. Link orv_sfs_test_server.
//
//   testsupport::SfsTestServer server;
//   server.OnExtension([](auto& session, const std::string& cmd, auto params) { ... });
//   client.Connect("127.0.0.1", server.Port());
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sfs/Data.h"
#include "sfs/Packet.h"

namespace testsupport {

class SfsTestServer {
public:
    struct Options {
        std::string token = "abc123";
        int ct = 1024;
        int ms = 500000;
        int rs = 0;  // reconnection seconds granted at login
        std::map<std::string, std::string> users = {{"alice", "pw"}};
        bool stallHandshake = false;
        bool acceptReconnect = true;
        std::shared_ptr<sfs::SFSObject> loginData;  // "p" of the login reply; null: {w: "welcome"}
    };

    // One client connection, served on its own thread.
    class Session {
    public:
        // Frames the message (zlib-compressed when asked) and writes it.
        void Send(const sfs::Message& m, bool compress = false);
        void SendRaw(const std::vector<uint8_t>& bytes);
        void Close();
        int Id() const { return m_id; }

    private:
        friend class SfsTestServer;
        int m_fd = -1;
        int m_id = 0;
        std::string m_token;  // issued by this session's handshake (its own thread only)
        std::mutex m_writeLock;
    };

    struct Received {
        int session = 0;
        std::vector<uint8_t> packet;  // header, length and body as sent
        std::vector<uint8_t> body;    // inflated when compressed
        sfs::Message message;
    };

    // A hook sees every packet first; true: it answered, skip the default handling.
    using PacketHook = std::function<bool(Session&, const Received&)>;
    using ExtensionHandler = std::function<void(Session&, const std::string& cmd, std::shared_ptr<sfs::SFSObject> params)>;

    SfsTestServer();
    explicit SfsTestServer(Options options);
    ~SfsTestServer();
    SfsTestServer(const SfsTestServer&) = delete;
    SfsTestServer& operator=(const SfsTestServer&) = delete;

    int Port() const { return m_port; }
    void OnPacket(PacketHook hook);
    void OnExtension(ExtensionHandler handler);
    void SetOptions(const Options& options);

    std::vector<Received> ReceivedPackets() const;
    int Connections() const;
    // Waits until the predicate holds over the packets received so far, or the time is up.
    bool WaitFor(const std::function<bool(const std::vector<Received>&)>& pred, double seconds = 5) const;
    bool WaitForConnections(int n, double seconds = 5) const;
    // Closes every open session.
    void DropAll();

    // Replies of the default handling, for hooks that change one detail.
    static sfs::Message HandshakeReply(const std::string& token, int ct, int ms);
    static sfs::Message ExtensionReply(const std::string& cmd, std::shared_ptr<sfs::SFSObject> params);

private:
    void AcceptLoop();
    void Serve(std::shared_ptr<Session> session);
    void Default(Session& s, const Received& r);

    Options m_options;
    int m_listenFd = -1;
    int m_port = 0;
    bool m_stop = false;
    PacketHook m_hook;
    ExtensionHandler m_extension;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Received> m_received;
    std::vector<std::shared_ptr<Session>> m_sessions;
    std::set<std::string> m_tokens;  // issued, for reconnection
    int m_connections = 0;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};

// The envelope our client sends: "compress" bytes, LZ4 block (bounded by `limit`) when "lz4",
// AES-ECB with PKCS#7 under `aesKey` when "aes"; the object inside. Throws on bad input.
std::shared_ptr<sfs::SFSObject> UnwrapEnvelope(const sfs::SFSObject& params, const std::string& aesKey,
                                               size_t limit = 16u << 20);
// An answer as the game server flags compressed ones: {lz4: true, compress: gzip(object)}.
std::shared_ptr<sfs::SFSObject> GzipFlagged(const sfs::SFSObject& object);
std::vector<uint8_t> Gzip(const std::vector<uint8_t>& bytes);

}  // namespace testsupport
