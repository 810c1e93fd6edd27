#include "FilterWord.h"

#include <algorithm>
#include <unordered_map>

#include "files/Unicode.h"

namespace Orv {

namespace {

constexpr char16_t kStar = u'*';

// Where each code unit first occurs in a text; the fuzzy test reads only first occurrences.
class FirstOccurrences {
public:
    explicit FirstOccurrences(const std::u16string& text) { Rebuild(text); }
    void Rebuild(const std::u16string& text) {
        m_first.clear();
        for (size_t i = 0; i < text.size(); ++i) m_first.emplace(text[i], i);  // keeps the first
    }
    // Each unit of the word, in order, first occurs in the text no earlier than the one before.
    bool Fuzzy(const std::u16string& word) const {
        size_t last = 0;
        for (char16_t c : word) {
            auto it = m_first.find(c);
            if (it == m_first.end() || it->second < last) return false;
            last = it->second;
        }
        return true;
    }

private:
    std::unordered_map<char16_t, size_t> m_first;
};

// Replaces every occurrence, left to right and not overlapping, going on after the stars it
// put in (so a word made of stars cannot loop). True when anything was replaced.
bool MaskExact(std::u16string& text, const std::u16string& word) {
    if (word.find_first_not_of(kStar) == std::u16string::npos) return false;  // stars over stars
    bool any = false;
    for (size_t at = text.find(word); at != std::u16string::npos; at = text.find(word, at + word.size())) {
        text.replace(at, word.size(), word.size(), kStar);
        any = true;
    }
    return any;
}

bool MaskUnits(std::u16string& text, const std::u16string& word) {
    bool any = false;
    for (char16_t& c : text) {
        if (c != kStar && word.find(c) != std::u16string::npos) {
            c = kStar;
            any = true;
        }
    }
    return any;
}

}  // namespace

// An Aho-Corasick automaton over the list's non-empty words (UTF-16 units). Matching walks
// the text once and reports the list positions of the words it holds, in list order.
class WordAutomaton {
public:
    explicit WordAutomaton(const std::vector<std::u16string>& words) : m_nodes(1) {
        for (size_t i = 0; i < words.size(); ++i) {
            if (words[i].empty()) continue;
            int node = 0;
            for (char16_t c : words[i]) {
                int next = Child(node, c);
                if (next < 0) {
                    next = static_cast<int>(m_nodes.size());
                    m_nodes.emplace_back();
                    auto& kids = m_nodes[static_cast<size_t>(node)].next;
                    kids.insert(std::lower_bound(kids.begin(), kids.end(), std::make_pair(c, 0)), {c, next});
                }
                node = next;
            }
            m_nodes[static_cast<size_t>(node)].words.push_back(i);
        }
        m_wordCount = words.size();
        Link();
    }

    // The positions of the words the text holds, ascending.
    std::vector<size_t> Find(const std::u16string& text) const {
        std::vector<char> seen(m_wordCount, 0);
        int node = 0;
        for (char16_t c : text) {
            node = Step(node, c);
            for (int out = m_nodes[static_cast<size_t>(node)].words.empty() ? m_nodes[static_cast<size_t>(node)].output : node;
                 out > 0; out = m_nodes[static_cast<size_t>(out)].output)
                for (size_t w : m_nodes[static_cast<size_t>(out)].words) seen[w] = 1;
        }
        std::vector<size_t> found;
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i]) found.push_back(i);
        return found;
    }

private:
    struct Node {
        std::vector<std::pair<char16_t, int>> next;  // sorted by unit
        std::vector<size_t> words;                   // the words ending here
        int fail = 0;
        int output = 0;  // the nearest node down the failure chain where a word ends (0: none)
    };

    int Child(int node, char16_t c) const {
        const auto& kids = m_nodes[static_cast<size_t>(node)].next;
        auto it = std::lower_bound(kids.begin(), kids.end(), std::make_pair(c, 0));
        return it != kids.end() && it->first == c ? it->second : -1;
    }
    int Step(int node, char16_t c) const {
        for (;;) {
            const int next = Child(node, c);
            if (next >= 0) return next;
            if (node == 0) return 0;
            node = m_nodes[static_cast<size_t>(node)].fail;
        }
    }
    // Failure and output links, breadth first.
    void Link() {
        std::vector<int> queue;
        for (const auto& [c, child] : m_nodes[0].next) queue.push_back(child);
        for (size_t head = 0; head < queue.size(); ++head) {
            const int node = queue[head];
            for (const auto& [c, child] : m_nodes[static_cast<size_t>(node)].next) {
                const int fail = Step(m_nodes[static_cast<size_t>(node)].fail, c);
                Node& n = m_nodes[static_cast<size_t>(child)];
                n.fail = fail;
                n.output = m_nodes[static_cast<size_t>(fail)].words.empty() ? m_nodes[static_cast<size_t>(fail)].output : fail;
                queue.push_back(child);
            }
        }
    }

    std::vector<Node> m_nodes;
    size_t m_wordCount = 0;
};

std::shared_ptr<FilterWord> FilterWord::WithList(const std::string& commaSeparated) {
    std::shared_ptr<FilterWord> filter(new FilterWord());
    filter->SetWords(commaSeparated);
    return filter;
}

void FilterWord::SetWords(const std::string& commaSeparated) {
    const std::u16string text = text::Utf8ToUtf16(commaSeparated);
    std::vector<std::u16string> words;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(u',', start);
        words.push_back(text.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start));
        if (comma == std::u16string::npos) break;
        start = comma + 1;
    }
    m_automaton = std::make_shared<WordAutomaton>(words);
    m_starWords.clear();
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].find(kStar) != std::u16string::npos) m_starWords.push_back(i);
    m_words = std::move(words);
}

bool FilterWord::HasFilterWord(const std::optional<std::string>& strRes, bool fuzzy) const {
    if (!strRes || strRes->empty() || !m_words) return false;
    const std::u16string text = text::Utf8ToUtf16(*strRes);
    // Whether any word is held does not depend on the order the list is tried in.
    if (!m_automaton->Find(text).empty()) return true;
    if (!fuzzy) return false;
    const FirstOccurrences first(text);
    for (const std::u16string& word : *m_words)
        if (!word.empty() && first.Fuzzy(word)) return true;
    return false;
}

std::optional<std::string> FilterWord::Filter(const std::optional<std::string>& strRes, bool fuzzy) const {
    if (!strRes || strRes->empty() || !m_words) return strRes;
    std::u16string text = text::Utf8ToUtf16(*strRes);
    // Masking only writes stars, so the words the masked text can hold are those the original
    // holds and those holding a star; the others are skipped for the exact step.
    std::vector<size_t> candidates = m_automaton->Find(text);
    if (!m_starWords.empty()) {
        std::vector<size_t> merged;
        std::set_union(candidates.begin(), candidates.end(), m_starWords.begin(), m_starWords.end(), std::back_inserter(merged));
        candidates = std::move(merged);
    }
    bool masked = false;
    std::optional<FirstOccurrences> first;
    if (fuzzy) first.emplace(text);
    size_t next = 0;  // the next candidate, in list order
    const auto& words = *m_words;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::u16string& word = words[i];
        if (word.empty()) continue;
        if (next < candidates.size() && candidates[next] == i) {
            ++next;
            if (MaskExact(text, word)) {
                masked = true;
                if (first) first->Rebuild(text);
            }
        }
        if (first && first->Fuzzy(word) && MaskUnits(text, word)) {
            masked = true;
            first->Rebuild(text);
        }
    }
    // Unchanged text keeps its bytes (invalid UTF-8 included); a masked one is re-encoded, a
    // surrogate half left alone by a mask reading as U+FFFD.
    return masked ? text::Utf16ToUtf8(text) : *strRes;
}

}  // namespace Orv
