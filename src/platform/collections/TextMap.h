#pragma once
// A map from text keys to values, held by std::shared_ptr wherever it is kept, so that every
// holder (a cache, a script) reads and writes the one map. Keys keep their order of sorting.
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace collections {

template <class V>
class TextMap {
public:
    using Value = V;

    int Count() const { return static_cast<int>(m_items.size()); }
    bool ContainsKey(const std::string& key) const { return m_items.count(key) != 0; }
    // The value under the key, or V{} (null) when there is none.
    V Get(const std::string& key) const {
        auto it = m_items.find(key);
        return it == m_items.end() ? V{} : it->second;
    }
    const V* Find(const std::string& key) const {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : &it->second;
    }
    // Adds or replaces.
    void Set(const std::string& key, V value) { m_items[key] = std::move(value); }
    // False (nothing changed) when the key is there already.
    bool Add(const std::string& key, V value) { return m_items.emplace(key, std::move(value)).second; }
    bool Remove(const std::string& key) { return m_items.erase(key) != 0; }
    void Clear() { m_items.clear(); }
    std::vector<std::string> Keys() const {
        std::vector<std::string> out;
        out.reserve(m_items.size());
        for (const auto& [k, v] : m_items) out.push_back(k);
        return out;
    }
    const std::map<std::string, V>& items() const { return m_items; }

private:
    std::map<std::string, V> m_items;
};

}  // namespace collections
