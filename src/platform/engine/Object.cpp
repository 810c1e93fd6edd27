/*
 * Hands out instance ids from one atomic counter and compares objects by liveness before identity.
 */
#include "Object.h"

namespace engine {

namespace {
std::atomic<int64_t> g_nextInstanceId{1};
}

Object::Object() : Object(std::string()) {}

// Relaxed order is enough, since only the uniqueness of the number matters.
Object::Object(std::string name)
    : m_name(std::move(name)), m_instanceId(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::~Object() = default;

std::string Object::ToString() const {
    return m_name + " (" + GetTypeName() + ")";
}

bool ObjectEquals(const Object* a, const Object* b) {
    const bool aliveA = IsAlive(a);
    const bool aliveB = IsAlive(b);
    // With one side dead the answer is false; null and a destroyed object are equal.
    if (!aliveA || !aliveB) return aliveA == aliveB;
    return a == b;
}

}  // namespace engine
