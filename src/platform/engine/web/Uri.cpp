/*
 * Turns text into a normalised absolute URI and escapes plain text or file paths for use in one.
 * TryParseAbsolute trims the text, cuts it into scheme, authority, fragment, query and path,
 * cleans each part by its own rules and joins them again. Both public escaping routes end in
 * EscapeBytes; they differ in whether an escape already present in the text is kept or has its '%'
 * escaped again. The functions share no state, so calls may come in any order.
 */
#include "Uri.h"

#include <cstring>

namespace engine {

namespace {

bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsUnreserved(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Lower case, leaving %XX escapes as they are (their hex digits name a byte, not letters).
std::string Lowered(std::string s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Together with the loop's own step this moves past all three characters: "%4AB" becomes
        // "%4Ab", with the A of the escape untouched.
        if (s[i] == '%' && i + 2 < s.size() && IsHex(s[i + 1]) && IsHex(s[i + 2])) i += 2;
        else s[i] = Lower(s[i]);
    }
    return s;
}

// %XX for every byte outside the unreserved set and `keep`; with `keepEscapes` a '%' that
// already starts an escape stays as it is.
std::string EscapeBytes(const std::string& text, const char* keep, bool keepEscapes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // strchr also finds the terminator of `keep`, so a zero byte is ruled out first and comes
        // out as %00.
        const bool kept = IsUnreserved(c) || (c != '\0' && std::strchr(keep, c) != nullptr) ||
                          (keepEscapes && c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]));
        if (kept) {
            out += c;
        } else {
            // Where char is signed, a byte such as 0xE9 is negative and would give a bad table
            // index; as unsigned it yields 14 and 9, so "%E9".
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}
// For parts of an address that may be escaped already: "%20" stays, while the '%' of "%zz" becomes
// "%25".
std::string EscapeComponent(const std::string& text, const char* keep) { return EscapeBytes(text, keep, true); }

// RFC 3986 5.2.4.
std::string RemoveDotSegments(std::string in) {
    std::string out;
    // Drops the last segment with its slash, "/a/b" to "/a"; output without a slash is emptied, so
    // ".." cannot climb above the root.
    auto popLast = [&out] {
        const auto slash = out.rfind('/');
        out.erase(slash == std::string::npos ? 0 : slash);
    };
    // Each turn shortens `in`, which ends the loop. For "/a/b/../c" the output grows to "/a/b",
    // falls back to "/a" at the "/../" and ends as "/a/c".
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) {
            in.erase(0, 3);
        } else if (in.rfind("./", 0) == 0) {
            in.erase(0, 2);
        } else if (in.rfind("/./", 0) == 0) {
            in.replace(0, 3, "/");
        } else if (in == "/.") {
            in = "/";
        } else if (in.rfind("/../", 0) == 0) {
            // The slash that stays behind begins the next segment.
            in.replace(0, 4, "/");
            popLast();
        } else if (in == "/..") {
            in = "/";
            popLast();
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // A segment takes its leading slash along, so the search for its end starts behind
            // that slash.
            const std::size_t end = in.find('/', in[0] == '/' ? 1 : 0);
            out += in.substr(0, end);
            in.erase(0, end == std::string::npos ? in.size() : end);
        }
    }
    return out;
}

}  // namespace

// The text counts as unescaped, so each '%' becomes "%25" unless `keep` lists it.
std::string Uri::Escape(const std::string& text, const char* keep) { return EscapeBytes(text, keep, false); }

bool Uri::TryParseAbsolute(const std::string& text, std::string& normalised, std::string& error) {
    // Control characters are trimmed along with blanks. The unsigned comparison keeps non-ASCII
    // bytes, negative where char is signed, from being trimmed too.
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) --last;
    const std::string s = text.substr(first, last - first);

    // scheme ":" - the scheme starts with a letter and ends at the first ':' before any of "/?#".
    std::size_t colon = 0;
    while (colon < s.size() && s[colon] != ':' && s[colon] != '/' && s[colon] != '?' && s[colon] != '#') ++colon;
    // Empty text stops at colon == 0, before s[0] is looked at.
    if (colon == 0 || colon == s.size() || s[colon] != ':' || !IsAlpha(s[0])) {
        error = "Invalid URI: the address is not absolute (no scheme): " + s;
        return false;
    }
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = s[i];
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') {
            error = "Invalid URI: the scheme holds an invalid character: " + s;
            return false;
        }
    }
    const std::string scheme = Lowered(s.substr(0, colon));
    const bool web = scheme == "http" || scheme == "https";
    std::string rest = s.substr(colon + 1);

    bool hasAuthority = false;
    std::string authority;
    if (rest.rfind("//", 0) == 0) {
        hasAuthority = true;
        const std::size_t end = rest.find_first_of("/?#", 2);
        authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        rest.erase(0, end == std::string::npos ? rest.size() : end);
        // The host (after any user information) is case-insensitive.
        authority = EscapeComponent(authority, ":@!$&'()*+,;=[]");
        // The last '@' ends the user information, whose letter case is kept: "Me@HOST" becomes
        // "Me@host".
        const std::size_t at = authority.rfind('@');
        const std::size_t hostStart = at == std::string::npos ? 0 : at + 1;
        authority = authority.substr(0, hostStart) + Lowered(authority.substr(hostStart));
        // This copy loses its port only for the empty-host test; `authority` keeps it. A bracketed
        // host is cut at ']' because its own colons are not port separators.
        std::string host = authority.substr(hostStart);
        if (!host.empty() && host[0] == '[') {
            host = host.substr(0, host.find(']') == std::string::npos ? host.size() : host.find(']') + 1);
        } else if (const std::size_t port = host.rfind(':'); port != std::string::npos) {
            host.erase(port);
        }
        if (web && host.empty()) {
            error = "Invalid URI: the address has no host: " + s;
            return false;
        }
    } else if (web) {
        error = "Invalid URI: the address has no host: " + s;
        return false;
    }

    // The fragment goes first because a '?' behind '#' belongs to it: "a#b?c" has no query.
    const std::size_t hash = rest.find('#');
    const std::string fragment = hash == std::string::npos ? std::string() : rest.substr(hash + 1);
    rest.erase(hash == std::string::npos ? rest.size() : hash);
    const std::size_t question = rest.find('?');
    const std::string query = question == std::string::npos ? std::string() : rest.substr(question + 1);
    std::string path = rest.substr(0, question);

    if (hasAuthority || (!path.empty() && path[0] == '/')) path = RemoveDotSegments(path);
    if (hasAuthority && path.empty()) path = "/";
    // Without an authority a path may not start with "//", which would read as one (RFC 3986 5.3).
    if (!hasAuthority && path.rfind("//", 0) == 0) path = "/." + path;

    normalised = scheme + ":";
    if (hasAuthority) normalised += "//" + authority;
    normalised += EscapeComponent(path, "/:@!$&'()*+,;=");
    // The position is tested, not the text, so a bare "?" or "#" at the end survives.
    if (question != std::string::npos) normalised += "?" + EscapeComponent(query, "/?:@!$&'()*+,;=");
    if (hash != std::string::npos) normalised += "#" + EscapeComponent(fragment, "/?:@!$&'()*+,;=");
    return true;
}

std::string Uri::FromFilePath(const std::string& path) {
    std::size_t start = 0;
    while (start < path.size() && path[start] == '/') ++start;
    return "file:///" + Escape(path.substr(start), "/");
}

}  // namespace engine
