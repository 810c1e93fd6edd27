// Absolute-URI parsing of arbitrary text: never crashes, the normal form holds only characters
// that URI syntax allows, and it is its own normal form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/engine/web/Uri.h"

namespace {
bool Allowed(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string out, error;
    if (!engine::Uri::TryParseAbsolute(text, out, error)) return 0;
    for (char c : out)
        if (!Allowed(c)) std::abort();
    std::string again, error2;
    if (!engine::Uri::TryParseAbsolute(out, again, error2) || again != out) std::abort();
    (void)engine::Uri::FromFilePath(text);
    return 0;
}
