// Any bytes as the server's stream, fed in pieces whose sizes the first byte picks: whole
// packets come out or the reader throws sfs::Error, with memory bounded by its limit.
#include <cstdint>

#include "sfs/Packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 64;
    sfs::PacketReader reader(1u << 20);
    try {
        for (size_t at = 1; at < size; at += piece) {
            reader.Feed(data + at, std::min(piece, size - at));
            while (auto body = reader.Next()) {
                try {
                    (void)sfs::MessageFromBody(*sfs::SFSObject::NewFromBinaryData(*body));
                } catch (const sfs::Error&) {
                }
            }
        }
    } catch (const sfs::Error&) {
    }
    return 0;
}
