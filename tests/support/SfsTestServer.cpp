/*
 * Runs a small loopback server for tests: one thread accepts connections and each connection is
 * served on a thread of its own. Serve cuts the byte stream into packets, decodes them, records
 * them in m_received, then offers them to the hook and, if it declines, to Default, which answers
 * handshakes, logins and extension requests. m_lock guards the options, handlers, records and
 * lists those threads share with the test, and m_changed wakes the waiting calls. Hook and handler
 * are copied out and called without the lock, so they may call back into the server. The free
 * functions at the end pack and unpack compressed or encrypted objects.
 */
#include "SfsTestServer.h"

#include <arpa/inet.h>
#include <lz4.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "sfs/SmartFox.h"

namespace testsupport {

namespace {

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a write to a closed
// connection into a false return instead of a SIGPIPE that would end the test process.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

void SfsTestServer::Session::Send(const sfs::Message& m, bool compress) {
    SendRaw(sfs::FramePacket(sfs::MessageBody(m)->ToBinary(), compress));
}

void SfsTestServer::Session::SendRaw(const std::vector<uint8_t>& bytes) {
    // Holds the lock for the whole packet, so that replies sent from different threads can't
    // interleave their bytes on the stream.
    std::lock_guard lock(m_writeLock);
    WriteAll(m_fd, bytes.data(), bytes.size());
}

// Only shuts the connection down: the recv in Serve returns and its thread ends. The descriptor
// stays allocated until the server's destructor, so a late Close or Send can't hit a number the
// system has reused.
void SfsTestServer::Session::Close() { shutdown(m_fd, SHUT_RDWR); }

SfsTestServer::SfsTestServer() : SfsTestServer(Options{}) {}

SfsTestServer::SfsTestServer(Options options) : m_options(std::move(options)) {
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_listenFd, 16) != 0)
        throw std::runtime_error("SfsTestServer: cannot listen on 127.0.0.1");
    // The address was bound with port 0, which lets the kernel choose; getsockname reads back the
    // port it chose.
    socklen_t len = sizeof addr;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, since the loop needs the listening socket. Clients may connect even before it
    // runs: the kernel queues them from listen onwards.
    m_acceptThread = std::thread(&SfsTestServer::AcceptLoop, this);
}

SfsTestServer::~SfsTestServer() {
    {
        // Setting m_stop and closing the sessions under one lock leaves no gap: AcceptLoop has
        // either listed a connection already, so it is closed here, or sees m_stop and closes it
        // itself.
        std::lock_guard lock(m_lock);
        m_stop = true;
        for (auto& s : m_sessions) s->Close();
    }
    // Wakes the accept4 call the accept thread is blocked in; the join below would otherwise wait
    // for another client.
    shutdown(m_listenFd, SHUT_RDWR);
    m_acceptThread.join();
    // With the accept thread gone m_threads can't grow, so no lock is needed. Holding it would
    // deadlock, as the serving threads take m_lock to finish a packet.
    for (auto& t : m_threads) t.join();
    // Descriptors are released only now, when no thread can still be reading from them.
    for (auto& s : m_sessions) close(s->m_fd);
    close(m_listenFd);
}

void SfsTestServer::OnPacket(PacketHook hook) {
    std::lock_guard lock(m_lock);
    m_hook = std::move(hook);
}

void SfsTestServer::OnExtension(ExtensionHandler handler) {
    std::lock_guard lock(m_lock);
    m_extension = std::move(handler);
}

void SfsTestServer::SetOptions(const Options& options) {
    std::lock_guard lock(m_lock);
    m_options = options;
}

std::vector<SfsTestServer::Received> SfsTestServer::ReceivedPackets() const {
    std::lock_guard lock(m_lock);
    return m_received;
}

int SfsTestServer::Connections() const {
    std::lock_guard lock(m_lock);
    return m_connections;
}

bool SfsTestServer::WaitFor(const std::function<bool(const std::vector<Received>&)>& pred, double seconds) const {
    std::unique_lock lock(m_lock);
    // The predicate runs with m_lock held, so it must look only at the vector it is given: calling
    // ReceivedPackets or Connections from it would lock the same mutex twice. It is tested at
    // once, then after each notification and a last time at the timeout.
    return m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return pred(m_received); });
}

bool SfsTestServer::WaitForConnections(int n, double seconds) const {
    std::unique_lock lock(m_lock);
    // m_connections counts accepted connections and never goes down, so a test that waits for a
    // client to reconnect after its first connection asks for 2.
    return m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_connections >= n; });
}

void SfsTestServer::DropAll() {
    std::lock_guard lock(m_lock);
    // Tokens, records and the listening socket are kept, so a dropped client can connect again and
    // present its old token.
    for (auto& s : m_sessions) s->Close();
}

void SfsTestServer::AcceptLoop() {
    for (;;) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard lock(m_lock);
        if (fd < 0 || m_stop) {
            if (fd >= 0) close(fd);
            // An interrupted call or a client that gave up before being accepted is passed over;
            // other errors end the loop.
            if (m_stop || (errno != EINTR && errno != ECONNABORTED)) return;
            continue;
        }
        auto s = std::make_shared<Session>();
        // Descriptor and id are set before the thread starts and don't change afterwards, which
        // lets Serve read them without a lock. Ids start at 1.
        s->m_fd = fd;
        s->m_id = ++m_connections;
        m_sessions.push_back(s);
        m_threads.emplace_back(&SfsTestServer::Serve, this, s);
        m_changed.notify_all();
    }
}

void SfsTestServer::Serve(std::shared_ptr<Session> session) {
    // TCP keeps no packet boundaries: one recv may bring half a packet or several, so leftover
    // bytes wait here for the next read.
    std::vector<uint8_t> buf;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = recv(session->m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        buf.insert(buf.end(), chunk, chunk + n);
        // Cut whole packets, keeping their raw bytes.
        for (;;) {
            // Three bytes are the shortest possible header: the flag byte and a two-byte length.
            if (buf.size() < 3) break;
            const uint8_t h = buf[0];
            const size_t lenBytes = (h & sfs::header::kBigSized) ? 4 : 2;
            if (buf.size() < 1 + lenBytes) break;
            size_t len = 0;
            // The length is big-endian. With a two-byte length, 01 02 gives (1 << 8) | 2 = 258, so
            // the whole packet takes 1 + 2 + 258 = 261 bytes.
            for (size_t i = 0; i < lenBytes; ++i) len = (len << 8) | buf[1 + i];
            if (buf.size() < 1 + lenBytes + len) break;
            Received r;
            r.session = session->m_id;
            r.packet.assign(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(1 + lenBytes + len));
            buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(r.packet.size()));
            // Points into r.packet, not buf, whose bytes have just been moved by the erase.
            const uint8_t* body = r.packet.data() + 1 + lenBytes;
            try {
                r.body = (h & sfs::header::kCompressed) ? sfs::Inflate(body, len, 64u << 20)
                                                        : std::vector<uint8_t>(body, body + len);
                r.message = sfs::MessageFromBody(*sfs::SFSObject::NewFromBinaryData(r.body));
            } catch (const sfs::Error&) {
                // A body the codec rejects ends the session, and the packet is neither recorded
                // nor shown to the hook.
                session->Close();
                return;
            }
            PacketHook hook;
            {
                std::lock_guard lock(m_lock);
                // Recorded before any answer goes out, so a test that has seen the reply also
                // finds the request in ReceivedPackets.
                m_received.push_back(r);
                hook = m_hook;
                m_changed.notify_all();
            }
            if (!hook || !hook(*session, r)) Default(*session, r);
        }
    }
}

sfs::Message SfsTestServer::HandshakeReply(const std::string& token, int ct, int ms) {
    auto p = sfs::SFSObject::NewInstance();
    p->PutUtfString("tk", token);
    p->PutInt("ct", ct);
    p->PutInt("ms", ms);
    return {0, 0, p};
}

sfs::Message SfsTestServer::ExtensionReply(const std::string& cmd, std::shared_ptr<sfs::SFSObject> params) {
    auto p = sfs::SFSObject::NewInstance();
    p->PutUtfString("c", cmd);
    // A null params becomes an empty object, so that "p" is present in the reply either way.
    p->PutSFSObject("p", params ? params : sfs::SFSObject::NewInstance());
    return {1, 13, p};
}

void SfsTestServer::Default(Session& s, const Received& r) {
    Options o;
    ExtensionHandler ext;
    {
        std::lock_guard lock(m_lock);
        // Each packet works on a fresh copy, so SetOptions and OnExtension take effect from the
        // next packet, even on open sessions.
        o = m_options;
        ext = m_extension;
    }
    const sfs::Message& m = r.message;
    const sfs::SFSObject& p = *m.params;
    if (m.controller == 0 && m.action == 0) {
        // Says nothing and leaves the connection open, so the client is left waiting.
        if (o.stallHandshake) return;
        if (auto rt = p.GetUtfString("rt")) {
            bool known;
            {
                std::lock_guard lock(m_lock);
                // Tokens belong to the server, not to a session: one issued on an earlier
                // connection is accepted on a new one.
                known = m_tokens.count(*rt) > 0;
            }
            if (o.acceptReconnect && known) {
                s.m_token = *rt;
                s.Send(HandshakeReply(*rt, o.ct, o.ms));
            }
            else s.Send({0, 0, sfs::SFSObject::NewInstance()});  // no token: refused
            return;
        }
        // The first connection gets the plain token, later ones a suffix: "abc123", then
        // "abc123-2", so each new handshake gets its own.
        const std::string token = o.token + (s.Id() > 1 ? "-" + std::to_string(s.Id()) : "");
        {
            std::lock_guard lock(m_lock);
            m_tokens.insert(token);
        }
        s.m_token = token;
        s.Send(HandshakeReply(token, o.ct, o.ms));
        return;
    }
    if (m.controller == 0 && m.action == 1) {
        const std::string user = p.GetUtfString("un").value_or("");
        const std::string pw = p.GetUtfString("pw").value_or("");
        auto reply = sfs::SFSObject::NewInstance();
        auto it = o.users.find(user);
        const std::string& token = s.m_token;
        // A user with a password must send the MD5 of this session's token followed by it:
        // "abc123pw" is hashed for alice on the first connection. A user stored with an empty
        // password must send an empty one. An unknown user gets code 2, a wrong password 3.
        if (it == o.users.end() || pw != (it->second.empty() ? std::string() : sfs::Md5Hex(token + it->second))) {
            reply->PutShort("ec", it == o.users.end() ? 2 : 3);
            reply->PutUtfStringArray("ep", {user});
        } else {
            reply->PutUtfString("zn", p.GetUtfString("zn"));
            reply->PutUtfString("un", user);
            reply->PutShort("pi", 1);
            reply->PutInt("id", s.Id());
            reply->PutShort("rs", static_cast<int16_t>(o.rs));
            reply->PutSFSArray("rl", sfs::SFSArray::NewInstance());
            auto data = o.loginData;
            if (!data) {
                data = sfs::SFSObject::NewInstance();
                data->PutUtfString("w", "welcome");
            }
            reply->PutSFSObject("p", data);
        }
        s.Send({0, 1, reply});
        return;
    }
    if (m.controller == 1 && m.action == 13) {
        const std::string cmd = p.GetUtfString("c").value_or("");
        auto params = p.GetSFSObject("p");
        // A handler replaces the echo entirely and has to send any reply itself. Requests that
        // match none of the branches get no answer.
        if (ext) ext(s, cmd, params);
        else s.Send(ExtensionReply(cmd, params));
    }
}

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& bytes) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so the single deflate call with Z_FINISH below can take
    // all the input at once.
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 32);
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::shared_ptr<sfs::SFSObject> GzipFlagged(const sfs::SFSObject& object) {
    auto o = sfs::SFSObject::NewInstance();
    // The flag says "lz4" although the bytes are gzip, so UnwrapEnvelope, which expects an LZ4
    // block under that flag, can't read this object back.
    o->PutBool("lz4", true);
    o->PutByteArray("compress", Gzip(object.ToBinary()));
    return o;
}

std::shared_ptr<sfs::SFSObject> UnwrapEnvelope(const sfs::SFSObject& params, const std::string& aesKey, size_t limit) {
    const std::vector<uint8_t>* payload = params.GetByteArray("compress");
    if (!payload) throw std::runtime_error("no envelope: \"compress\" missing");
    std::vector<uint8_t> bytes = *payload;
    // Decompression comes before decryption, so the sender must have encrypted first and
    // compressed the result.
    if (params.GetBool("lz4")) {
        std::vector<uint8_t> raw(limit);
        // The result is negative for a malformed block and also for one that would need more than
        // `limit` bytes, so both throw.
        const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(bytes.data()), reinterpret_cast<char*>(raw.data()),
                                          static_cast<int>(bytes.size()), static_cast<int>(raw.size()));
        if (n < 0) throw std::runtime_error("bad LZ4 block");
        raw.resize(static_cast<size_t>(n));
        bytes.swap(raw);
    }
    if (params.GetBool("aes")) {
        // The key's length picks the AES variant. The key is looked at only when "aes" is set, so
        // callers without encryption may pass an empty one.
        const EVP_CIPHER* cipher = aesKey.size() == 16   ? EVP_aes_128_ecb()
                                   : aesKey.size() == 24 ? EVP_aes_192_ecb()
                                   : aesKey.size() == 32 ? EVP_aes_256_ecb()
                                                         : nullptr;
        if (!cipher) throw std::runtime_error("AES key must be 16, 24 or 32 bytes");
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        std::vector<uint8_t> plain(bytes.size() + 32);
        int a = 0, b = 0;
        const bool ok = EVP_DecryptInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char*>(aesKey.data()), nullptr) == 1 &&
                        EVP_DecryptUpdate(ctx, plain.data(), &a, bytes.data(), static_cast<int>(bytes.size())) == 1 &&
                        EVP_DecryptFinal_ex(ctx, plain.data() + a, &b) == 1;
        // Freed before the check, so a failed decryption doesn't leak the context.
        EVP_CIPHER_CTX_free(ctx);
        if (!ok) throw std::runtime_error("AES decryption failed");
        plain.resize(static_cast<size_t>(a + b));
        bytes.swap(plain);
    }
    return sfs::SFSObject::NewFromBinaryData(bytes);
}

}  // namespace testsupport
