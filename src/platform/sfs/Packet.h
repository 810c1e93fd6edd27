#pragma once
// Packet framing of the game server's TCP stream: a header byte, the body length (2 bytes, or 4
// when the header says so) and the body, an object {c: controller, a: action, p: parameters},
// zlib-compressed when the header says so. Shared by the client and our test server.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sfs/Data.h"

namespace sfs {

namespace header {
inline constexpr uint8_t kBinary = 0x80;
inline constexpr uint8_t kEncrypted = 0x40;
inline constexpr uint8_t kCompressed = 0x20;
inline constexpr uint8_t kBlueBoxed = 0x10;
inline constexpr uint8_t kBigSized = 0x08;
}  // namespace header

// Bodies longer than this take the 4-byte length.
inline constexpr size_t kShortLengthMax = 65335;

// One message: controller, action and parameters.
struct Message {
    int controller = 0;
    int action = 0;
    std::shared_ptr<SFSObject> params;
};

// The body object of a message.
std::shared_ptr<SFSObject> MessageBody(const Message& m);
// The message of a body object; throws Error when c, a or p is missing or mistyped.
Message MessageFromBody(const SFSObject& body);

// Frames a message: the body compressed when its size exceeds compressionThreshold. Throws Error
// when the whole packet (framing bytes counted) exceeds maxMessageSize.
std::vector<uint8_t> EncodePacket(const Message& m, size_t compressionThreshold, size_t maxMessageSize);
// Frames body bytes as they are, compressing them when flagged (for tests and the server).
std::vector<uint8_t> FramePacket(const std::vector<uint8_t>& body, bool compress);

// zlib inflate of at most `limit` bytes; throws Error for bad data or a larger result.
std::vector<uint8_t> Inflate(const uint8_t* data, size_t size, size_t limit);
std::vector<uint8_t> Deflate(const uint8_t* data, size_t size);

// Collects stream bytes and cuts them into packets. Refuses a header without the binary flag
// or with flags we never use, and a length beyond the limit, before buffering the body.
class PacketReader {
public:
    explicit PacketReader(size_t limit) : m_limit(limit) {}
    void Feed(const uint8_t* data, size_t size);
    // The next whole packet's body, inflated when flagged; nothing until one is whole. Throws
    // Error on a bad packet (the stream cannot be resynchronised after that).
    std::optional<std::vector<uint8_t>> Next();
    size_t Buffered() const { return m_buffer.size() - m_pos; }

private:
    size_t m_limit;
    std::vector<uint8_t> m_buffer;
    size_t m_pos = 0;
};

}  // namespace sfs
