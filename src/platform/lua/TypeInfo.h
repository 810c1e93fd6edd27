#pragma once
// Process-wide description of a C++ class that scripts can hold: its bound base (with the pointer
// adjustment to reach it), whether it is an engine object and its own text form. Each state keeps
// its own class table per TypeInfo::id.
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/Object.h"

namespace lua {

// The base to name for a class whose base class is not bound (the plain object root).
struct NoBase {};

struct TypeInfo {
    const std::type_info* cppType = nullptr;
    uint32_t id = 0;
    const TypeInfo* base = nullptr;        // set when the class is registered with a base
    void* (*toBase)(void*) = nullptr;      // pointer to this class -> pointer to the base
    const engine::Object* (*toEngine)(void*) = nullptr;  // null for non-engine classes
    std::string (*toText)(void*) = nullptr;              // null when the class has no ToString
};

namespace detail {

uint32_t NextTypeId();
// Remembers which TypeInfo describes a polymorphic class (main thread, at registration), so
// that an object pushed through a
// base pointer can be pushed as its most derived registered class.
void NoteDynamicType(const std::type_info& type, const TypeInfo* info);
const TypeInfo* FindDynamicType(const std::type_info& type);
std::string Demangle(const std::type_info& type);

template <class T>
concept HasToString = requires(const T& v) {
    { v.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
TypeInfo MakeTypeInfo() {
    TypeInfo info;
    info.cppType = &typeid(T);
    info.id = NextTypeId();
    if constexpr (std::is_base_of_v<engine::Object, T>)
        info.toEngine = [](void* p) -> const engine::Object* { return static_cast<T*>(p); };
    if constexpr (HasToString<T>)
        info.toText = [](void* p) -> std::string { return static_cast<T*>(p)->ToString(); };
    return info;
}

}  // namespace detail

template <class T>
TypeInfo& TypeOf() {
    if constexpr (!std::is_same_v<T, std::remove_cv_t<T>>) {
        return TypeOf<std::remove_cv_t<T>>();
    } else {
        static TypeInfo info = detail::MakeTypeInfo<T>();
        return info;
    }
}

// Lets scripts pass an object of class T where its C++ interface I is taken (a data source
// property, say) while T's script class keeps the plain object root as its base: records I as
// the C++ base that argument reads walk to. For a class with no bound base only.
template <class T, class I>
void DeclareInterface() {
    static_assert(std::is_base_of_v<I, T>, "the interface must be a C++ base of the class");
    TypeInfo& type = TypeOf<T>();
    if (type.base && type.base != &TypeOf<I>()) return;
    type.base = &TypeOf<I>();
    type.toBase = [](void* p) -> void* { return static_cast<I*>(static_cast<T*>(p)); };
}

}  // namespace lua

