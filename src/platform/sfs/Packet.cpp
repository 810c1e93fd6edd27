/*
 * Turns messages into framed packets and cuts a byte stream back into packet bodies. Going out, a
 * message becomes a body object, then binary, is deflated if large, and gets its header byte and
 * length in front. Coming in, the reader buffers fed bytes and hands out one inflated body per
 * call; decoding that body into an object is left to the caller, who then passes it to
 * MessageFromBody. Failures are reported by throwing Error.
 */
#include "sfs/Packet.h"

#include <zlib.h>

#include <cstring>

namespace sfs {

std::shared_ptr<SFSObject> MessageBody(const Message& m) {
    auto body = SFSObject::NewInstance();
    body->PutByte("c", static_cast<uint8_t>(m.controller));
    body->PutShort("a", static_cast<int16_t>(m.action));
    // Absent parameters are sent as an empty object, since MessageFromBody rejects a body without
    // "p".
    body->PutSFSObject("p", m.params ? m.params : SFSObject::NewInstance());
    return body;
}

Message MessageFromBody(const SFSObject& body) {
    const SFSDataWrapper* c = body.Get("c");
    const SFSDataWrapper* a = body.Get("a");
    auto p = body.GetSFSObject("p");
    // The type checks come before the reads below: BYTE and SHORT keep their number as int64_t, so
    // As cannot return null there. Callers may also rely on non-null params.
    if (!c || c->type != SFSDataType::BYTE || !a || a->type != SFSDataType::SHORT || !p)
        throw Error("sfs: message without controller, action or parameters");
    return Message{static_cast<int>(*c->As<int64_t>()), static_cast<int>(*a->As<int64_t>()), std::move(p)};
}

std::vector<uint8_t> Deflate(const uint8_t* data, size_t size) {
    // compressBound gives the worst-case size, so the output fits even when the data does not
    // shrink; compress2 then sets cap to the real length.
    uLongf cap = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> out(cap);
    if (compress2(out.data(), &cap, data, static_cast<uLong>(size), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Error("sfs: compression failed");
    out.resize(cap);
    return out;
}

std::vector<uint8_t> Inflate(const uint8_t* data, size_t size, size_t limit) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw Error("sfs: inflate init failed");
    std::vector<uint8_t> out;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    int rc = Z_OK;
    uint8_t chunk[16384];
    while (rc != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const size_t got = sizeof chunk - zs.avail_out;
        // Tested before the chunk is appended, so a small input that expands hugely never makes
        // the result larger than the limit.
        if (out.size() + got > limit) {
            inflateEnd(&zs);
            throw Error("sfs: compressed body inflates beyond " + std::to_string(limit) + " bytes");
        }
        out.insert(out.end(), chunk, chunk + got);
        if (rc == Z_OK && got == 0 && zs.avail_in == 0) break;  // input ended before the stream did
    }
    inflateEnd(&zs);
    // Data that is corrupt or cut short leaves the loop without Z_STREAM_END, and no partial
    // result is returned.
    if (rc != Z_STREAM_END) throw Error("sfs: bad compressed body");
    return out;
}

namespace {

std::vector<uint8_t> Frame(const uint8_t* payload, size_t size, uint8_t flags) {
    std::vector<uint8_t> out;
    const bool big = size > kShortLengthMax;
    out.reserve(size + 5);
    out.push_back(static_cast<uint8_t>(header::kBinary | flags | (big ? header::kBigSized : 0)));
    if (big) {
        // Highest byte first: a size of 70000 (0x00011170) is written as 00 01 11 70, while 300
        // takes the short form 01 2C.
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(size >> shift));
    } else {
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.push_back(static_cast<uint8_t>(size));
    }
    out.insert(out.end(), payload, payload + size);
    return out;
}

}  // namespace

std::vector<uint8_t> FramePacket(const std::vector<uint8_t>& body, bool compress) {
    if (!compress) return Frame(body.data(), body.size(), 0);
    const std::vector<uint8_t> z = Deflate(body.data(), body.size());
    return Frame(z.data(), z.size(), header::kCompressed);
}

std::vector<uint8_t> EncodePacket(const Message& m, size_t compressionThreshold, size_t maxMessageSize) {
    const std::vector<uint8_t> body = MessageBody(m)->ToBinary();
    std::vector<uint8_t> packet = FramePacket(body, body.size() > compressionThreshold);
    // The limit applies after compression, so a body larger than the limit can still pass if it
    // deflates enough.
    if (packet.size() > maxMessageSize)
        throw Error("sfs: message of " + std::to_string(packet.size()) + " bytes exceeds the server's limit of " +
                    std::to_string(maxMessageSize));
    return packet;
}

void PacketReader::Feed(const uint8_t* data, size_t size) {
    if (m_pos > 0 && m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
}

// Until a packet is whole, m_pos stays put and the header is parsed again on the next call.
std::optional<std::vector<uint8_t>> PacketReader::Next() {
    const size_t have = m_buffer.size() - m_pos;
    if (have < 1) return std::nullopt;
    const uint8_t* p = m_buffer.data() + m_pos;
    const uint8_t h = p[0];
    if (!(h & header::kBinary) || (h & (header::kEncrypted | header::kBlueBoxed)))
        throw Error("sfs: bad packet header 0x" + [&] {
            char b[3];
            static const char* hex = "0123456789abcdef";
            b[0] = hex[h >> 4], b[1] = hex[h & 15], b[2] = 0;
            return std::string(b);
        }());
    const size_t lenBytes = (h & header::kBigSized) ? 4 : 2;
    if (have < 1 + lenBytes) return std::nullopt;
    size_t len = 0;
    for (size_t i = 0; i < lenBytes; ++i) len = (len << 8) | p[1 + i];
    // The limit is applied to the length on the wire here and again to the inflated size below.
    if (len > m_limit)
        throw Error("sfs: packet length " + std::to_string(len) + " exceeds the limit of " + std::to_string(m_limit));
    if (have < 1 + lenBytes + len) return std::nullopt;
    const uint8_t* body = p + 1 + lenBytes;
    // The body is copied out before the buffer is cleared or erased, which would leave p and body
    // dangling.
    std::vector<uint8_t> out = (h & header::kCompressed) ? Inflate(body, len, m_limit)
                                                           : std::vector<uint8_t>(body, body + len);
    m_pos += 1 + lenBytes + len;
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > (1u << 16) && m_pos * 2 > m_buffer.size()) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_pos));
        m_pos = 0;
    }
    return out;
}

}  // namespace sfs
