#pragma once
// Text to and from Base64 (RFC 4648, padded) through a named text encoding (iconv's names,
// "utf-8" and the like). No state; any thread.
#include <string>

class Base64Encrypt {
public:
    Base64Encrypt() = default;

    // Base64 of `code`'s bytes in `code_type`. An unknown encoding (std::invalid_argument) or
    // text the encoding cannot hold (std::runtime_error) raises.
    static std::string EncodeBase64(const std::string& code_type, const std::string& code);
    // `code` decoded from Base64 and read in `code_type`. Text that is not Base64 raises
    // (std::runtime_error); an unknown encoding or bytes it refuses give `code` unchanged.
    static std::string DecodeBase64(const std::string& code_type, const std::string& code);
};
