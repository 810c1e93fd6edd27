// Skeleton data from arbitrary bytes: either data whose lists hold named entries, or null.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "skeleton/SkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = skeleton::SkeletonData::Read(text, true);
    if (!parsed) return 0;
    if (parsed->animations)
        for (const auto& a : *parsed->animations)
            if (!a || parsed->FindAnimation(a->name) == nullptr) std::abort();
    if (parsed->events)
        for (const auto& e : *parsed->events)
            if (!e) std::abort();
    return 0;
}
