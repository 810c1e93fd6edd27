#pragma once
// The delegate bridge's type table: for every callback type scripts can reach, how to make a
// callback of it from a script function, its do-nothing callback, and the type-erased
// operations behind the callback operators "+", "-" and "==". Each script runtime's start fills
// the table again (Init); the conversions of a member's fixed callback type (lua::Traits) reach a
// type's maker directly, the table serves requests whose type is known only at run time.
#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "lua/Guard.h"
#include "lua/Registrar.h"
#include "scripting/DelegateBridge.h"

namespace Orv {

class DelegateFactory {
public:
    using Callback = std::shared_ptr<engine::DelegateBase>;

    struct TypeOps {
        const char* name;
        Callback (*create)(lua_State* L, const lua::FunctionRef& func, const lua::TableRef& self, bool withSelf);
        Callback (*doNothing)();
        Callback (*combine)(const Callback& a, const Callback& b);
        Callback (*removeRun)(const Callback& a, const Callback& b);
        // Takes out the last entry equal to the first entry whose wrapper matches; `matches`
        // receives the wrapper of each wrapper entry in order.
        Callback (*removeWrapperEntry)(const Callback& a, bool (*matches)(const ScriptWrapperBase&, const void*),
                                       const void* ctx, bool* removed);
        bool (*equals)(const Callback& a, const Callback& b);
        // The single entry's wrapper, or null when the callback is not one wrapper entry.
        std::shared_ptr<ScriptWrapperBase> (*singleWrapper)(const Callback& a);
    };

    // Clears the table and registers every callback type; once per runtime start.
    static void Init();
    static void Register();
    template <class D>
    static void RegisterType();
    static bool IsRegistered(std::type_index t) { return Table().count(t) != 0; }
    static const TypeOps* Find(std::type_index t);
    // The operations of a callback's own type; "Delegate {0} not register" when it has none.
    static const TypeOps& OpsOf(const Callback& cb);
    static std::size_t Count() { return Table().size(); }

    // A callback of type t from a function (plain form) or a function and a table; the type's
    // do-nothing callback without a live function. "Delegate {0} not register" for a type that
    // is not in the table.
    static Callback CreateDelegate(std::type_index t, const std::string& typeName, lua_State* L, const lua::FunctionRef& func);
    static Callback CreateDelegate(std::type_index t, const std::string& typeName, lua_State* L, const lua::FunctionRef& func,
                                   const lua::TableRef& self);
    // obj without its first entry backed by func (any table); obj itself when there is none.
    static Callback RemoveDelegate(const Callback& obj, const lua::FunctionRef& func);
    // obj without the entry or run matching dg.
    static Callback RemoveDelegate(const Callback& obj, const Callback& dg);
    // obj without its first entry whose wrapper holds func and no table (the operator "-").
    static Callback RemoveFunction(const Callback& obj, const lua::FunctionRef& func);

private:
    static std::unordered_map<std::type_index, TypeOps>& Table();
};

template <class D>
struct CallbackOps {
    using Callback = DelegateFactory::Callback;
    static std::shared_ptr<D> As(const Callback& c) { return std::static_pointer_cast<D>(c); }

    static Callback Create(lua_State* L, const lua::FunctionRef& func, const lua::TableRef& self, bool withSelf) {
        return CallbackType<D>::Create(L, func, self, withSelf);
    }
    static Callback DoNothing() { return CallbackType<D>::DoNothing(); }
    static Callback Combine(const Callback& a, const Callback& b) { return D::Combine(As(a), As(b)); }
    static Callback RemoveRun(const Callback& a, const Callback& b) { return D::Remove(As(a), As(b)); }
    static bool Equals(const Callback& a, const Callback& b) { return D::Equals(As(a), As(b)); }
    static std::shared_ptr<ScriptWrapperBase> SingleWrapper(const Callback& a) {
        const auto& entries = As(a)->entries();
        if (entries.size() != 1) return nullptr;
        auto w = WrapperOf(entries.front().target, entries.front().method);
        return w && !w->Empty() ? w : nullptr;
    }
    static Callback RemoveWrapperEntry(const Callback& a, bool (*matches)(const ScriptWrapperBase&, const void*),
                                       const void* ctx, bool* removed) {
        const auto& entries = As(a)->entries();
        *removed = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto w = WrapperOf(entries[i].target, entries[i].method);
            if (!w || w->Empty() || !matches(*w, ctx)) continue;
            // The last entry equal to the first match goes.
            std::size_t last = i;
            for (std::size_t j = entries.size(); j-- > i;)
                if (entries[j] == entries[i]) {
                    last = j;
                    break;
                }
            std::vector<typename D::Entry> rest = entries;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(last));
            *removed = true;
            if (rest.empty()) return nullptr;
            return std::make_shared<D>(std::move(rest));
        }
        return a;
    }
};

template <class D>
void DelegateFactory::RegisterType() {
    using O = CallbackOps<D>;
    Table()[std::type_index(typeid(D))] = TypeOps{CallbackType<D>::Name(), &O::Create,   &O::DoNothing,
                                                  &O::Combine,        &O::RemoveRun, &O::RemoveWrapperEntry,
                                                  &O::Equals,         &O::SingleWrapper};
}

namespace detail {
[[noreturn]] void ThrowConstructorArgument(lua_State* L, int idx, const char* expected);

template <class D>
int ConstructBody(lua_State* L) {
    const int n = lua_gettop(L);
    if (n < 1 || !(lua_isnil(L, 1) || lua_isfunction(L, 1))) ThrowConstructorArgument(L, 1, "function");
    lua::FunctionRef func = lua::Traits<lua::FunctionRef>::Check(L, 1);
    std::shared_ptr<D> cb;
    if (n == 1) {
        cb = CallbackType<D>::Create(L, func, lua::TableRef(), false);
    } else {
        if (!(lua_isnil(L, 2) || lua_istable(L, 2))) ThrowConstructorArgument(L, 2, "table");
        cb = CallbackType<D>::Create(L, func, lua::Traits<lua::TableRef>::Check(L, 2), true);
    }
    PushCallback(L, cb);
    return 1;
}
}  // namespace detail

// The script-side constructor of callback type D: D(fn) or D(fn, self).
template <class D>
inline constexpr lua::BoundFunction ConstructCallback = {lua::Raw<&detail::ConstructBody<D>>, lua::MemberKind::Callback};

}  // namespace Orv
