/*
 * Constructing the object installs a hook that appends to a list under a mutex, and destroying it
 * removes the hook by its token. The queries search a copy of the list, so the lock is held only
 * for the copying and a message logged meanwhile is missed by the query under way.
 */
#pragma once
// Records every engine log message while it lives.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Debug.h"

namespace testsupport {

class LogCapture {
public:
    struct Entry {
        std::string message;
        std::string stack;
        engine::LogType type;
    };

    LogCapture() {
        // The hook keeps this, so the object must stay at its address until the destructor; the
        // mutex member already rules out copying.
        m_token = engine::Debug::AddLogHook([this](const std::string& m, const std::string& s, engine::LogType t) {
            std::lock_guard<std::mutex> l(m_lock);
            m_entries.push_back({m, s, t});
        });
    }
    ~LogCapture() { engine::Debug::RemoveLogHook(m_token); }

    std::vector<Entry> Entries() const {
        std::lock_guard<std::mutex> l(m_lock);
        return m_entries;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (auto& e : Entries()) out.push_back(e.message);
        return out;
    }
    int Count(engine::LogType type) const {
        auto e = Entries();
        return static_cast<int>(std::count_if(e.begin(), e.end(), [&](auto& x) { return x.type == type; }));
    }
    bool Contains(const std::string& fragment) const {
        // Looks at entries of any type, and an empty fragment matches as soon as there is one
        // entry.
        for (auto& e : Entries())
            if (e.message.find(fragment) != std::string::npos) return true;
        return false;
    }
    bool Has(engine::LogType type, const std::string& exact) const {
        for (auto& e : Entries())
            if (e.type == type && e.message == exact) return true;
        return false;
    }
    void Clear() {
        std::lock_guard<std::mutex> l(m_lock);
        m_entries.clear();
    }

private:
    int64_t m_token;
    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
};

}  // namespace testsupport
