#include "FilterWord.h"

#include "files/FileUtils.h"

namespace Orv {

std::shared_ptr<FilterWord> FilterWord::CreateInstance() {
    static std::shared_ptr<FilterWord> s_instance;
    if (!s_instance) {
        s_instance.reset(new FilterWord());
        s_instance->Init();
    }
    return s_instance;
}

void FilterWord::Init() {
    ++m_initCount;
    auto bytes = FileUtils::Instance()->GetDataFromFile("Lang/badwords.txt");
    if (!bytes) return;  // absent: the previous list stays
    std::string text(bytes->begin(), bytes->end());
    std::vector<std::string> words;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        words.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    m_words = std::move(words);
}

}  // namespace Orv
