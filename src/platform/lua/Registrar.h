#pragma once
// Declares modules, classes, static libraries, functions, variables, constants and lazy preloads
// to one state. Calls nest like the tree they build:
//
//   lua::Registrar r(state);
//   r.BeginModule();                          // the global table
//   r.BeginModule("Orv");
//   r.BeginClass<Orv::Manifest, lua::NoBase>("Manifest");
//   r.RegFunction("Load", lua::Method<&Orv::Manifest::Load>);
//   r.RegVar("Version", lua::Getter<&Orv::Manifest::m_version>, nullptr);
//   r.EndClass();
//   r.BeginModule("Manifest");                // a class table serves as the module
//   r.BeginClass<Orv::Manifest::Info, lua::NoBase>("Info");   // Orv.Manifest.Info
//   ...
//
// Each class gets one table, stored in its module under its simple name. The table holds the
// functions and constants and is the metatable of the class's objects; members of the base class
// are found through it. A base that is not registered yet gets its table reserved, and the
// table is filled when the base registers.
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "lua/Guard.h"
#include "lua/Lua.h"
#include "lua/TypeInfo.h"

namespace lua {

class State;
class Registrar;

// How a registered function is called, as the script surface lists it: an instance member takes
// the object as self at position 1, a static one does not, a callback constructor makes a
// callback object. The member templates (lua::Method, lua::Function, ...) carry their kind; a
// hand-written function states it at registration.
enum class MemberKind : uint8_t { Unknown, Instance, Static, Callback };

struct BoundFunction {
    lua_CFunction fn;
    MemberKind kind;
    constexpr operator lua_CFunction() const { return fn; }
};

namespace detail {
struct StateData;
int RunPreload(lua_State* L, void (*reg)(Registrar&), const TypeInfo* type);
template <class T, void (*Reg)(Registrar&)>
int PreloadBody(lua_State* L) {
    return RunPreload(L, Reg, &TypeOf<T>());
}
}  // namespace detail

class Registrar {
public:
    explicit Registrar(State& state);
    explicit Registrar(lua_State* L);
    ~Registrar();
    Registrar(const Registrar&) = delete;
    Registrar& operator=(const Registrar&) = delete;

    // Without a name: the global table. With a name: the table of that name in the current
    // module (reused, created, or the class table registered there); with no module open yet the
    // name is looked up in the global table. A name held by a non-table value is an error.
    void BeginModule(const std::string& name = {});
    void EndModule();

    // Declares T in the current module. Base is a bound base class of T, or NoBase.
    template <class T, class Base = NoBase>
    void BeginClass(const std::string& name);
    // Reopens T's class table (registered or reserved) to add members, such as extension methods.
    template <class T>
    void ExtendClass();
    void EndClass();

    // A named table of functions only.
    void BeginStaticLib(const std::string& name);
    void EndStaticLib();

    // Functions get their full name ("Orv.FileUtils.Load") as upvalue 1, which the member
    // templates use in their error texts. Names starting with "__" are metamethods: one shared
    // function value per native function, so that objects of two classes compare with __eq.
    // A hand-written function without a kind counts as an instance member when its name is a
    // metamethod's; otherwise its kind stays unknown, which the surface check reports.
    void RegFunction(const std::string& name, lua_CFunction fn, MemberKind kind = MemberKind::Unknown);
    void RegFunction(const std::string& name, BoundFunction fn) { RegFunction(name, fn.fn, fn.kind); }
    // A variable of the current class; getter and setter are each optional (null): read-only,
    // write-only or read-write. Getters and setters get the variable's name as upvalue 1.
    void RegVar(const std::string& name, lua_CFunction getter, lua_CFunction setter);
    // A read-only number in the current class (or a plain field of a module or library).
    void RegConstant(const std::string& name, double value);

    // Lazy preloads: the opener runs the first time a script reads the class from its module,
    // requires the dotted name, or an object of the class is pushed. A name already recorded is
    // skipped.
    void BeginPreload();
    void AddPreload(const std::string& dottedName, lua_CFunction opener, const TypeInfo* type = nullptr);
    template <class T, void (*Register)(Registrar&)>
    void AddPreload(const std::string& dottedName);
    void EndPreload();

    lua_State* L() const { return m_L; }
    // The dotted path of the current module or class ("" for the global table).
    const std::string& CurrentPath() const;

private:
    enum class Kind { Module, Class, StaticLib };
    struct Level {
        Kind kind;
        std::string path;
        uint32_t classId;
    };

    void NoteKind(MemberKind kind);
    void NoteModuleMember(const std::string& name);
    void BeginClassImpl(const TypeInfo& type, const TypeInfo* base, const std::string& name);
    void ExtendClassImpl(const TypeInfo& type);
    void PushLevel(Kind kind, const std::string& path, uint32_t classId);
    void EndLevel(Kind kind, const char* what);
    Level& Current(const char* what);

    lua_State* m_L;
    detail::StateData* m_data;
    int m_baseTop;
    std::vector<Level> m_levels;
};

template <class T, class Base>
void Registrar::BeginClass(const std::string& name) {
    TypeInfo& type = TypeOf<T>();
    const TypeInfo* base = nullptr;
    if constexpr (!std::is_same_v<Base, NoBase>) {
        static_assert(std::is_base_of_v<Base, T>, "the base of a class must be one of its C++ bases");
        base = &TypeOf<Base>();
        type.base = base;
        type.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
    }
    if constexpr (std::is_polymorphic_v<T>) detail::NoteDynamicType(typeid(T), &type);
    BeginClassImpl(type, base, name);
}

template <class T>
void Registrar::ExtendClass() {
    ExtendClassImpl(TypeOf<T>());
}

template <class T, void (*Register)(Registrar&)>
void Registrar::AddPreload(const std::string& dottedName) {
    AddPreload(dottedName, &detail::Guarded<&detail::PreloadBody<T, Register>>, &TypeOf<T>());
}

}  // namespace lua

