#pragma once
// The enabled components of one kind, in the order they were enabled (cameras, event systems):
// added on enable, removed on disable, never keeping a component alive. Main thread only.
#include <algorithm>
#include <memory>
#include <vector>

#include "Object.h"

namespace engine {

template <class T>
class EnabledList {
public:
    void Add(const std::shared_ptr<T>& c) { m_items.push_back(c); }
    // Also drops entries whose component is gone.
    void Remove(const T* c) {
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                     [c](const std::weak_ptr<T>& w) {
                                         auto p = w.lock();
                                         return !p || p.get() == c;
                                     }),
                      m_items.end());
    }
    std::vector<std::shared_ptr<T>> Live() const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& w : m_items)
            if (auto c = w.lock(); IsAlive(c)) out.push_back(std::move(c));
        return out;
    }

private:
    std::vector<std::weak_ptr<T>> m_items;
};

}  // namespace engine
