#include "Lang.h"

namespace Orv {

std::shared_ptr<Lang> Lang::s_instance;

void Lang::Unload() {
    if (s_instance) s_instance->m_table.clear();
    s_instance.reset();
}

bool Lang::IsLoaded() { return s_instance != nullptr; }

std::map<std::string, std::string>& Lang::Table() {
    if (!s_instance) s_instance = std::make_shared<Lang>();
    return s_instance->m_table;
}

}  // namespace Orv
