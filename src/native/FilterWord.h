#pragma once
// The word filter and its word list "Lang/badwords.txt".
#include <memory>
#include <string>
#include <vector>

namespace Orv {

class FilterWord {
public:
    // The single filter; the first call makes it and loads the word list.
    static std::shared_ptr<FilterWord> CreateInstance();
    // Reloads the word list; when the file is absent the previous list stays.
    void Init();
    const std::vector<std::string>& Words() const { return m_words; }
    int InitCount() const { return m_initCount; }

private:
    FilterWord() = default;
    std::vector<std::string> m_words;
    int m_initCount = 0;
};

}  // namespace Orv
