#include <optional>
#include <string>
#include <utility>

#include "native/Admob.h"

// The ad request's JSON, kept apart from the service so it can be fuzzed on its own.
namespace Orv {

namespace {
// One UTF-8 sequence at s[i]: its code point and length, or length 0 when the byte at i does not
// start a well-formed sequence (overlong forms, surrogates and values past U+10FFFF included).
std::pair<char32_t, size_t> DecodeOne(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) return {lead, 1};
    size_t len;
    char32_t cp;
    char32_t min;
    if (lead >= 0xC2 && lead <= 0xDF) len = 2, cp = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) len = 3, cp = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) len = 4, cp = lead & 0x07, min = 0x10000;
    else return {0, 0};
    if (i + len > s.size()) return {0, 0};
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, len};
}

void AppendUnit(std::string& out, unsigned unit) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// A JSON string: the two-character escapes, printable ASCII as it is, every other UTF-16 unit
// as \u with four upper-case digits; a byte that is not valid UTF-8 becomes U+FFFD.
void AppendString(std::string& out, const std::optional<std::string>& text) {
    if (!text) {
        out += "null";
        return;
    }
    out += '"';
    const std::string& s = *text;
    for (size_t i = 0; i < s.size();) {
        auto [cp, len] = DecodeOne(s, i);
        if (len == 0) cp = 0xFFFD, len = 1;
        i += len;
        switch (cp) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (cp >= 32 && cp <= 126) {
            out += static_cast<char>(cp);
        } else if (cp > 0xFFFF) {
            const char32_t v = cp - 0x10000;
            AppendUnit(out, 0xD800 + (v >> 10));
            AppendUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnit(out, cp);
        }
    }
    out += '"';
}
}  // namespace

std::string AdInfo::ToJson() const {
    std::string out = "{\"id\":";
    AppendString(out, AdID);
    out += ",\"orientation\":" + std::to_string(Orientation) + ",\"uid\":";
    AppendString(out, Uid);
    out += ",\"mediaExt\":";
    AppendString(out, MediaExtra);
    out += ",\"extra\":";
    AppendString(out, Extra);
    out += ",\"adsType\":";
    AppendString(out, AdsType);
    out += ",\"eventId\":";
    AppendString(out, EventId);
    return out + "}";
}

}  // namespace Orv
