// Any bytes as a language table file: a table or nothing, never a crash; every key is
// lower-cased and no raw item is kept.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/Unicode.h"
#include "native/Lang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto table = Orv::Lang::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!table) return 0;
    if (!table->lang.empty()) std::abort();
    for (const auto& [key, value] : table->m_langDict) {
        if (Orv::text::ToLowerInvariant(key) != key) std::abort();
        (void)value;
    }
    return 0;
}
