#include "NativeLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "engine/Debug.h"
#include "java/JavaHost.h"
#include "zaruzer/Control.h"

namespace Orv {

namespace {

enum EntryIndex {
#define ORV_ZARUZER_INDEX(name, result, params, args) k_##name,
    ZARUZER_ENTRIES(ORV_ZARUZER_INDEX)
#undef ORV_ZARUZER_INDEX
        kEntryCount
};

struct Loader {
    std::mutex lock;
    std::string file = NativeLibrary::DefaultFile();
    void* handle = nullptr;
    std::atomic<void*> entries[kEntryCount] = {};
};
Loader& G() {
    static Loader* g = new Loader;  // library threads may call in while the process exits
    return *g;
}

char* DupText(const std::optional<std::string>& t) {
    if (!t) return nullptr;
    char* p = static_cast<char*>(std::malloc(t->size() + 1));
    std::memcpy(p, t->c_str(), t->size() + 1);
    return p;
}

// The Java side as the library calls it: a static method answering in the kind asked for. A Java
// exception cannot cross the C interface: it stays pending on this thread and the answer is zero.
void JavaStaticCall(ZText className, ZText methodName, int32_t kind, const char* const* keys, const char* const* values,
                    int32_t count, ZJavaAnswer* answer) {
    try {
        java::StringMap args;
        for (int32_t i = 0; i < count; ++i) {
            if (!args.TryAdd(keys[i] ? keys[i] : "", values[i] ? std::optional<std::string>(values[i]) : std::nullopt))
                engine::Debug::LogWarning(std::string("NativeBridge: a repeated key was dropped: ") + (keys[i] ? keys[i] : ""));
        }
        java::Value v = java::JavaHost::CallStatic(className ? className : "", methodName ? methodName : "", args);
        using K = java::Value::Kind;
        switch (kind) {
            case ZJavaString:
                if (v.kind != K::String && v.kind != K::Void) throw java::JavaException("java.lang.ClassCastException: the result is not a String");
                answer->text = DupText(v.text);
                break;
            case ZJavaFloat:
            case ZJavaDouble:
                answer->real = (v.kind == K::Float || v.kind == K::Double) ? v.real : static_cast<double>(v.integer);
                break;
            default:
                answer->integer = (v.kind == K::Float || v.kind == K::Double) ? static_cast<int64_t>(v.real) : v.integer;
                break;
        }
    } catch (const std::exception& e) {
        *answer = ZJavaAnswer{0, 0, nullptr};
        java::JavaHost::SetPendingException(e.what());
    } catch (...) {
        *answer = ZJavaAnswer{0, 0, nullptr};
        java::JavaHost::SetPendingException("java.lang.Error: unknown failure");
    }
}

// Under the lock.
void* LoadLocked() {
    Loader& g = G();
    if (g.handle) return g.handle;
    dlerror();
    void* h = dlopen(g.file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* first = dlerror();
        const std::string why = first ? first : "unknown error";
#ifdef ORV_NATIVE_LIBRARY_DIR
        // A bare file name is also looked for where the build puts the library: the run path is
        // not consulted when a sanitizer's interceptor makes the dlopen call.
        if (g.file.find('/') == std::string::npos) h = dlopen((std::string(ORV_NATIVE_LIBRARY_DIR) + "/" + g.file).c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        if (!h) throw std::runtime_error("cannot load the native library " + g.file + ": " + why);
    }
    g.handle = h;
    // The host's Java side is handed to the library once it is loaded, as a virtual machine is.
    if (auto attach = reinterpret_cast<void (*)(ZJavaCall)>(dlsym(h, "ZaruzerCtlAttachJava"))) attach(&JavaStaticCall);
    return h;
}

void* SymbolLocked(const char* name, bool required) {
    void* h = LoadLocked();
    dlerror();
    void* p = dlsym(h, name);
    if (!p && required) {
        const char* why = dlerror();
        throw std::runtime_error(std::string("the native library ") + G().file + " has no entry point " + name + ": " +
                                 (why ? why : "null symbol"));
    }
    return p;
}

}  // namespace

std::string NativeLibrary::DefaultFile() { return std::string("lib") + CoreDLLName::ZARUzerDLL + ".so"; }

void NativeLibrary::SetFile(const std::string& file) {
    Loader& g = G();
    std::lock_guard<std::mutex> l(g.lock);
    for (auto& e : g.entries) e.store(nullptr, std::memory_order_relaxed);
    // The old handle stays open: its functions may still be registered somewhere.
    g.handle = nullptr;
    g.file = file;
}

std::string NativeLibrary::File() {
    std::lock_guard<std::mutex> l(G().lock);
    return G().file;
}

void* NativeLibrary::Symbol(const char* name) {
    std::lock_guard<std::mutex> l(G().lock);
    return SymbolLocked(name, true);
}

void* NativeLibrary::OptionalSymbol(const char* name) {
    std::lock_guard<std::mutex> l(G().lock);
    return SymbolLocked(name, false);
}

void* NativeLibrary::Entry(int index, const char* name) {
    std::atomic<void*>& slot = G().entries[index];
    if (void* p = slot.load(std::memory_order_acquire)) return p;
    std::lock_guard<std::mutex> l(G().lock);
    if (void* p = slot.load(std::memory_order_relaxed)) return p;
    void* p = SymbolLocked(name, true);
    slot.store(p, std::memory_order_release);
    return p;
}

namespace zaruzer {

#define ORV_ZARUZER_FORWARD(name, result, params, args)                                 \
    result name params {                                                                \
        using Fn = result(*) params;                                                    \
        auto fn = reinterpret_cast<Fn>(NativeLibrary::Entry(k_##name, #name));          \
        return fn args;                                                                 \
    }
ZARUZER_ENTRIES(ORV_ZARUZER_FORWARD)
#undef ORV_ZARUZER_FORWARD

std::optional<std::string> TakeText(char* text) {
    if (!text) return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
}

}  // namespace zaruzer

}  // namespace Orv
