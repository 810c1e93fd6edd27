#pragma once
// Private to the engine: a notice's subscribers, each under the token its Add returned. Raise
// calls them in the order added over a copy of the list (a handler may add or remove handlers,
// or raise again); one that throws is logged the engine's way and the rest still run.
// Main thread only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "World.h"

namespace engine {

template <class Signature>
class HandlerList {
public:
    using Handler = std::function<Signature>;

    int64_t Add(Handler handler) {
        const int64_t token = m_nextToken++;
        m_handlers.emplace_back(token, std::move(handler));
        return token;
    }
    void Remove(int64_t token) {
        m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(), [&](const auto& h) { return h.first == token; }),
                         m_handlers.end());
    }
    template <class... Args>
    void Raise(const Args&... args) const {
        const auto handlers = m_handlers;
        for (const auto& h : handlers)
            if (h.second) World::Guarded([&] { h.second(args...); });
    }

private:
    std::vector<std::pair<int64_t, Handler>> m_handlers;
    int64_t m_nextToken = 1;
};

}  // namespace engine
