#pragma once
// Member binding by template. A binding file is a list of one-line entries:
//
//   r.BeginClass<FileUtils, lua::NoBase>("FileUtils");
//   r.RegFunction("GetString", lua::Method<&FileUtils::GetString>);           // one form
//   r.RegFunction("Load", lua::Overloads<&FileUtils::LoadA, &FileUtils::LoadB>);  // several forms
//   r.RegFunction("Exists", lua::Function<&FileUtils::Exists>);              // static
//   r.RegFunction("LuaGetDataFromFile", lua::Method<&FileUtilsLuaExtention::LuaGetDataFromFile>);
//                                                   // extension: a free function, self first
//   r.RegFunction("New", lua::New<lua::Ctor<FileUtils>, lua::Ctor<FileUtils, std::string>>);
//   r.RegVar("Domain", lua::Getter<&FileUtils::m_domain>, lua::Setter<&FileUtils::m_domain>);
//   r.RegConstant("MaxSize", 16);
//   r.EndClass();
//
// The templates count arguments, check self and read each parameter with its Check<T>, choose
// among forms by count and then by type, and produce the fixed error texts:
//   "no overload for method takes '{0}' arguments"
//   "invalid arguments to method: <Class>.<Member>" + script stack trace
//   "invalid arguments to ctor method: <Class>.New" + script stack trace
//   "{0} expected, got {1}" (as the runtime's argument error)
//   "attempt to index <Variable> on a nil value"
// Parameters of type lua_State* receive the state and take no argument; a trailing lua::Rest<T>
// takes all remaining arguments. A member returning lua::Returns pushed its own results.
#include <array>
#include <climits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lua/Guard.h"
#include "lua/Registrar.h"
#include "lua/Stack.h"

namespace lua {

// One constructor form of T: New(args...) makes std::make_shared<T>(args...).
template <class T, class... A>
struct Ctor {};
// A constructor form made by a factory function returning the new object.
template <auto F>
struct Factory {};

namespace detail {

template <class... T>
struct List {
    static constexpr size_t size = sizeof...(T);
};

template <size_t I, class L>
struct At;
template <size_t I, class H, class... T>
struct At<I, List<H, T...>> : At<I - 1, List<T...>> {};
template <class H, class... T>
struct At<0, List<H, T...>> {
    using type = H;
};

template <class L>
struct Tail;
template <class H, class... T>
struct Tail<List<H, T...>> {
    using type = List<T...>;
};

// What a callable takes and returns.
template <class F>
struct Callable;
template <class R, class... A>
struct Callable<R (*)(A...)> {
    using Result = R;
    using Params = List<A...>;
    using Class = void;
};
template <class R, class... A>
struct Callable<R (*)(A...) noexcept> : Callable<R (*)(A...)> {};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...)> {
    using Result = R;
    using Params = List<A...>;
    using Class = C;
};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) const> : Callable<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) noexcept> : Callable<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) const noexcept> : Callable<R (C::*)(A...)> {};

template <class T>
struct IsRest : std::false_type {};
template <class T>
struct IsRest<Rest<T>> : std::true_type {};

template <class T>
concept HasValueTraits = requires(lua_State* L) { Traits<T>::Check(L, 1); };

// The position marker of self in a form's list of positional types.
template <class C>
struct SelfOf {};

// How one parameter is read from the stack and passed on.
template <class P>
struct Arg {
    using D = std::remove_cvref_t<P>;
    static constexpr bool injected = std::is_same_v<D, lua_State*>;
    static constexpr bool rest = IsRest<D>::value;
    static constexpr bool objectRef = std::is_reference_v<P> && std::is_class_v<D> && !HasValueTraits<D> && !rest;
    static constexpr int slots = (injected || rest) ? 0 : 1;
    using Stored = std::conditional_t<objectRef, D*, D>;

    static Stored Read(lua_State* L, int idx) {
        if constexpr (injected) {
            return L;
        } else if constexpr (rest) {
            D out;
            for (int i = idx, n = lua_gettop(L); i <= n; ++i)
                out.values.push_back(Traits<std::remove_cvref_t<decltype(out.values[0])>>::Check(L, i));
            return out;
        } else if constexpr (objectRef) {
            D* p = Traits<D*>::Check(L, idx);
            if (!p) ThrowTypeError(L, idx, ClassName(L, TypeOf<D>()));
            return p;
        } else {
            return Traits<D>::Check(L, idx);
        }
    }
    static decltype(auto) Pass(Stored& s) {
        if constexpr (objectRef) return static_cast<P>(*s);
        else if constexpr (std::is_lvalue_reference_v<P>) return static_cast<P>(s);
        else return std::move(s);
    }
    static bool Test(lua_State* L, int idx) {
        if constexpr (injected) {
            return true;
        } else if constexpr (rest) {
            using E = std::remove_cvref_t<decltype(std::declval<D&>().values[0])>;
            for (int i = idx, n = lua_gettop(L); i <= n; ++i)
                if (!Traits<E>::Is(L, i)) return false;
            return true;
        } else if constexpr (objectRef) {
            return Traits<D*>::Is(L, idx);
        } else {
            return Traits<D>::Is(L, idx);
        }
    }
};

template <class... P>
constexpr std::array<int, sizeof...(P)> Offsets(List<P...>) {
    std::array<int, sizeof...(P)> out{};
    [[maybe_unused]] int pos = 0;
    [[maybe_unused]] size_t i = 0;
    ((out[i++] = pos, pos += Arg<P>::slots), ...);
    return out;
}

template <class... P>
constexpr int SlotCount(List<P...>) {
    return (0 + ... + Arg<P>::slots);
}

template <class... P>
constexpr bool HasRest(List<P...>) {
    return (false || ... || Arg<P>::rest);
}

// The types at each script position (injected and rest parameters take none).
template <class Acc, class... P>
struct PositionsOf;
template <class... A>
struct PositionsOf<List<A...>> {
    using type = List<A...>;
};
template <class... A, class H, class... T>
struct PositionsOf<List<A...>, H, T...>
    : PositionsOf<std::conditional_t<Arg<H>::slots == 1, List<A..., std::remove_cvref_t<H>>, List<A...>>, T...> {};

template <class Params>
struct Positions;
template <class... P>
struct Positions<List<P...>> : PositionsOf<List<>, P...> {};

template <class L, class T>
struct Prepend;
template <class... A, class T>
struct Prepend<List<A...>, T> {
    using type = List<T, A...>;
};

template <class... P, size_t... I>
std::tuple<typename Arg<P>::Stored...> ReadAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, List<P...>,
                                               std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto offsets = Offsets(List<P...>{});
    return std::tuple<typename Arg<P>::Stored...>{Arg<P>::Read(L, first + offsets[I])...};
}

template <class... P, size_t... I>
bool TestAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, [[maybe_unused]] int from, List<P...>,
             std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto offsets = Offsets(List<P...>{});
    return ((first + offsets[I] < from || Arg<P>::Test(L, first + offsets[I])) && ...);
}

[[noreturn]] void ThrowNilSelf(lua_State* L);
[[noreturn]] void ThrowNoOverload(int given);
[[noreturn]] void ThrowNoMatch(lua_State* L, bool constructor);
[[noreturn]] void ThrowIndexNil(lua_State* L);
bool IsInvalidSelf(lua_State* L, int idx);

// Self at position 1: nil (or an emptied box) fails with the null-object error; an object of
// an unrelated class or a non-object with "{0} expected, got {1}". A destroyed engine object is
// handed to the member, which decides what it can still do.
template <class C>
C* ReadSelf(lua_State* L) {
    ObjectBox* box = ToObjectBox(L, 1);
    if (!box) {
        if (lua_isnoneornil(L, 1)) ThrowNilSelf(L);
        ThrowTypeError(L, 1, ClassName(L, TypeOf<C>()));
    }
    if (!box->ptr) ThrowNilSelf(L);
    void* p = box->type == &TypeOf<C>() ? box->ptr : Upcast(box, TypeOf<C>());
    if (!p) ThrowTypeError(L, 1, ClassName(L, TypeOf<C>()));
    return static_cast<C*>(p);
}

template <class C>
bool TestSelf(lua_State* L) {
    return IsObject<C>(L, 1);
}

// Self of an extension method: its first parameter (C&, C*, std::shared_ptr<C>).
template <class D>
struct PointeeOf {
    using type = std::remove_cv_t<std::remove_pointer_t<D>>;
};
template <class T>
struct PointeeOf<std::shared_ptr<T>> {
    using type = std::remove_cv_t<T>;
};

template <class P>
struct SelfArg {
    using D = std::remove_cvref_t<P>;
    static constexpr bool shared = IsSharedPtr<D>::value;
    using Class = typename PointeeOf<D>::type;
    static_assert(std::is_class_v<Class>, "the first parameter of an extension method is the extended object");

    static auto Read(lua_State* L) {
        Class* p = ReadSelf<Class>(L);
        if constexpr (shared) return std::shared_ptr<Class>(ToObjectBox(L, 1)->hold, p);
        else return p;
    }
    template <class S>
    static decltype(auto) Pass(S& s) {
        if constexpr (shared || std::is_pointer_v<D>) return static_cast<P>(s);
        else return static_cast<P>(*s);
    }
};

template <class R>
int PushResult(lua_State* L, R&& v) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<D, Returns>) {
        return v.count;
    } else if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<D> && !HasValueTraits<D>) {
        Traits<D*>::Push(L, &v);  // an object returned by reference
        return 1;
    } else {
        Traits<D>::Push(L, v);
        return 1;
    }
}

enum class FormKind { Static, Member, Extension };

template <auto F>
constexpr FormKind KindOf() {
    return std::is_member_function_pointer_v<decltype(F)> ? FormKind::Member : FormKind::Static;
}

template <FormKind... K>
constexpr MemberKind OverloadKind() {
    constexpr bool anyMember = (false || ... || (K == FormKind::Member));
    constexpr bool anyStatic = (false || ... || (K == FormKind::Static));
    static_assert(!(anyMember && anyStatic), "the forms of one member are all instance forms or all static");
    return anyMember ? MemberKind::Instance : MemberKind::Static;
}

template <FormKind K, class Info>
struct FormTypes {
    using Params = typename Info::Params;
    using SelfClass = void;
};
template <class Info>
struct FormTypes<FormKind::Member, Info> {
    using Params = typename Info::Params;
    using SelfClass = typename Info::Class;
};
template <class Info>
struct FormTypes<FormKind::Extension, Info> {
    using SelfParam = typename At<0, typename Info::Params>::type;
    using Params = typename Tail<typename Info::Params>::type;
    using SelfClass = typename SelfArg<SelfParam>::Class;
};

template <bool HasSelf, class C, class Params>
struct FormPositions {
    using type = typename Positions<Params>::type;
};
template <class C, class Params>
struct FormPositions<true, C, Params> {
    using type = typename Prepend<typename Positions<Params>::type, SelfOf<C>>::type;
};

// One form of a member: its script argument count, its positional types and its call.
template <auto F, FormKind K>
struct Form {
    using Info = Callable<decltype(F)>;
    using R = typename Info::Result;
    using Types = FormTypes<K, Info>;
    using Params = typename Types::Params;
    using SelfClass = typename Types::SelfClass;
    static constexpr bool member = K == FormKind::Member;
    static constexpr bool extension = K == FormKind::Extension;
    static constexpr bool hasSelf = member || extension;
    static constexpr bool variadic = HasRest(Params{});
    static constexpr int count = SlotCount(Params{}) + (hasSelf ? 1 : 0);
    using Positions = typename FormPositions<hasSelf, SelfClass, Params>::type;

    static int Call(lua_State* L) {
        constexpr auto seq = std::make_index_sequence<Params::size>();
        if constexpr (member) {
            SelfClass* self = ReadSelf<SelfClass>(L);
            auto args = ReadAll(L, 2, Params{}, seq);
            return Finish(L, [&]() -> R { return Apply(self, args, Params{}, seq); });
        } else if constexpr (extension) {
            auto self = SelfArg<typename Types::SelfParam>::Read(L);
            auto args = ReadAll(L, 2, Params{}, seq);
            return Finish(L, [&]() -> R { return ApplyExt(self, args, Params{}, seq); });
        } else {
            auto args = ReadAll(L, 1, Params{}, seq);
            return Finish(L, [&]() -> R { return ApplyStatic(args, Params{}, seq); });
        }
    }

    // Type test of the positions from `from` (1-based) on.
    static bool Test(lua_State* L, int from) {
        if constexpr (hasSelf) {
            if (from <= 1 && !TestSelf<SelfClass>(L)) return false;
        }
        return TestAll(L, hasSelf ? 2 : 1, from, Params{}, std::make_index_sequence<Params::size>());
    }

private:
    template <class G>
    static int Finish(lua_State* L, G&& call) {
        if constexpr (std::is_void_v<R>) {
            call();
            return 0;
        } else {
            return PushResult<R>(L, call());
        }
    }
    template <class S, class T, class... P, size_t... I>
    static R Apply(S* self, T& args, List<P...>, std::index_sequence<I...>) {
        return (self->*F)(Arg<P>::Pass(std::get<I>(args))...);
    }
    template <class S, class T, class... P, size_t... I>
    static R ApplyExt(S& self, T& args, List<P...>, std::index_sequence<I...>) {
        return F(SelfArg<typename Types::SelfParam>::Pass(self), Arg<P>::Pass(std::get<I>(args))...);
    }
    template <class T, class... P, size_t... I>
    static R ApplyStatic(T& args, List<P...>, std::index_sequence<I...>) {
        return F(Arg<P>::Pass(std::get<I>(args))...);
    }
};

// A constructor form: a static form whose call makes the object.
template <class C>
struct CtorForm;
template <class T, class... A>
struct CtorForm<Ctor<T, A...>> {
    static std::shared_ptr<T> Make(A... args) { return std::make_shared<T>(std::forward<A>(args)...); }
    using Base = Form<&Make, FormKind::Static>;
};
template <auto F>
struct CtorForm<Factory<F>> {
    using Base = Form<F, FormKind::Static>;
};

// The first position (1-based) at which two lists of positional types differ.
template <class A, class B, size_t... I>
constexpr int FirstDifference(std::index_sequence<I...>) {
    int at = static_cast<int>(sizeof...(I)) + 1;
    ((at > static_cast<int>(I) + 1 && !std::is_same_v<typename At<I, A>::type, typename At<I, B>::type>
          ? (at = static_cast<int>(I) + 1)
          : 0),
     ...);
    return at;
}

template <class Fm, class Other>
constexpr int DifferenceWith() {
    if constexpr (std::is_same_v<Fm, Other> || Other::variadic || Other::count != Fm::count) {
        return 0;
    } else {
        return FirstDifference<typename Fm::Positions, typename Other::Positions>(
            std::make_index_sequence<static_cast<size_t>(Fm::count)>());
    }
}

// Where the type test of `Fm` starts: 0 when no other form shares its count (no test), else the
// first position in which it differs from any form of the same count. A variadic form that
// takes as many arguments competes with every position: then all are tested.
template <class Fm, class... All>
constexpr int TestStart() {
    if constexpr (Fm::variadic) {
        return 1;
    } else {
        if ((false || ... || (All::variadic && Fm::count >= All::count))) return 1;
        int start = 0;
        for (int d : {0, DifferenceWith<Fm, All>()...})
            if (d > 0 && (start == 0 || d < start)) start = d;
        return start;
    }
}

template <class Fm, class... All>
bool TryForm(lua_State* L, int n, int& pushed) {
    if (Fm::variadic ? n < Fm::count : n != Fm::count) return false;
    constexpr int start = TestStart<Fm, All...>();
    if constexpr (start > 0) {
        if (!Fm::Test(L, start)) return false;
    }
    pushed = Fm::Call(L);
    return true;
}

// Forms are tried in the order given; within one count, by their type test. List forms whose
// first differing parameter is a boolean or a number before forms taking a string, an array,
// an object or a callback there.
template <bool Constructor, class... Forms>
int OverloadBody(lua_State* L) {
    const int n = lua_gettop(L);
    int pushed = 0;
    if (!(TryForm<Forms, Forms...>(L, n, pushed) || ...)) ThrowNoMatch(L, Constructor);
    return pushed;
}

template <class Fm>
int SingleBody(lua_State* L) {
    const int n = lua_gettop(L);
    if (Fm::variadic ? n < Fm::count : n != Fm::count) ThrowNoOverload(n);
    return Fm::Call(L);
}

// Variables ---------------------------------------------------------------------------------

enum class VarKind { Field, StaticObject, MemberFn, ExtensionFn, StaticFn };

// `staticArity` is the parameter count of a static accessor: 0 for a getter, 1 for a setter;
// a free function with one more parameter takes the object first.
template <auto M, size_t staticArity>
constexpr VarKind KindOfVar() {
    using T = decltype(M);
    if constexpr (std::is_member_object_pointer_v<T>) return VarKind::Field;
    else if constexpr (std::is_member_function_pointer_v<T>) return VarKind::MemberFn;
    else if constexpr (std::is_pointer_v<T> && !std::is_function_v<std::remove_pointer_t<T>>) return VarKind::StaticObject;
    else if constexpr (Callable<T>::Params::size > staticArity) return VarKind::ExtensionFn;
    else return VarKind::StaticFn;
}

template <class T>
struct FieldOf;
template <class C, class V>
struct FieldOf<V C::*> {
    using Class = C;
    using Value = V;
};

template <VarKind K>
constexpr bool IsInstance() {
    return K == VarKind::Field || K == VarKind::MemberFn || K == VarKind::ExtensionFn;
}

template <auto M>
int GetValue(lua_State* L) {
    using T = decltype(M);
    constexpr VarKind kind = KindOfVar<M, 0>();
    if constexpr (kind == VarKind::Field) {
        auto* self = ReadSelf<typename FieldOf<T>::Class>(L);
        return PushResult<const typename FieldOf<T>::Value&>(L, self->*M);
    } else if constexpr (kind == VarKind::StaticObject) {
        return PushResult<const std::remove_pointer_t<T>&>(L, *M);
    } else if constexpr (kind == VarKind::MemberFn) {
        return Form<M, FormKind::Member>::Call(L);
    } else if constexpr (kind == VarKind::ExtensionFn) {
        return Form<M, FormKind::Extension>::Call(L);
    } else {
        return Form<M, FormKind::Static>::Call(L);
    }
}

// Instance variables: any failure on a nil, non-object or destroyed self reads as the
// "attempt to index" text; other failures keep their own message.
template <auto M>
int GetterBody(lua_State* L) {
    if constexpr (!IsInstance<KindOfVar<M, 0>()>()) {
        return GetValue<M>(L);
    } else {
        try {
            return GetValue<M>(L);
        } catch (const std::exception&) {
            if (IsInvalidSelf(L, 1)) ThrowIndexNil(L);
            throw;
        }
    }
}

template <auto M>
int SetValue(lua_State* L) {
    using T = decltype(M);
    constexpr VarKind kind = KindOfVar<M, 1>();
    if constexpr (kind == VarKind::Field) {
        auto* self = ReadSelf<typename FieldOf<T>::Class>(L);
        self->*M = Traits<std::remove_cv_t<typename FieldOf<T>::Value>>::Check(L, 2);
    } else if constexpr (kind == VarKind::StaticObject) {
        *M = Traits<std::remove_cv_t<std::remove_pointer_t<T>>>::Check(L, 2);
    } else {
        using Info = Callable<T>;
        using P = typename At<Info::Params::size - 1, typename Info::Params>::type;
        if constexpr (kind == VarKind::MemberFn) {
            auto* self = ReadSelf<typename Info::Class>(L);
            auto value = Arg<P>::Read(L, 2);
            (self->*M)(Arg<P>::Pass(value));
        } else if constexpr (kind == VarKind::ExtensionFn) {
            using S = SelfArg<typename At<0, typename Info::Params>::type>;
            auto self = S::Read(L);
            auto value = Arg<P>::Read(L, 2);
            M(S::Pass(self), Arg<P>::Pass(value));
        } else {
            auto value = Arg<P>::Read(L, 2);
            M(Arg<P>::Pass(value));
        }
    }
    return 0;
}

template <auto M>
int SetterBody(lua_State* L) {
    lua_settop(L, 2);
    if constexpr (!IsInstance<KindOfVar<M, 1>()>()) {
        return SetValue<M>(L);
    } else {
        try {
            return SetValue<M>(L);
        } catch (const std::exception&) {
            if (IsInvalidSelf(L, 1)) ThrowIndexNil(L);
            throw;
        }
    }
}

}  // namespace detail

// A member with one form: a member function (self at position 1), or a free function whose
// first parameter is the object (an extension method, registered on the extended class).
template <auto F>
inline constexpr BoundFunction Method = {
    &detail::Guarded<&detail::SingleBody<detail::Form<
        F, std::is_member_function_pointer_v<decltype(F)> ? detail::FormKind::Member : detail::FormKind::Extension>>>,
    MemberKind::Instance};

// A static function with one form.
template <auto F>
inline constexpr BoundFunction Function = {
    &detail::Guarded<&detail::SingleBody<detail::Form<F, detail::FormKind::Static>>>, MemberKind::Static};

// A member with several forms: member functions take self, free functions are static. The
// forms of one name are all instance forms or all static.
template <auto... Fs>
inline constexpr BoundFunction Overloads = {
    &detail::Guarded<&detail::OverloadBody<false, detail::Form<Fs, detail::KindOf<Fs>()>...>>,
    detail::OverloadKind<detail::KindOf<Fs>()...>()};

// Several forms of an extension method (free functions, self first).
template <auto... Fs>
inline constexpr BoundFunction ExtensionOverloads = {
    &detail::Guarded<&detail::OverloadBody<false, detail::Form<Fs, detail::FormKind::Extension>...>>,
    MemberKind::Instance};

// New: the constructor forms (Ctor<T, A...> or Factory<&f>). A wrong count, like a failed type
// test, gives "invalid arguments to ctor method: <Class>.New".
template <class... Forms>
inline constexpr BoundFunction New = {
    &detail::Guarded<&detail::OverloadBody<true, typename detail::CtorForm<Forms>::Base...>>, MemberKind::Static};

// Variable accessors from a data member (&C::m_x), a static variable (&C::s_x), a member
// getter/setter, a static getter/setter, or an extension getter/setter (object first).
template <auto M>
inline constexpr lua_CFunction Getter = &detail::Guarded<&detail::GetterBody<M>>;
template <auto M>
inline constexpr lua_CFunction Setter = &detail::Guarded<&detail::SetterBody<M>>;

// Throws a script error with the text followed by the script stack trace at the call.
[[noreturn]] void ThrowWithTrace(lua_State* L, const std::string& text);

}  // namespace lua
