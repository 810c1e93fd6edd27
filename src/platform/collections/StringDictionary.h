#pragma once
// A text-to-text dictionary that keeps insertion order and unique keys; a value may be null.
// The one dictionary type of the native library's protocol, the Java side and the scripts:
// its order is the order in which pairs reach the other side.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace collections {

class StringDictionary {
public:
    using Value = std::optional<std::string>;
    using Pair = std::pair<std::string, Value>;
    using const_iterator = std::vector<Pair>::const_iterator;

    StringDictionary() = default;
    // Pairs in order; a repeated key throws, as Add does.
    StringDictionary(std::initializer_list<Pair> pairs) {
        for (const Pair& p : pairs) Add(p.first, p.second);
    }

    // Appends a pair; a key already present throws std::invalid_argument and changes nothing.
    void Add(const std::string& key, Value value) {
        if (Index(key) != npos) throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
        Append(key, std::move(value));
    }
    // Appends when the key is new, replaces the value in place otherwise (order unchanged).
    void Set(const std::string& key, Value value) {
        const size_t i = Index(key);
        if (i == npos) Append(key, std::move(value));
        else m_pairs[i].second = std::move(value);
    }
    // Appends the pair unless the key is present; true when it was added.
    bool TryAdd(const std::string& key, Value value) {
        if (Index(key) != npos) return false;
        Append(key, std::move(value));
        return true;
    }
    // The value of a key, or null when the key is absent.
    const Value* Find(const std::string& key) const {
        const size_t i = Index(key);
        return i == npos ? nullptr : &m_pairs[i].second;
    }
    bool ContainsKey(const std::string& key) const { return Index(key) != npos; }
    // Removes the pair; the others keep their order. False when the key is absent.
    bool Remove(const std::string& key) {
        const size_t i = Index(key);
        if (i == npos) return false;
        m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(i));
        if (!m_index.empty()) Reindex();
        return true;
    }
    void Clear() {
        m_pairs.clear();
        m_index.clear();
    }

    size_t Count() const { return m_pairs.size(); }
    bool empty() const { return m_pairs.empty(); }
    size_t size() const { return m_pairs.size(); }
    const_iterator begin() const { return m_pairs.begin(); }
    const_iterator end() const { return m_pairs.end(); }
    const Pair& At(size_t i) const { return m_pairs.at(i); }

    // Equal when they hold the same pairs in the same order.
    friend bool operator==(const StringDictionary& a, const StringDictionary& b) { return a.m_pairs == b.m_pairs; }

private:
    static constexpr size_t npos = static_cast<size_t>(-1);
    // Small dictionaries (the usual case) are searched in place; larger ones keep a hash index.
    static constexpr size_t kIndexFrom = 16;

    size_t Index(const std::string& key) const {
        if (!m_index.empty()) {
            auto it = m_index.find(key);
            return it == m_index.end() ? npos : it->second;
        }
        for (size_t i = 0; i < m_pairs.size(); ++i)
            if (m_pairs[i].first == key) return i;
        return npos;
    }
    void Append(const std::string& key, Value value) {
        m_pairs.emplace_back(key, std::move(value));
        if (!m_index.empty()) m_index.emplace(key, m_pairs.size() - 1);
        else if (m_pairs.size() >= kIndexFrom) Reindex();
    }
    void Reindex() {
        m_index.clear();
        if (m_pairs.size() < kIndexFrom) return;
        for (size_t i = 0; i < m_pairs.size(); ++i) m_index.emplace(m_pairs[i].first, i);
    }

    std::vector<Pair> m_pairs;
    std::unordered_map<std::string, size_t> m_index;
};

}  // namespace collections
