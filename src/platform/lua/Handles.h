#pragma once
// The userdata kinds the bridge makes. Each starts with a header carrying a magic word and its
// kind, and each kind has a fixed size, so a value is recognised as ours by its size and header
// alone, without a metatable lookup.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "lua/Lua.h"
#include "lua/TypeInfo.h"

namespace lua {

class ArrayBase;

namespace detail {

inline constexpr uint64_t kBoxMagic = 0x4f72764c75614278ull;

enum class BoxKind : uint32_t { Object = 1, Int64, UInt64, Array, Opaque };

struct BoxHeader {
    uint64_t magic;
    BoxKind kind;
};

// A script object: holds the C++ object alive and knows its class. `ptr` points to an object of
// `type` (the most derived class registered when the box was made); `engine` is the same object
// seen as an engine object, or null for plain framework objects. The collection hook empties the
// box, so a box with a null `ptr` reads as nil.
struct ObjectBox {
    BoxHeader header;
    const TypeInfo* type;
    void* ptr;
    const engine::Object* engine;
    std::shared_ptr<void> hold;
};

struct Int64Box {
    BoxHeader header;
    uint64_t bits;
};

struct ArrayBox {
    BoxHeader header;
    std::shared_ptr<ArrayBase> array;
};

// lua_touserdata is null for everything but userdata; a light userdata has length 0.
template <class Box>
inline Box* ToBox(lua_State* L, int idx, BoxKind kind) {
    auto* box = static_cast<Box*>(lua_touserdata(L, idx));
    if (!box || lua_objlen(L, idx) != sizeof(Box)) return nullptr;
    return (box->header.magic == kBoxMagic && box->header.kind == kind) ? box : nullptr;
}

// A value of a class that has no script class: it keeps the C++ object alive, knows its type
// and offers nothing else. The collection hook empties it.
struct OpaqueBox {
    BoxHeader header;
    const TypeInfo* type;
    std::shared_ptr<void> hold;
};

inline ObjectBox* ToObjectBox(lua_State* L, int idx) { return ToBox<ObjectBox>(L, idx, BoxKind::Object); }

// True when the box holds nothing, or an engine object that has been destroyed.
inline bool IsNullObject(const ObjectBox* box) {
    return !box->ptr || (box->engine && box->engine->IsDestroyed());
}

}  // namespace detail
}  // namespace lua
