#pragma once
// The word filter's steps read plainly, for checking and timing the filter against: every
// occurrence found by scanning from the start, first occurrences by a search per unit, every
// word tried in list order.
#include <string>
#include <vector>

namespace filterref {

inline std::vector<std::u16string> Split(const std::u16string& list) {
    std::vector<std::u16string> out(1);
    for (char16_t c : list) {
        if (c == u',') out.emplace_back();
        else out.back().push_back(c);
    }
    return out;
}

inline bool FuzzyPlain(const std::u16string& text, const std::u16string& word) {
    size_t last = 0;
    for (char16_t c : word) {
        const size_t at = text.find(c);
        if (at == std::u16string::npos || at < last) return false;
        last = at;
    }
    return true;
}

inline bool HasPlain(const std::u16string& text, const std::vector<std::u16string>& words, bool fuzzy) {
    if (text.empty()) return false;
    for (const auto& w : words) {
        if (w.empty()) continue;
        if (text.find(w) != std::u16string::npos || (fuzzy && FuzzyPlain(text, w))) return true;
    }
    return false;
}

inline std::u16string FilterPlain(std::u16string text, const std::vector<std::u16string>& words, bool fuzzy) {
    for (const auto& w : words) {
        if (w.empty()) continue;
        std::u16string out;
        for (size_t i = 0; i < text.size();) {
            if (text.compare(i, w.size(), w) == 0) {
                out.append(w.size(), u'*');
                i += w.size();
            } else {
                out.push_back(text[i++]);
            }
        }
        text = out;
        if (fuzzy && FuzzyPlain(text, w))
            for (char16_t& c : text)
                if (w.find(c) != std::u16string::npos) c = u'*';
    }
    return text;
}

}  // namespace filterref
