/*
 * Converts text between UTF-8 and other encodings by running bytes through an iconv descriptor
 * owned by Converter. Decode and Encode skip the converter when the named encoding is UTF-8, so
 * malformed UTF-8 passes through them unchanged; IsValidUtf8 is the check for that.
 * DecodeWithByteOrderMark picks the encoding from the leading bytes and hands the rest to Decode.
 */
#include "TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace Orv::text {

namespace {

// Case, '-' and '_' are ignored, so "UTF-8", "utf_8" and "Utf8" match; a name with nothing left
// after that counts as UTF-8 too.
bool IsUtf8Name(const std::string& encoding) {
    std::string n;
    for (char c : encoding)
        if (c != '-' && c != '_') n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n.empty() || n == "utf8";
}

class Converter {
public:
    explicit Converter(const std::string& from, const std::string& to = "UTF-8") : m_cd(iconv_open(to.c_str(), from.c_str())) {
        // iconv_open reports failure as -1, not null. Throwing from the constructor means the
        // destructor does not run, so iconv_close never gets that value. The message names the
        // side that is not UTF-8.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::invalid_argument("unknown text encoding: " + (IsUtf8Name(from) ? to : from));
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // nullopt when the input holds a sequence that is invalid or cut short.
    std::optional<std::string> Run(std::span<const uint8_t> bytes) {
        std::string out;
        // Ten input bytes give a buffer of 84. The size is no limit on the output: when it fills
        // up, iconv stops with E2BIG, having advanced in and inLeft, and the next round continues
        // from there with the buffer reused. The added 64 leaves room for a whole character even
        // on tiny input.
        std::vector<char> buffer(bytes.size() * 2 + 64);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        std::size_t inLeft = bytes.size();
        while (inLeft > 0) {
            char* dst = buffer.data();
            std::size_t dstLeft = buffer.size();
            const std::size_t r = iconv(m_cd, &in, &inLeft, &dst, &dstLeft);
            out.append(buffer.data(), buffer.size() - dstLeft);
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return std::nullopt;
        }
        // A stateful encoding (ISO-2022-JP and the like) ends with its return to the start state.
        char* dst = buffer.data();
        std::size_t dstLeft = buffer.size();
        if (iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
        out.append(buffer.data(), buffer.size() - dstLeft);
        return out;
    }

private:
    iconv_t m_cd;
};

}  // namespace

bool IsValidUtf8(std::span<const uint8_t> bytes) {
    // Converting UTF-8 to UTF-8 changes nothing but makes iconv check each sequence. Empty input
    // skips the loop and counts as valid.
    Converter c("UTF-8");
    return c.Run(bytes).has_value();
}

std::string Decode(std::span<const uint8_t> bytes, const std::string& encoding) {
    if (IsUtf8Name(encoding)) return std::string(bytes.begin(), bytes.end());
    Converter c(encoding);
    auto out = c.Run(bytes);
    if (!out) throw std::runtime_error("the bytes are not valid text in " + encoding);
    return *out;
}

std::vector<uint8_t> Encode(std::string_view text, const std::string& encoding) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    if (IsUtf8Name(encoding)) return std::vector<uint8_t>(p, p + text.size());
    Converter c("UTF-8", encoding);
    auto out = c.Run(std::span<const uint8_t>(p, text.size()));
    if (!out) throw std::runtime_error("the text is not UTF-8 or cannot be written in " + encoding);
    return std::vector<uint8_t>(out->begin(), out->end());
}

std::string DecodeWithByteOrderMark(std::span<const uint8_t> bytes) {
    static const struct {
        std::vector<uint8_t> mark;
        const char* encoding;
    } kMarks[] = {
        {{0xFF, 0xFE, 0x00, 0x00}, "UTF-32LE"},
        {{0x00, 0x00, 0xFE, 0xFF}, "UTF-32BE"},
        {{0xFF, 0xFE}, "UTF-16LE"},
        {{0xFE, 0xFF}, "UTF-16BE"},
        {{0xEF, 0xBB, 0xBF}, ""},
    };
    // The first match wins. FF FE 41 00 fails the four-byte mark at its third byte, matches
    // UTF-16LE, and the remaining 41 00 decodes to "A". The size test keeps the comparison from
    // reading past short input.
    for (const auto& m : kMarks)
        if (bytes.size() >= m.mark.size() && std::equal(m.mark.begin(), m.mark.end(), bytes.begin()))
            return Decode(bytes.subspan(m.mark.size()), m.encoding);
    return Decode(bytes, "");
}

}  // namespace Orv::text
