// The stand-in of the native core library: a shared object exporting every entry point of the
// list in Entries.h. It keeps dictionaries in insertion order, records the calls it gets, answers
// what a test scripted (or what the attached Java side answers), keeps the callbacks it is
// handed and fires them on request. Dictionaries handed to an entry point are freed when that
// call returns; texts and dictionaries handed to a callback are freed when the callback returns.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <tuple>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "zaruzer/Control.h"

// Turns the entry list into exported C functions and routes each one by its id to a Behaviour
// template. An unspecialised entry records, keeps callbacks, answers and frees; the dictionary
// protocol and the static Java calls have their own versions, and a Java call may also set off a
// reverse call. State lives in one Library object behind one non-recursive mutex. Kept callbacks
// and the attached Java function are therefore run with the mutex released, so that they can call
// the exports again. The ZaruzerCtl functions script and inspect that same state.
#define ZARUZER_API extern "C" __attribute__((visibility("default")))

struct ZaruzerIterator {
    // Index of the next pair to hand out, so the pair handed out last sits at pos - 1. Pairs added
    // during a walk are still reached, because the end is checked against the current size.
    size_t pos = 0;
};

struct ZaruzerDictionary {
    using Text = std::optional<std::string>;
    // A deque keeps key and value storage in place while pairs are added, so the key pointers
    // handed out stay valid for the dictionary's life.
    std::deque<std::pair<Text, Text>> pairs;
    // Iterators belong to their dictionary and go with it; no entry releases one alone. The
    // unique_ptr keeps an iterator's address fixed while the vector grows.
    std::vector<std::unique_ptr<ZaruzerIterator>> iterators;
};

namespace {

using Text = std::optional<std::string>;

// Once the limit is reached, further calls are dropped and the earliest ones stay; ZaruzerCtlReset
// makes room again.
constexpr size_t kMaxRecordedCalls = 100000;

// Only the field that `kind` selects carries a value. Inside this struct the enumerator Text hides
// the alias of the same name, which is why the text field spells out its type.
struct Answer {
    enum Kind { Integer, Real, Text } kind;
    int64_t integer = 0;
    double real = 0;
    std::optional<std::string> text;
};

struct Reaction {
    std::string entry;
    // Null here means "match anything"; a set text must be equal to the call's own.
    Text matchClass, matchMethod;
    std::string className, methodName;
    std::vector<std::pair<Text, Text>> pairs;
};

struct Library {
    std::mutex lock;
    // Keyed by the handle, which is the dictionary's own address. Entries look a handle up here
    // before touching it, so an unknown one yields "not found" instead of a bad read.
    std::unordered_map<ZDict, std::unique_ptr<ZaruzerDictionary>> dictionaries;
    int32_t made = 0;
    std::vector<std::string> calls;
    std::map<std::string, Answer> answers;
    // Keyed by the setter's name and the callback's index among that setter's function pointers.
    std::map<std::pair<std::string, int32_t>, void*> callbacks;
    std::vector<Reaction> reactions;
    ZJavaCall java = nullptr;
};

Library& L() {
    static Library* lib = new Library;  // never destroyed: callbacks may still come at exit
    return *lib;
}

char* Dup(const Text& t) {
    // Null stays null and an empty text becomes a one-byte string, so callers can tell the two
    // apart. The memory comes from malloc because the receiver releases it with free.
    if (!t) return nullptr;
    char* p = static_cast<char*>(std::malloc(t->size() + 1));
    std::memcpy(p, t->c_str(), t->size() + 1);
    return p;
}

Text Copy(const char* p) { return p ? Text(p) : std::nullopt; }

// Under the lock.
ZaruzerDictionary* Find(ZDict d) {
    // The pointer returned is good only while the caller holds the lock, as another thread could
    // free the dictionary afterwards.
    auto it = L().dictionaries.find(d);
    return it == L().dictionaries.end() ? nullptr : it->second.get();
}

// The caller must already hold the lock; taking it here would deadlock CDictionaryMake and
// MakeWith.
ZDict MakeLocked() {
    auto dict = std::make_unique<ZaruzerDictionary>();
    ZDict handle = reinterpret_cast<ZDict>(dict.get());
    L().dictionaries.emplace(handle, std::move(dict));
    ++L().made;
    return handle;
}

ZDict MakeWith(const std::vector<std::pair<Text, Text>>& pairs) {
    std::lock_guard<std::mutex> g(L().lock);
    ZDict d = MakeLocked();
    for (const auto& p : pairs) Find(d)->pairs.push_back(p);
    return d;
}

void Free(ZDict d) {
    if (!d) return;
    // Declared before the guard so that it is destroyed after it: the pairs are released once the
    // mutex is open again. A null or unknown handle is ignored, so the same handle given twice in
    // one call is freed once.
    std::unique_ptr<ZaruzerDictionary> gone;
    std::lock_guard<std::mutex> g(L().lock);
    auto it = L().dictionaries.find(d);
    if (it == L().dictionaries.end()) return;
    gone = std::move(it->second);
    L().dictionaries.erase(it);
}

// Returns copies, so the caller can go on using the texts without the lock.
std::vector<std::pair<Text, Text>> PairsOf(ZDict d) {
    std::lock_guard<std::mutex> g(L().lock);
    std::vector<std::pair<Text, Text>> out;
    if (auto* dict = Find(d)) out.assign(dict->pairs.begin(), dict->pairs.end());
    return out;
}

// The text form of an argument in the call record.
std::string Show(const char* t) { return t ? "\"" + std::string(t) + "\"" : "null"; }
// Takes the lock itself, so it must not be called with the lock held. Pairs (level, 3) and (name,
// null) give {level=3, name=null}; a size above 1 means that something already follows the brace.
std::string Show(ZDict d) {
    if (!d) return "0";
    std::lock_guard<std::mutex> g(L().lock);
    ZaruzerDictionary* dict = Find(d);
    if (!dict) return "<unknown dictionary>";
    std::string out = "{";
    for (const auto& [k, v] : dict->pairs) {
        if (out.size() > 1) out += ", ";
        out += (k ? *k : "null") + "=" + (v ? *v : "null");
    }
    return out + "}";
}
// Without this overload an iterator would fall into the template below and be shown as "fn".
[[maybe_unused]] std::string Show(ZIter) { return "iterator"; }
template <class T>
std::string Show(T v) {
    // Pointers that get this far are callbacks; a fixed word keeps the record the same from run to
    // run, which an address would not.
    if constexpr (std::is_pointer_v<T>) {
        return "fn";
    } else {
        char buf[64];
        // to_chars ignores the locale and writes the shortest form that reads back to the same
        // value, so 0.1 is recorded as 0.1. It adds no terminator, hence the string is built from
        // the end pointer.
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    }
}

template <class... A>
void Record(const char* name, A... a) {
    // The line is built before the lock is taken because Show locks for a dictionary. A text
    // "sword" and the number 2 give name("sword", 2).
    std::string line = std::string(name) + "(";
    bool first = true;
    ((line += (first ? "" : ", ") + Show(a), first = false), ...);
    line += ")";
    std::lock_guard<std::mutex> g(L().lock);
    if (L().calls.size() < kMaxRecordedCalls) L().calls.push_back(std::move(line));
}

// A function pointer among an entry's arguments is a callback to keep, by the entry's name
// and its place among the callbacks.
template <class... A>
void Keep(const char* name, A... a) {
    // Counts function pointers only, not parameters: for (int, callback, callback) the callbacks
    // get 0 and 1, which must agree with the index in ZARUZER_CALLBACKS. A null pointer is stored
    // too and replaces the earlier callback, which is how one is taken back.
    int32_t index = 0;
    [[maybe_unused]] auto one = [&](auto v) {
        if constexpr (std::is_pointer_v<decltype(v)> && std::is_function_v<std::remove_pointer_t<decltype(v)>>) {
            std::lock_guard<std::mutex> g(L().lock);
            L().callbacks[{name, index++}] = reinterpret_cast<void*>(v);
        }
    };
    (one(a), ...);
}

template <class... A>
void FreeDictionaries(A... a) {
    [[maybe_unused]] auto one = [](auto v) {
        if constexpr (std::is_same_v<decltype(v), ZDict>) Free(v);
    };
    (one(a), ...);
}

std::optional<Answer> ScriptedAnswer(const char* name) {
    std::lock_guard<std::mutex> g(L().lock);
    // The answer is copied, not used up: it serves every later call of the entry until it is
    // replaced or reset.
    auto it = L().answers.find(name);
    if (it == L().answers.end()) return std::nullopt;
    return it->second;
}

// A scripted answer as the entry's result: texts are fresh malloc'ed copies; any integer may
// stand for a boolean.
template <class R>
R AsResult(const std::optional<Answer>& a) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, ZOwned>) {
        // A numeric answer scripted for a text entry gives null, just as no answer does.
        return a && a->kind == Answer::Text ? Dup(a->text) : nullptr;
    } else if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else {
        // Numbers convert to the entry's type: integer 7 becomes 7.0 for a float entry, and real
        // 2.5 becomes 2 for an integer one. A text answer counts as zero.
        if (!a) return R{};
        if (a->kind == Answer::Integer) return static_cast<R>(a->integer);
        if (a->kind == Answer::Real) return static_cast<R>(a->real);
        return R{};
    }
}

void* KeptCallback(const char* setter, int32_t index) {
    std::lock_guard<std::mutex> g(L().lock);
    auto it = L().callbacks.find({setter, index});
    return it == L().callbacks.end() ? nullptr : it->second;
}

void RunMaybeOnThread(int32_t onNewThread, const std::function<void()>& f) {
    if (onNewThread) {
        std::thread t(f);
        // Joining keeps everything that f captured by reference alive while it runs. The callback
        // must not wait for the calling thread, which is blocked here.
        t.join();
    } else {
        f();
    }
}

// Arguments held for a fired callback: texts are the library's own copies until it returns.
template <class T>
struct Held {
    T value;
    explicit Held(T v) : value(v) {}
    T get() const { return value; }
    void release() {}
};
template <>
struct Held<const char*> {
    // Freed by release() and not by a destructor: Fire copies the holder into a tuple, and the
    // temporary's destructor would free the text that the tuple still points to.
    char* copy;
    explicit Held(const char* v) : copy(v ? Dup(std::string(v)) : nullptr) {}
    const char* get() const { return copy; }
    void release() { std::free(copy); }
};
template <>
struct Held<ZDict> {
    ZDict value;
    explicit Held(ZDict v) : value(v) {}
    ZDict get() const { return value; }
    void release() { Free(value); }
};

// Takes over any dictionary among the arguments, whether or not a callback is kept, so callers
// must not free it themselves.
template <class Fn, class... A>
int32_t Fire(const char* setter, int32_t index, int32_t onNewThread, A... a) {
    auto fn = reinterpret_cast<Fn>(KeptCallback(setter, index));
    if (!fn) {
        FreeDictionaries(a...);
        return 0;
    }
    auto held = std::make_tuple(Held<A>(a)...);
    RunMaybeOnThread(onNewThread, [&] { std::apply([&](auto&... h) { fn(h.get()...); }, held); });
    // Runs only after the callback has returned, so a callback that needs a text or dictionary
    // later has to copy it.
    std::apply([](auto&... h) { (h.release(), ...); }, held);
    return 1;
}

void React(const char* entry, const char* className, const char* methodName) {
    // Matching reactions are copied under the lock and fired after it is released, since Fire,
    // MakeWith and the callback itself all need the lock. A reaction stays registered, so a
    // callback that makes the matching call again fires it again.
    std::vector<Reaction> due;
    {
        std::lock_guard<std::mutex> g(L().lock);
        for (const auto& r : L().reactions) {
            if (r.entry != entry) continue;
            if (r.matchClass && (!className || *r.matchClass != className)) continue;
            if (r.matchMethod && (!methodName || *r.matchMethod != methodName)) continue;
            due.push_back(r);
        }
    }
    // Each firing gets a fresh dictionary, which Fire frees, and runs on a new thread that is
    // joined before the next one starts.
    for (const auto& r : due)
        Fire<ZNativeBridgeReverseCall>("CNativeBridgeSetCallback", 0, 1, r.className.c_str(), r.methodName.c_str(),
                                       MakeWith(r.pairs));
}

// Behaviour of an entry point: by default it records the call, keeps the callbacks it is handed,
// answers what was scripted (zero otherwise) and frees the dictionaries it received.
enum class Id {
#define ZARUZER_ID(name, result, params, args) name,
    ZARUZER_ENTRIES(ZARUZER_ID)
#undef ZARUZER_ID
};

// Selected by entry id at compile time; an entry added to the list without a specialisation gets
// this behaviour.
template <Id id>
struct Behaviour {
    template <class R, class... A>
    static R Run(const char* name, A... a) {
        // Recording has to come before freeing, or the record would show the dictionary as
        // unknown.
        Record(name, a...);
        Keep(name, a...);
        auto answer = ScriptedAnswer(name);
        FreeDictionaries(a...);
        return AsResult<R>(answer);
    }
};

// The dictionary protocol: not recorded, it is the transport of the other calls.
template <>
struct Behaviour<Id::CDictionaryMake> {
    template <class R>
    static R Run(const char*) {
        std::lock_guard<std::mutex> g(L().lock);
        return MakeLocked();
    }
};
template <>
struct Behaviour<Id::CDictionaryAdd> {
    template <class R>
    static R Run(const char*, ZDict d, ZText key, ZText value) {
        std::lock_guard<std::mutex> g(L().lock);
        // A repeated key is appended as a second pair and does not overwrite the first. An unknown
        // handle is ignored.
        if (auto* dict = Find(d)) dict->pairs.emplace_back(Copy(key), Copy(value));
    }
};
template <>
struct Behaviour<Id::CDictionayAllKeys> {
    template <class R>
    static R Run(const char*, ZDict d) {
        std::lock_guard<std::mutex> g(L().lock);
        auto* dict = Find(d);
        if (!dict) return nullptr;
        dict->iterators.push_back(std::make_unique<ZaruzerIterator>());
        return dict->iterators.back().get();
    }
};
template <>
struct Behaviour<Id::CDictionayHasNext> {
    template <class R>
    static R Run(const char*, ZDict d, ZIter it) {
        std::lock_guard<std::mutex> g(L().lock);
        auto* dict = Find(d);
        // Does not advance; only CDictionayNextKey does, so a loop that leaves it out never ends.
        return dict && it && it->pos < dict->pairs.size() ? 1 : 0;
    }
};
template <>
struct Behaviour<Id::CDictionayNextKey> {
    template <class R>
    static R Run(const char*, ZDict d, ZIter it) {
        std::lock_guard<std::mutex> g(L().lock);
        auto* dict = Find(d);
        if (!dict || !it || it->pos >= dict->pairs.size()) return nullptr;
        // Hands out a pointer into the dictionary's storage and moves on. Null can mean a null key
        // as well as the end, so CDictionayHasNext decides when to stop.
        const auto& key = dict->pairs[it->pos++].first;
        return key ? key->c_str() : nullptr;
    }
};
template <>
struct Behaviour<Id::Safe2String> {
    template <class R>
    static R Run(const char*, ZKey key) {
        return key ? Dup(std::string(key)) : nullptr;
    }
};
// The value of the pair whose key was handed out last (found by its pointer), else of the first
// pair with that key text.
const Text* ValueOf(ZDict d, ZIter it, ZKey key) {
    // The caller holds the lock. Matching by pointer first keeps duplicate keys apart: with (a, 1)
    // and (a, 2), after the second key pos is 2, so pairs[1] matches and gives 2, where a search
    // by text would give 1.
    auto* dict = Find(d);
    if (!dict) return nullptr;
    if (it && it->pos > 0 && it->pos <= dict->pairs.size()) {
        const auto& last = dict->pairs[it->pos - 1];
        if ((last.first ? last.first->c_str() : nullptr) == key) return &last.second;
    }
    if (!key) return nullptr;
    for (const auto& p : dict->pairs)
        if (p.first && *p.first == key) return &p.second;
    return nullptr;
}
template <>
struct Behaviour<Id::CDictionayNextStringValue> {
    template <class R>
    static R Run(const char*, ZDict d, ZIter it, ZKey key) {
        std::lock_guard<std::mutex> g(L().lock);
        const Text* v = ValueOf(d, it, key);
        // A fresh copy for the caller to free, unlike CDictionayNextValue, whose pointer stays the
        // dictionary's and ends with it.
        return v ? Dup(*v) : nullptr;
    }
};
template <>
struct Behaviour<Id::CDictionayNextValue> {
    template <class R>
    static R Run(const char*, ZDict d, ZIter it, ZKey key) {
        std::lock_guard<std::mutex> g(L().lock);
        const Text* v = ValueOf(d, it, key);
        return v && *v ? (*v)->c_str() : nullptr;
    }
};

// Static Java calls: a scripted answer wins; otherwise the attached Java side answers.
template <int32_t Kind>
struct JavaBehaviour {
    template <class R>
    static R Run(const char* name, ZText className, ZText methodName, ZDict dict) {
        Record(name, className, methodName, dict);
        auto answer = ScriptedAnswer(name);
        ZJavaCall java;
        {
            std::lock_guard<std::mutex> g(L().lock);
            // Only the pointer is read under the lock; the call itself runs without it, so the
            // Java side can use the exports.
            java = L().java;
        }
        if (!answer && java) {
            // Must outlive `keys` and `values`, which only point into these copies.
            std::vector<std::pair<Text, Text>> pairs = PairsOf(dict);
            std::vector<const char*> keys, values;
            for (const auto& [k, v] : pairs) {
                // A null key is passed on as an empty text, while a null value stays null.
                keys.push_back(k ? k->c_str() : "");
                values.push_back(v ? v->c_str() : nullptr);
            }
            ZJavaAnswer got{0, 0, nullptr};
            java(className, methodName, Kind, keys.data(), values.data(), static_cast<int32_t>(pairs.size()), &got);
            // Kind picks the field of the reply that is read. A void call ends up in the integer
            // branch, and AsResult then discards the value.
            if (Kind == ZJavaString) {
                answer = Answer{Answer::Text, 0, 0, Copy(got.text)};
            } else if (Kind == ZJavaFloat || Kind == ZJavaDouble) {
                answer = Answer{Answer::Real, 0, got.real, std::nullopt};
            } else {
                answer = Answer{Answer::Integer, got.integer, 0, std::nullopt};
            }
            // The reply's text was already copied into `answer`; freeing a null text does nothing.
            std::free(got.text);
        }
        // The reverse call completes before the caller gets its result, and while the call's own
        // dictionary is still alive.
        React(name, className, methodName);
        Free(dict);
        return AsResult<R>(answer);
    }
};
// Each entry is tied to its result kind here, and the kind must suit the result type in the list:
// a text entry given an integer kind would return null.
template <>
struct Behaviour<Id::CNativeBridgeCallStaticVoidMethod> : JavaBehaviour<ZJavaVoid> {};
template <>
struct Behaviour<Id::CNativeBridgeCallStaticIntMethod> : JavaBehaviour<ZJavaInt> {};
template <>
struct Behaviour<Id::CNativeBridgeCallStaticFloatMethod> : JavaBehaviour<ZJavaFloat> {};
template <>
struct Behaviour<Id::CNativeBridgeCallStaticLongMethod> : JavaBehaviour<ZJavaLong> {};
template <>
struct Behaviour<Id::CNativeBridgeCallStaticDoubleMethod> : JavaBehaviour<ZJavaDouble> {};
template <>
struct Behaviour<Id::CNativeBridgeCallStaticStringMethod> : JavaBehaviour<ZJavaString> {};
template <>
struct Behaviour<Id::CNativeBridgeCallStaticBoolMethod> : JavaBehaviour<ZJavaBool> {};

}  // namespace

// ZARUZER_COMMA supplies the comma only when there are arguments: CDictionaryAdd passes
// "CDictionaryAdd", dict, key, value, while CDictionaryMake passes just its name.
#define ZARUZER_EXPORT(name, result, params, args) \
    ZARUZER_API result name params { return Behaviour<Id::name>::template Run<result>(#name ZARUZER_COMMA args); }
ZARUZER_ENTRIES(ZARUZER_EXPORT)
#undef ZARUZER_EXPORT

#define ZARUZER_FIRE(setter, index, type, result, params, args)                     \
    ZARUZER_API int32_t ZaruzerCtlFire_##setter##_##index(int32_t onNewThread ZARUZER_COMMA params) { \
        return Fire<type>(#setter, index, onNewThread ZARUZER_COMMA args);          \
    }
ZARUZER_CALLBACKS(ZARUZER_FIRE)
#undef ZARUZER_FIRE

// Control exports -------------------------------------------------------------------------------

ZARUZER_API void ZaruzerCtlAttachJava(ZJavaCall call) {
    std::lock_guard<std::mutex> g(L().lock);
    // Passing null detaches the Java side; unscripted calls then answer zero or null.
    L().java = call;
}

// Kept callbacks, the attached Java side, live dictionaries and the count of dictionaries made all
// survive a reset, so a test should compare that count with its value at the start.
ZARUZER_API void ZaruzerCtlReset() {
    std::lock_guard<std::mutex> g(L().lock);
    L().calls.clear();
    L().answers.clear();
    L().reactions.clear();
}

ZARUZER_API ZOwned ZaruzerCtlCalls(ZText prefix) {
    std::string out;
    // A null prefix selects all recorded calls. Each line ends in a newline, and when nothing
    // matches the result is an empty text, not null, which the caller still frees.
    const std::string p = prefix ? prefix : "";
    std::lock_guard<std::mutex> g(L().lock);
    for (const auto& c : L().calls) {
        if (c.compare(0, p.size(), p) != 0) continue;
        out += c;
        out += '\n';
    }
    return Dup(out);
}

ZARUZER_API void ZaruzerCtlAnswerText(ZText entry, ZText text) {
    std::lock_guard<std::mutex> g(L().lock);
    // `entry` must not be null. A null text is still an answer: the entry returns null and the
    // Java side is not asked. A later script for the same entry replaces this one, whatever its
    // kind.
    L().answers[entry] = Answer{Answer::Text, 0, 0, Copy(text)};
}

ZARUZER_API void ZaruzerCtlAnswerInteger(ZText entry, int64_t value) {
    std::lock_guard<std::mutex> g(L().lock);
    L().answers[entry] = Answer{Answer::Integer, value, 0, std::nullopt};
}

ZARUZER_API void ZaruzerCtlAnswerReal(ZText entry, double value) {
    std::lock_guard<std::mutex> g(L().lock);
    L().answers[entry] = Answer{Answer::Real, 0, value, std::nullopt};
}

ZARUZER_API int32_t ZaruzerCtlDictionariesMade() {
    std::lock_guard<std::mutex> g(L().lock);
    // Only ever rises, and includes the dictionaries made for reactions.
    return L().made;
}

ZARUZER_API int32_t ZaruzerCtlDictionariesLive() {
    std::lock_guard<std::mutex> g(L().lock);
    // Dictionaries not yet freed; one that was made but never handed to a consuming call stays
    // counted here.
    return static_cast<int32_t>(L().dictionaries.size());
}

// Also 0 when the setter was last called with null.
ZARUZER_API int32_t ZaruzerCtlHasCallback(ZText setter, int32_t index) { return KeptCallback(setter, index) ? 1 : 0; }

// Takes effect only for the static Java call entries, the ones that run React.
ZARUZER_API void ZaruzerCtlReactReverseCall(ZText entry, ZText matchClass, ZText matchMethod, ZText className,
                                            ZText methodName, const char* const* pairs, int32_t pairCount) {
    Reaction r{entry ? entry : "", Copy(matchClass), Copy(matchMethod), className ? className : "",
               methodName ? methodName : "", {}};
    // `pairs` is flat, key then value, and pairCount counts pairs: a count of 2 reads elements 0
    // to 3. The texts are copied, so the caller's array may go away afterwards.
    for (int32_t i = 0; i < pairCount; ++i) r.pairs.emplace_back(Copy(pairs[2 * i]), Copy(pairs[2 * i + 1]));
    std::lock_guard<std::mutex> g(L().lock);
    L().reactions.push_back(std::move(r));
}
