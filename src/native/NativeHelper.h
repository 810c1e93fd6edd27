#pragma once
// Crossing the native library's boundary with string dictionaries.
#include <memory>
#include <optional>
#include <string>

#include "collections/StringDictionary.h"
#include "zaruzer/Entries.h"

namespace Orv {

using StringDictionary = collections::StringDictionary;
class KelDirectoryStringString;

class NativeHelper {
public:
    // A new library dictionary with every pair in order; null gives the handle 0 and makes none.
    // The handle is never released here: dictionaries belong to the library.
    static ZDict ToDictionary(const StringDictionary* dictionary);
    static ZDict ToDictionary(const std::shared_ptr<StringDictionary>& dictionary) { return ToDictionary(dictionary.get()); }
    // Reads a library dictionary during the call that delivers it. The handle 0 gives an empty
    // dictionary without a library call. A null or repeated key skips that pair with a warning.
    static std::shared_ptr<KelDirectoryStringString> ParseDictionary(ZDict handle);
    static void ReadDictionary(ZDict handle, StringDictionary& out);

    static ZDict DictionaryMake();
    static void DictionaryAdd(ZDict handle, const std::string& key, const std::optional<std::string>& value);
};

}  // namespace Orv
