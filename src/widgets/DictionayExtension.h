#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lua/Ref.h"

namespace Orv {

class DictionayExtension {
public:
    // A new script table on the script host's state with every key and value as texts; the
    // caller releases it. An empty handle when no runtime is open.
    static lua::TableRef ToTable(const std::map<std::string, std::string>& map);
    // A new map of the pairs; a key given twice is refused (std::invalid_argument).
    static std::map<std::string, std::string> ToDictionary(const std::vector<std::pair<std::string, std::string>>& pairs);
};

}  // namespace Orv
