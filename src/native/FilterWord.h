#pragma once
// The word filter over the content's "Lang/badwords.txt": tests and masks player text.
// Matching compares UTF-16 code units, case-sensitive; a masked unit becomes "*".
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orv {

class WordAutomaton;

class FilterWord {
public:
    // The single filter; the first call makes it and loads the word list.
    static std::shared_ptr<FilterWord> CreateInstance();
    // Forgets the single filter; the next CreateInstance makes and loads a new one.
    static void PurgeInstance();
    // A filter of its own (not the single one), with the list read at once.
    static std::shared_ptr<FilterWord> New();

    // Reloads the word list; when the file is absent the previous list stays.
    void Init();
    // Whether the text holds a word (or, fuzzy, a word's characters in order of first occurrence).
    bool HasFilterWord(const std::optional<std::string>& strRes, bool fuzzy) const;
    // The text with every word masked; a text with nothing masked comes back byte for byte,
    // null stays null.
    std::optional<std::string> Filter(const std::optional<std::string>& strRes, bool fuzzy) const;

    // The list as read (empty pieces included); null until a list was read.
    const std::optional<std::vector<std::u16string>>& Words() const { return m_words; }
    // A filter over the given list (the file's form: words between commas), reading no file.
    static std::shared_ptr<FilterWord> WithList(const std::string& commaSeparated);
    void SetWords(const std::string& commaSeparated);
    int InitCount() const { return m_initCount; }

private:
    FilterWord() = default;
    static std::shared_ptr<FilterWord> Singleton;

    std::optional<std::vector<std::u16string>> m_words;
    // Finds, in one pass over a text, every word of the list that it holds; made with the list.
    std::shared_ptr<const WordAutomaton> m_automaton;
    // The words holding "*": masking can make a text hold them where it did not before.
    std::vector<size_t> m_starWords;
    int m_initCount = 0;
};

}  // namespace Orv
