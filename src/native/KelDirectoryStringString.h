#pragma once
// The string dictionary that scripts build and read: pairs in insertion order, unique keys.
// Native dictionaries arrive as one.
#include <memory>
#include <optional>
#include <string>

#include "lua/Ref.h"
#include "native/NativeHelper.h"

namespace Orv {

class KelDirectoryStringString {
public:
    KelDirectoryStringString() : _data(std::make_shared<StringDictionary>()) {}

    // Throws for a null key or a key already present, leaving the dictionary as it was.
    void Add(const std::optional<std::string>& key, const std::optional<std::string>& val);
    // A new table on the script host's state with one string field per pair.
    lua::TableRef ToTable() const;

    const std::shared_ptr<StringDictionary>& Data() const { return _data; }
    // Replacing it with null would leave the object without a dictionary: refused.
    void SetData(std::shared_ptr<StringDictionary> data);

private:
    std::shared_ptr<StringDictionary> _data;
};

}  // namespace Orv
