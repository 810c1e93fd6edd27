/*
 * Works on paths purely as text: it unifies separators, compares prefixes at folder boundaries,
 * joins two parts and resolves "." and "..". ResolveInside does the strict work, walking the path
 * segment by segment, and StaysInside builds on it by also refusing a path that resolves to the
 * folder itself.
 */
#include "PathUtil.h"

#include <algorithm>
#include <cctype>

namespace Orv::pathutil {

std::string Normalise(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool IsUnder(std::string_view path, std::string_view folder) {
    if (!StartsWith(path, folder)) return false;
    // An empty folder contains any path; testing that before back() matters, because back() on an
    // empty view is undefined. Past this line path is longer than folder, so the index below is in
    // range.
    if (path.size() == folder.size() || folder.empty() || folder.back() == '/') return true;
    return path[folder.size()] == '/';
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool Contains(std::string_view text, std::string_view fragment) {
    return text.find(fragment) != std::string_view::npos;
}

std::string Join(std::string_view root, std::string_view path) {
    if (root.empty()) return std::string(path);
    if (path.empty()) return std::string(root);
    std::string out(root);
    if (out.back() != '/') out += '/';
    out.append(path);
    return out;
}

bool ResolveInside(std::string_view relative, std::vector<std::string>& segments) {
    segments.clear();
    const std::string p = Normalise(relative);
    if (!p.empty() && p.front() == '/') return false;
    // A drive prefix ("C:") is absolute on some platforms; refuse it everywhere.
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) return false;
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string_view part(p.data() + start, end - start);
        // "a/../b" pushes "a", pops it and ends as {"b"}; "a/../../b" meets its second ".." with
        // nothing left to pop and fails. A false result therefore leaves the list empty.
        if (part == "..") {
            if (segments.empty()) return false;
            segments.pop_back();
        } else if (!part.empty() && part != ".") {
            segments.emplace_back(part);
        }
        start = end + 1;
    }
    return true;
}

bool StaysInside(std::string_view relative) {
    std::vector<std::string> segments;
    return ResolveInside(relative, segments) && !segments.empty();
}

}  // namespace Orv::pathutil
