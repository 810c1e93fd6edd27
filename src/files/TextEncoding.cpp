#include "TextEncoding.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace Orv::text {

namespace {

bool IsUtf8Name(const std::string& encoding) {
    std::string n;
    for (char c : encoding)
        if (c != '-' && c != '_') n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n.empty() || n == "utf8";
}

class Converter {
public:
    Converter(const std::string& from) : m_cd(iconv_open("UTF-8", from.c_str())) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) throw std::invalid_argument("unknown text encoding: " + from);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // nullopt when the input holds a sequence that is invalid or cut short.
    std::optional<std::string> Run(std::span<const uint8_t> bytes) {
        std::string out;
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
        return out;
    }

private:
    iconv_t m_cd;
};

}  // namespace

bool IsValidUtf8(std::span<const uint8_t> bytes) {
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

}  // namespace Orv::text
