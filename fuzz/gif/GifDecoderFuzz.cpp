// The GIF decoder on any bytes: steps of a small budget until it ends; every picture it gives
// must be the logical screen's size. Tight limits keep each run quick.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gif/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gif::Decoder d(std::vector<uint8_t>(data, data + size), gif::Limits{512, 1u << 20});
    int steps = 0;
    for (;;) {
        const auto status = d.Step(97);
        for (const gif::Frame& f : d.TakeFrames())
            if (f.rgba.size() != static_cast<std::size_t>(d.width()) * d.height() * 4 || f.delaySeconds < 0) std::abort();
        if (status != gif::Decoder::Status::Running) break;
        if (++steps > 10000000) std::abort();  // the decoder must end
    }
    if (d.status() == gif::Decoder::Status::Done && (d.width() < 1 || d.height() < 1)) std::abort();
    return 0;
}
