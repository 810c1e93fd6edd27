#include "FilterWord.h"

namespace Orv {

std::shared_ptr<FilterWord> FilterWord::CreateInstance() {
    static std::shared_ptr<FilterWord> s_instance;
    if (!s_instance) {
        s_instance.reset(new FilterWord());
        s_instance->Init();
    }
    return s_instance;
}

void FilterWord::Init() { ++m_initCount; }

}  // namespace Orv
