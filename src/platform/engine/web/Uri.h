#pragma once
// Absolute URIs (RFC 3986) as the engine's web requests take them: parsing with the
// normalised form, and file addresses made from local paths.
#include <string>

namespace engine {

class Uri {
public:
    // Parses `text` (surrounding blanks ignored) as an absolute URI. On success `normalised`
    // holds its normal form: scheme and host in lower case, dot segments of the path removed,
    // an empty path after an authority written "/", and every character that URI syntax does
    // not allow where it stands (blanks, non-ASCII bytes, '"', '<', '>', '\', '^', '`', '{', '|',
    // '}', a '%' not followed by two hexadecimal digits) escaped as %XX. False, with `error`
    // saying why, for a relative reference, a missing scheme, or an http(s) address without a host.
    static bool TryParseAbsolute(const std::string& text, std::string& normalised, std::string& error);

    // "file:///" and the absolute local path, escaped for URI syntax ('/' kept as the separator).
    static std::string FromFilePath(const std::string& path);

    // %XX escapes of every byte outside the unreserved set and `keep`.
    static std::string Escape(const std::string& text, const char* keep = "");
};

}  // namespace engine
