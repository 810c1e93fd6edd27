/*
 * Copies string dictionaries into and out of the native library's handles. Outgoing pairs are
 * added one by one to a new handle; incoming ones are walked with a library iterator, and
 * ParseDictionary wraps that walk in a fresh object.
 */
#include "NativeHelper.h"

#include "engine/Debug.h"
#include "native/KelDirectoryStringString.h"
#include "native/NativeLibrary.h"

namespace Orv {

ZDict NativeHelper::ToDictionary(const StringDictionary* dictionary) {
    if (!dictionary) return nullptr;
    ZDict handle = zaruzer::CDictionaryMake();
    // A missing value crosses as a null pointer, which stays distinct from an empty text.
    for (const auto& [key, value] : *dictionary) zaruzer::CDictionaryAdd(handle, key.c_str(), value ? value->c_str() : nullptr);
    return handle;
}

// Adds to whatever out already holds, so a key present beforehand counts as repeated and keeps its
// old value.
void NativeHelper::ReadDictionary(ZDict handle, StringDictionary& out) {
    if (!handle) return;
    ZIter it = zaruzer::CDictionayAllKeys(handle);
    while (zaruzer::CDictionayHasNext(handle, it) == 1) {
        ZKey keyPointer = zaruzer::CDictionayNextKey(handle, it);
        std::optional<std::string> key = zaruzer::TakeText(zaruzer::Safe2String(keyPointer));
        // Both texts are taken before the key is checked, so a skipped pair still has its library
        // copies freed.
        std::optional<std::string> value = zaruzer::TakeText(zaruzer::CDictionayNextStringValue(handle, it, keyPointer));
        if (!key) {
            engine::Debug::LogWarning("NativeHelper.ParseDictionary: a pair with a null key was skipped");
        } else if (!out.TryAdd(*key, std::move(value))) {
            engine::Debug::LogWarning("NativeHelper.ParseDictionary: a repeated key was skipped: " + *key);
        }
    }
}

std::shared_ptr<KelDirectoryStringString> NativeHelper::ParseDictionary(ZDict handle) {
    auto out = std::make_shared<KelDirectoryStringString>();
    ReadDictionary(handle, *out->Data());
    return out;
}

ZDict NativeHelper::DictionaryMake() { return zaruzer::CDictionaryMake(); }

void NativeHelper::DictionaryAdd(ZDict handle, const std::string& key, const std::optional<std::string>& value) {
    zaruzer::CDictionaryAdd(handle, key.c_str(), value ? value->c_str() : nullptr);
}

}  // namespace Orv
