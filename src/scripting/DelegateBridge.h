#pragma once
// Script functions as typed callbacks. A script function (alone, or with a self table passed to
// it first) becomes a callback of a framework type whose single entry targets a call wrapper;
// the wrapper pushes each argument by its declared type, calls the function in protected mode
// and reads the result strictly. One wrapper serves every callback made from the same function
// (and table) while any of them lives: the state's wrapper map finds it again.
//
// Including this header gives every callback type its script conversions (lua::Traits): nil is
// no callback, a function is converted, a callback object must be of exactly the type.
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Delegate.h"
#include "lua/Stack.h"
#include "lua/State.h"

namespace Orv {

class ScriptWrapperBase {
public:
    enum class Method { None, Call, CallWithSelf };

    virtual ~ScriptWrapperBase() = default;
    // The signature the wrapper calls with; callback types of one signature share wrappers.
    virtual std::type_index Signature() const = 0;

    // Empty when both references are absent or released.
    bool Empty() const { return !func && !self; }
    // The same live function and the same table (or no live table on either side).
    bool SameAs(const ScriptWrapperBase& o) const { return !Empty() && func == o.func && self == o.self; }

    lua::FunctionRef func;
    lua::TableRef self;
    Method method = Method::None;
};

namespace detail {
inline const char kCallToken = 0;
inline const char kCallWithSelfToken = 0;
inline const char kNothingToken = 0;
inline const void* TokenOf(ScriptWrapperBase::Method m) {
    return m == ScriptWrapperBase::Method::CallWithSelf ? &kCallWithSelfToken : &kCallToken;
}

template <class R>
const char* ExpectedWord() {
    if constexpr (std::is_same_v<R, bool>) return "boolean";
    else return "a value";
}
// Reads a callback result strictly: a boolean must be a boolean, an object an object (or nil).
template <class R>
R ReadResult(lua::FunctionRef& f) {
    if (f.ResultCount() < 1) throw lua::Error(std::string("the callback returned nothing, ") + ExpectedWord<R>() + " expected");
    return f.Result<R>(1);
}
}  // namespace detail

template <class R, class... A>
class CallWrapper final : public ScriptWrapperBase {
public:
    std::type_index Signature() const override { return typeid(R(A...)); }

    R Call(A... args) { return Invoke(false, args...); }
    R CallWithSelf(A... args) { return Invoke(true, args...); }

private:
    R Invoke(bool withSelf, const A&... args) {
        lua::FunctionRef f = func;  // a released or closed reference throws here, pushing nothing
        f.BeginPCall();
        try {
            if (withSelf) f.Push(self);  // an absent or released table arrives as nil
            (f.Push(args), ...);
            f.PCall();  // a script error ends the call and throws with the script's text
        } catch (...) {
            f.EndPCall();
            throw;
        }
        if constexpr (std::is_void_v<R>) {
            f.EndPCall();
        } else {
            try {
                R r = detail::ReadResult<R>(f);
                f.EndPCall();
                return r;
            } catch (...) {
                f.EndPCall();
                throw;
            }
        }
    }
};

// Whether the runtime's delegate bridge has registered the type (its create path is filled).
bool IsCallbackTypeRegistered(std::type_index t);

template <class D>
struct CallbackType;

// Everything the bridge knows about one callback type.
template <class Tag, class R, class... A>
struct CallbackType<engine::Delegate<Tag, R(A...)>> {
    using D = engine::Delegate<Tag, R(A...)>;
    using Wrapper = CallWrapper<R, A...>;
    static const char* Name() { return Tag::Name(); }

    // A callback with one entry on `w`'s entry point `m`.
    static std::shared_ptr<D> Bind(const std::shared_ptr<Wrapper>& w, ScriptWrapperBase::Method m) {
        typename D::Entry e;
        e.target = std::static_pointer_cast<ScriptWrapperBase>(w);  // stored as the base, see WrapperOf
        e.method = detail::TokenOf(m);
        Wrapper* raw = w.get();
        if (m == ScriptWrapperBase::Method::CallWithSelf)
            e.call = [raw](A... args) -> R { return raw->CallWithSelf(args...); };
        else
            e.call = [raw](A... args) -> R { return raw->Call(args...); };
        return D::FromEntry(std::move(e));
    }

    // The type's shared do-nothing callback: made on first use, kept for the process, valid
    // across runtimes; it holds no script reference.
    static std::shared_ptr<D> DoNothing() {
        static std::shared_ptr<D> slot;
        if (!slot) {
            static const auto holder = std::make_shared<char>(0);
            typename D::Entry e;
            e.target = holder;
            e.method = &detail::kNothingToken;
            e.call = [](A...) -> R {
                if constexpr (!std::is_void_v<R>) return R{};
            };
            slot = D::FromEntry(std::move(e));
        }
        return slot;
    }

    // The maker: a new wrapper and a callback over it, or the do-nothing callback without a
    // live function.
    static std::shared_ptr<D> Make(const lua::FunctionRef& func, const lua::TableRef& self, bool withSelf) {
        if (!func) return DoNothing();
        auto w = std::make_shared<Wrapper>();
        w->func = func;
        if (withSelf) w->self = self;
        const auto m = withSelf ? ScriptWrapperBase::Method::CallWithSelf : ScriptWrapperBase::Method::Call;
        auto cb = Bind(w, m);
        w->method = m;
        return cb;
    }

    // The create path: reuses the wrapper that the state's map holds for the function (and
    // table), or makes one and records it.
    static std::shared_ptr<D> Create(lua_State* L, const lua::FunctionRef& func, const lua::TableRef& self, bool withSelf) {
        if (!IsCallbackTypeRegistered(typeid(D))) throw lua::Error(std::string("Delegate ") + Tag::Name() + " not register");
        if (!func) return DoNothing();
        lua::State* state = lua::State::From(L);
        const lua::CallbackKey key{func.Id(), withSelf && self ? self.Id() : LUA_NOREF, withSelf};
        if (auto found = std::static_pointer_cast<ScriptWrapperBase>(state->FindWrapper(key)); found && !found->Empty()) {
            if (found->Signature() != std::type_index(typeid(R(A...))))
                throw lua::Error(std::string("the function already serves a callback of another signature; cannot bind it as ") +
                                 Tag::Name());
            return Bind(std::static_pointer_cast<Wrapper>(found), found->method);
        }
        auto cb = Make(func, self, withSelf);
        state->StoreWrapper(key, cb->entries().front().target);
        return cb;
    }
};

// The script wrapper behind a callback entry, or null when the entry targets something else.
// Entries made here carry one of the two wrapper tokens and store the wrapper as its base.
inline std::shared_ptr<ScriptWrapperBase> WrapperOf(const std::shared_ptr<void>& target, const void* method) {
    if (method != &detail::kCallToken && method != &detail::kCallWithSelfToken) return nullptr;
    return std::static_pointer_cast<ScriptWrapperBase>(target);
}

// Pushes any callback (null as nil) as the bridge's callback object.
void PushCallback(lua_State* L, const std::shared_ptr<engine::DelegateBase>& cb);
// The callback object at idx: null for nil or a handle whose object is gone; throws the argument
// error naming `expected` for anything else that is not a callback.
std::shared_ptr<engine::DelegateBase> ReadCallback(lua_State* L, int idx, const char* expected);
// True for nil, a handle whose object is gone, or a callback object (of any type).
bool IsCallbackOrNil(lua_State* L, int idx, const engine::DelegateBase** out);

}  // namespace Orv

namespace lua {

template <class Tag, class Sig>
struct HasOwnSharedTraits<engine::Delegate<Tag, Sig>> : std::true_type {};
template <>
struct HasOwnSharedTraits<std::vector<uint8_t>> : std::true_type {};

template <class Tag, class Sig>
struct Traits<std::shared_ptr<engine::Delegate<Tag, Sig>>> {
    using D = engine::Delegate<Tag, Sig>;
    static void Push(lua_State* L, const std::shared_ptr<D>& v) { Orv::PushCallback(L, v); }
    static std::shared_ptr<D> Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        if (lua_isfunction(L, idx))
            return Orv::CallbackType<D>::Create(L, Traits<FunctionRef>::Check(L, idx), TableRef(), false);
        auto cb = Orv::ReadCallback(L, idx, Tag::Name());
        if (!cb) return nullptr;
        auto typed = std::dynamic_pointer_cast<D>(cb);
        if (!typed) detail::ThrowTypeError(L, idx, Tag::Name());
        return typed;
    }
    // The check hook: nil, a gone handle, or a callback of exactly this type.
    static bool Is(lua_State* L, int idx) {
        const engine::DelegateBase* cb = nullptr;
        if (!Orv::IsCallbackOrNil(L, idx, &cb)) return false;
        return !cb || dynamic_cast<const D*>(cb) != nullptr;
    }
};

// Byte arrays that may be null: an array object, or nil.
template <>
struct Traits<std::shared_ptr<std::vector<uint8_t>>> {
    static void Push(lua_State* L, const std::shared_ptr<std::vector<uint8_t>>& v) {
        if (!v) return lua_pushnil(L);
        Traits<std::vector<uint8_t>>::Push(L, *v);
    }
    static std::shared_ptr<std::vector<uint8_t>> Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        return std::make_shared<std::vector<uint8_t>>(Traits<std::vector<uint8_t>>::Check(L, idx));
    }
    static bool Is(lua_State* L, int idx) { return Traits<std::vector<uint8_t>>::Is(L, idx); }
};

}  // namespace lua
