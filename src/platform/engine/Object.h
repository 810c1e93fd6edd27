#pragma once
// The base of everything the engine owns. Objects are held by std::shared_ptr; a destroyed
// object keeps its memory while referenced but reads as absent through IsAlive.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // Unique for the process, never reused; stable after destruction, so a destroyed
    // object stays usable as a map key.
    int64_t GetInstanceID() const { return m_instanceId; }
    bool IsDestroyed() const { return m_destroyed.load(std::memory_order_acquire); }

    // The engine's name for the run-time type (used by log texts and __tostring).
    virtual std::string GetTypeName() const { return "Object"; }
    std::string ToString() const;

    // Destroy at the end of the current frame phase (after `delay` seconds of scaled time).
    static void Destroy(const std::shared_ptr<Object>& obj, float delay = 0.0f);
    // Destroy now.
    static void DestroyImmediate(const std::shared_ptr<Object>& obj);

protected:
    friend class World;
    // Called once when the object is destroyed; subclasses tear down what they own.
    virtual void OnObjectDestroy() {}
    void MarkDestroyed() { m_destroyed.store(true, std::memory_order_release); }

private:
    std::string m_name;
    int64_t m_instanceId;
    std::atomic<bool> m_destroyed{false};
};

// The engine's equality: two destroyed objects compare as equal (both are "null"),
// otherwise identity.
bool ObjectEquals(const Object* a, const Object* b);

inline bool IsAlive(const Object* p) { return p != nullptr && !p->IsDestroyed(); }
template <class T>
inline bool IsAlive(const std::shared_ptr<T>& p) { return p && !p->IsDestroyed(); }
template <class T>
inline bool IsAlive(const std::weak_ptr<T>& p) { return IsAlive(p.lock()); }

}  // namespace engine
