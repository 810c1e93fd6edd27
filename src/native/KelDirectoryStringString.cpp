/*
 * Wraps a shared string dictionary, refusing null keys and a null replacement.
 */
#include "KelDirectoryStringString.h"

#include <stdexcept>

#include "widgets/DictionayExtension.h"

namespace Orv {

// Only the key must be present; a null value is passed on.
void KelDirectoryStringString::Add(const std::optional<std::string>& key, const std::optional<std::string>& val) {
    if (!key) throw std::invalid_argument("KelDirectoryStringString.Add: the key is null");
    _data->Add(*key, val);
}

lua::TableRef KelDirectoryStringString::ToTable() const { return DictionayExtension::ToTable(*_data); }

// The dictionary is shared, not copied, so changes through the caller's pointer show here too.
void KelDirectoryStringString::SetData(std::shared_ptr<StringDictionary> data) {
    if (!data) throw std::invalid_argument("KelDirectoryStringString.Data: the dictionary is null");
    _data = std::move(data);
}

}  // namespace Orv
