// The word filter over random lists and texts, against a plain reading of its steps.
// Input: one flag byte (bit 0: fuzzy), the list up to the first NUL, then the text.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "files/Unicode.h"
#include "FilterWordReference.h"
#include "native/FilterWord.h"

using Orv::text::Utf16ToUtf8;
using Orv::text::Utf8ToUtf16;
using namespace filterref;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool fuzzy = data[0] & 1;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t nul = rest.find('\0');
    const std::string list = rest.substr(0, nul);
    const std::string text = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

    auto filter = Orv::FilterWord::WithList(list);
    const auto words = Split(Utf8ToUtf16(list));
    const std::u16string units = Utf8ToUtf16(text);
    if (filter->HasFilterWord(text, fuzzy) != HasPlain(units, words, fuzzy)) std::abort();
    const std::optional<std::string> masked = filter->Filter(text, fuzzy);
    const std::u16string expected = FilterPlain(units, words, fuzzy);
    if (!masked) std::abort();
    // Nothing masked: the bytes as given; otherwise the masked units.
    if (*masked != (expected == units ? text : Utf16ToUtf8(expected))) std::abort();
    return 0;
}
