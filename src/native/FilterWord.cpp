#include "FilterWord.h"

#include <unordered_map>

#include "files/FileUtils.h"
#include "files/Unicode.h"

namespace Orv {

std::shared_ptr<FilterWord> FilterWord::Singleton;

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

std::shared_ptr<FilterWord> FilterWord::CreateInstance() {
    if (!Singleton) Singleton = New();
    return Singleton;
}

void FilterWord::PurgeInstance() { Singleton.reset(); }

std::shared_ptr<FilterWord> FilterWord::New() {
    std::shared_ptr<FilterWord> filter(new FilterWord());
    filter->Init();
    return filter;
}

std::shared_ptr<FilterWord> FilterWord::WithList(const std::string& commaSeparated) {
    std::shared_ptr<FilterWord> filter(new FilterWord());
    filter->SetWords(commaSeparated);
    return filter;
}

void FilterWord::Init() {
    ++m_initCount;
    auto bytes = FileUtils::Instance()->GetDataFromFile("Lang/badwords.txt");
    if (!bytes) return;  // absent: the previous list stays
    SetWords(std::string(bytes->begin(), bytes->end()));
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
    m_words = std::move(words);
}

bool FilterWord::HasFilterWord(const std::optional<std::string>& strRes, bool fuzzy) const {
    if (!strRes || strRes->empty() || !m_words) return false;
    const std::u16string text = text::Utf8ToUtf16(*strRes);
    std::optional<FirstOccurrences> first;
    for (const std::u16string& word : *m_words) {
        if (word.empty()) continue;
        if (text.find(word) != std::u16string::npos) return true;
        if (fuzzy) {
            if (!first) first.emplace(text);
            if (first->Fuzzy(word)) return true;
        }
    }
    return false;
}

std::optional<std::string> FilterWord::Filter(const std::optional<std::string>& strRes, bool fuzzy) const {
    if (!strRes || strRes->empty() || !m_words) return strRes;
    std::u16string text = text::Utf8ToUtf16(*strRes);
    bool masked = false;
    std::optional<FirstOccurrences> first;
    for (const std::u16string& word : *m_words) {
        if (word.empty()) continue;
        if (MaskExact(text, word)) {
            masked = true;
            if (first) first->Rebuild(text);
        }
        if (!fuzzy) continue;
        if (!first) first.emplace(text);
        if (first->Fuzzy(word) && MaskUnits(text, word)) {
            masked = true;
            first->Rebuild(text);
        }
    }
    // Unchanged text keeps its bytes (invalid UTF-8 included); a masked one is re-encoded, a
    // surrogate half left alone by a mask reading as U+FFFD.
    return masked ? text::Utf16ToUtf8(text) : *strRes;
}

}  // namespace Orv
