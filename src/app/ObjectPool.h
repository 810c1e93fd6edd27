#pragma once
// A generic pool: items of one kind made by a factory, kept in a list of slots and handed out
// in rotation. A slot's item is set once, when the slot is made; the lookup holds exactly the
// items handed out and not yet given back. Main thread only.
//
// "Null" here is the item type's own empty value (a null pointer), not the engine's notion of a
// destroyed object: a destroyed engine object is still an item, and the caller decides what to
// do with it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Debug.h"
#include "engine/Object.h"

namespace Orv {

namespace detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};

template <class T>
bool IsNullItem(const T& item) {
    if constexpr (IsSharedPtr<T>::value || std::is_pointer_v<T>) return item == nullptr;
    else return false;
}

// The text form of an item in log lines: nothing for null, an engine object's own text.
template <class T>
std::string ItemText(const T& item) {
    if constexpr (IsSharedPtr<T>::value || std::is_pointer_v<T>) {
        if (!item) return std::string();
        if constexpr (std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_reference_t<decltype(*item)>>>)
            return item->ToString();
        else return typeid(*item).name();
    } else {
        std::ostringstream out;
        out << item;
        return out.str();
    }
}

}  // namespace detail

template <class T>
class ObjectPoolContainer {
public:
    explicit ObjectPoolContainer(T item) : m_item(std::move(item)) {}

    const T& Item() const { return m_item; }
    bool Used() const { return m_used; }
    void Consume() { m_used = true; }
    void Release() { m_used = false; }

private:
    T m_item;
    bool m_used = false;
};

template <class T>
class ObjectPool {
public:
    using Container = ObjectPoolContainer<T>;
    using ContainerPtr = std::shared_ptr<Container>;
    using Factory = std::function<T()>;

    ObjectPool(Factory factoryFunc, int32_t initialSize) : m_factoryFunc(std::move(factoryFunc)) {
        const std::size_t capacity = initialSize > 0 ? static_cast<std::size_t>(initialSize) : 0;
        m_list.reserve(capacity);
        m_lookupDic.reserve(capacity);
        Warm(initialSize);
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    void Warm(int32_t capacity) {
        for (int32_t i = 0; i < capacity; ++i) CreateConatiner();
    }

    ContainerPtr CreateConatiner() {
        auto container = std::make_shared<Container>(m_factoryFunc());
        m_list.push_back(container);
        return container;
    }

    // A free item: the scan visits each slot once, starting after the slot visited last and
    // wrapping to the first; slots without an item are dropped on the way. A new slot is made
    // at the end when no free slot holds an item.
    T GetItem() {
        ContainerPtr found;
        std::vector<std::size_t> dropped;
        const std::size_t count = m_list.size();
        for (std::size_t visit = 0; visit < count; ++visit) {
            ++m_lastIndex;
            if (m_lastIndex < 0 || static_cast<std::size_t>(m_lastIndex) >= count) m_lastIndex = 0;
            const ContainerPtr& slot = m_list[static_cast<std::size_t>(m_lastIndex)];
            if (slot && slot->Used()) continue;
            if (slot && !detail::IsNullItem(slot->Item())) {
                found = slot;
                break;
            }
            dropped.push_back(static_cast<std::size_t>(m_lastIndex));
        }
        // Exactly the noted slots go; m_lastIndex stays (the next scan wraps past the end).
        if (!dropped.empty()) {
            std::vector<bool> drop(count, false);
            for (std::size_t i : dropped) drop[i] = true;
            std::size_t keep = 0;
            for (std::size_t i = 0; i < count; ++i)
                if (!drop[i]) m_list[keep++] = std::move(m_list[i]);
            m_list.resize(keep);
        }
        if (!found) found = CreateConatiner();
        found->Consume();
        m_lookupDic[found->Item()] = found;
        return found->Item();
    }

    void ReleaseItem(const T& item) {
        auto it = m_lookupDic.find(item);
        if (it == m_lookupDic.end()) {
            engine::Debug::LogWarning("This object pool does not contain the item provided: " + detail::ItemText(item));
            return;
        }
        it->second->Release();
        m_lookupDic.erase(it);
    }

    // The untyped form, for pools of engine objects: a non-null object of another type is an
    // invalid cast (std::bad_cast).
    template <class U = T>
        requires(detail::IsSharedPtr<U>::value && std::is_base_of_v<engine::Object, typename U::element_type>)
    void ReleaseItem(const std::shared_ptr<engine::Object>& object) {
        auto item = std::dynamic_pointer_cast<typename U::element_type>(object);
        if (object && !item) throw std::bad_cast();
        ReleaseItem(item);
    }

    // Forgets what was handed out; the slots and their used flags stay.
    void Clear() { m_lookupDic.clear(); }

    int32_t Count() const { return static_cast<int32_t>(m_list.size()); }
    int32_t CountUsedItems() const { return static_cast<int32_t>(m_lookupDic.size()); }
    std::vector<ContainerPtr>& GetObjPoolContainerList() { return m_list; }
    const std::vector<ContainerPtr>& GetObjPoolContainerList() const { return m_list; }
    int32_t LastIndex() const { return m_lastIndex; }

private:
    std::vector<ContainerPtr> m_list;
    std::unordered_map<T, ContainerPtr> m_lookupDic;
    Factory m_factoryFunc;
    int32_t m_lastIndex = 0;
};

}  // namespace Orv
