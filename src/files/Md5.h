#pragma once
// MD5 digests (RFC 1321) of texts, byte strings and files, as 32 lower-case hexadecimal
// characters, and a filter that drops control characters from a text. Stateless.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Orv {

class Md5 {
public:
    // Digest of the text's UTF-8 bytes.
    static std::string Gen(const std::string& converString);
    static std::string BufferGen(std::span<const uint8_t> data);
    static std::string BufferGen(const std::vector<uint8_t>& data) { return BufferGen(std::span<const uint8_t>(data)); }
    // Digest of a file's bytes as stored (no content layer removed); "" when no search root holds
    // it. Throws when the path resolves to something that is not a plain file (a package entry).
    static std::string FileGen(const std::string& filePath);
    // The text without the characters 0 to 31 and 127; everything else stays as it is.
    static std::string DeleteControlChar(const std::string& converString);

    std::string ToString() const { return "Orv.Md5"; }
};

}  // namespace Orv
