// Any bytes as the timeline binding table: the mapping fails with its error or gives entries,
// which split into keys and child paths without a crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "presentation/TimelineUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto table = TimelineCtrl::ReadTable(JsonData::Parse(text).timelineValue);
        for (const auto& [key, path] : table)
            if (key.find('=') != std::string::npos) __builtin_trap();  // a key ends at the first "="
    } catch (const std::runtime_error&) {
    }
    return 0;
}
