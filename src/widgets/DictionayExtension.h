#pragma once
#include <string>
#include <utility>
#include <vector>

#include "collections/StringDictionary.h"

#include "lua/Ref.h"

namespace Orv {

class DictionayExtension {
public:
    // A new script table on the script host's state with every key and value as texts, in the
    // dictionary's order (a null value leaves its field nil); the caller releases it. An empty handle when no runtime is open.
    static lua::TableRef ToTable(const collections::StringDictionary& map);
    // A new dictionary of the pairs, in their order; a key given twice is refused
    // (std::invalid_argument).
    static collections::StringDictionary ToDictionary(const std::vector<std::pair<std::string, std::string>>& pairs);
};

}  // namespace Orv
