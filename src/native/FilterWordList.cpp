#include "FilterWord.h"

#include "files/FileUtils.h"

// The single filter and the content's word list; the matching itself needs no files.
namespace Orv {

std::shared_ptr<FilterWord> FilterWord::Singleton;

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

void FilterWord::Init() {
    ++m_initCount;
    auto bytes = FileUtils::Instance()->GetDataFromFile("Lang/badwords.txt");
    if (!bytes) return;  // absent: the previous list stays
    SetWords(std::string(bytes->begin(), bytes->end()));
}

}  // namespace Orv
