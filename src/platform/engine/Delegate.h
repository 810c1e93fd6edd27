#pragma once
// Multicast callbacks. A callback holds an ordered list of entries, each a target and an entry
// point; invoking runs the entries in order (an entry that throws stops the rest and the
// exception propagates) and gives the last entry's result. Callbacks are immutable: combining
// and removing make new ones, so a callback may be shared and invoked while another is built.
// Every callback type is its own C++ type (its tag), so two types of one signature differ.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class DelegateBase {
public:
    virtual ~DelegateBase() = default;
    // The type's full name, namespaces and enclosing classes joined by '.'.
    virtual const char* TypeName() const = 0;
    virtual std::size_t EntryCount() const = 0;
};

template <class R, class... A>
struct DelegateEntry {
    std::shared_ptr<void> target;  // kept alive by the entry
    const void* method = nullptr;  // identity of the entry point
    std::function<R(A...)> call;

    bool operator==(const DelegateEntry& o) const { return target == o.target && method == o.method; }
};

namespace detail {
template <auto M>
inline const char kMethodToken = 0;
}

template <class Tag, class Sig>
class Delegate;

template <class Tag, class R, class... A>
class Delegate<Tag, R(A...)> : public DelegateBase {
public:
    using Entry = DelegateEntry<R, A...>;
    using Ptr = std::shared_ptr<Delegate>;
    using Result = R;

    explicit Delegate(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    static Ptr FromEntry(Entry e) { return std::make_shared<Delegate>(std::vector<Entry>{std::move(e)}); }

    // A member function of a shared target; two callbacks of one target and member are equal.
    template <auto Method, class T>
    static Ptr FromMember(const std::shared_ptr<T>& target) {
        Entry e;
        e.target = target;
        e.method = &detail::kMethodToken<Method>;
        T* raw = target.get();
        e.call = [raw](A... args) -> R { return (raw->*Method)(std::forward<A>(args)...); };
        return FromEntry(std::move(e));
    }

    // Any callable; each such callback is its own entry, equal only to itself.
    template <class F>
    static Ptr FromFunction(F&& f) {
        auto holder = std::make_shared<std::function<R(A...)>>(std::forward<F>(f));
        Entry e;
        e.target = holder;
        e.method = &detail::kMethodToken<0>;
        e.call = [raw = holder.get()](A... args) -> R { return (*raw)(std::forward<A>(args)...); };
        return FromEntry(std::move(e));
    }

    R Invoke(A... args) const {
        if constexpr (std::is_void_v<R>) {
            for (const auto& e : m_entries) e.call(args...);
        } else {
            R result{};
            for (const auto& e : m_entries) result = e.call(args...);
            return result;
        }
    }
    R operator()(A... args) const { return Invoke(std::forward<A>(args)...); }

    const std::vector<Entry>& entries() const { return m_entries; }
    std::size_t EntryCount() const override { return m_entries.size(); }
    const char* TypeName() const override { return Tag::Name(); }

    // a's entries followed by b's; a null side gives the other.
    static Ptr Combine(const Ptr& a, const Ptr& b) {
        if (!a) return b;
        if (!b) return a;
        std::vector<Entry> all = a->m_entries;
        all.insert(all.end(), b->m_entries.begin(), b->m_entries.end());
        return std::make_shared<Delegate>(std::move(all));
    }

    // Takes the last run of consecutive entries of a equal to b's entries out of a. a is returned
    // unchanged when the run does not occur; taking out every entry gives null.
    static Ptr Remove(const Ptr& a, const Ptr& b) {
        if (!a || !b) return a;
        const auto& src = a->m_entries;
        const auto& run = b->m_entries;
        if (run.empty() || run.size() > src.size()) return a;
        for (std::size_t start = src.size() - run.size() + 1; start-- > 0;) {
            if (!std::equal(run.begin(), run.end(), src.begin() + static_cast<std::ptrdiff_t>(start))) continue;
            std::vector<Entry> rest(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(start));
            rest.insert(rest.end(), src.begin() + static_cast<std::ptrdiff_t>(start + run.size()), src.end());
            if (rest.empty()) return nullptr;
            return std::make_shared<Delegate>(std::move(rest));
        }
        return a;
    }

    // Equal when both are null or both hold equal entries in the same order.
    static bool Equals(const Ptr& a, const Ptr& b) {
        if (!a || !b) return a == b;
        return a->m_entries == b->m_entries;
    }

private:
    std::vector<Entry> m_entries;
};

// Invokes a callback that may be unset; an unset callback skips the notification.
template <class D, class... Args>
void InvokeIfSet(const std::shared_ptr<D>& d, Args&&... args) {
    if (d) d->Invoke(std::forward<Args>(args)...);
}

}  // namespace engine

// Declares a callback type `Name` with its full script name and signature, e.g. inside a class:
//   ORV_CALLBACK_TYPE(OnPostUpdateFinish, "Orv.UpdateManager.OnPostUpdateFinish", void());
#define ORV_CALLBACK_TYPE(Alias, FullName, ...)                        \
    struct Alias##Tag {                                                \
        static constexpr const char* Name() { return FullName; }       \
    };                                                                 \
    using Alias = ::engine::Delegate<Alias##Tag, __VA_ARGS__>

namespace engine {

// The script name of a class that a generic callback is made over, e.g. "Orv.GridCell"; given
// beside each such class with ORV_SCRIPT_NAME. Undefined for other classes.
template <class T>
struct ScriptName;

namespace detail {
// "<prefix><<T's script name>>".
template <class T>
std::string GenericCallbackName(const char* prefix) {
    return std::string(prefix) + "<" + ScriptName<T>::value + ">";
}
}  // namespace detail

// The engine's generic one-argument event action over T.
template <class T>
struct EventActionTag {
    static const char* Name() {
        static const std::string name = detail::GenericCallbackName<T>("Engine.Events.EventAction");
        return name.c_str();
    }
};
template <class T>
using EventAction = Delegate<EventActionTag<T>, void(std::shared_ptr<T>)>;

// The standard library's one-argument action over T.
template <class T>
struct ActionTag {
    static const char* Name() {
        static const std::string name = detail::GenericCallbackName<T>("Std.Action");
        return name.c_str();
    }
};
template <class T>
using Action = Delegate<ActionTag<T>, void(std::shared_ptr<T>)>;

}  // namespace engine

// Gives a class its script name for the generic callbacks; use at global scope, e.g.
//   ORV_SCRIPT_NAME(Orv::GridCell, "Orv.GridCell");
#define ORV_SCRIPT_NAME(Type, FullName)                  \
    template <>                                          \
    struct engine::ScriptName<Type> {                    \
        static constexpr const char* value = FullName;   \
    }
