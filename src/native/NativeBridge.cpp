/*
 * Carries calls both ways between the framework and the Java side. A forward call turns its
 * dictionary into a library handle, calls the entry for its result type and raises a Java
 * exception left pending. A reverse call is copied into a NativeEvent and queued; Operate later
 * finds its target in a locked table and runs it. Init has to run before the library knows where
 * to deliver reverse calls. Since the lookup waits until the event runs, a target registered after
 * the call was queued is still found.
 */
#include "NativeBridge.h"

#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>

#include "app/LuaEngine.h"
#include "engine/Debug.h"
#include "java/JavaHost.h"
#include "native/KelDirectoryStringString.h"
#include "native/NativeLibrary.h"
#include "native/PermissionManager.h"
#include "native/SlashManager.h"

namespace Orv {

namespace {
// Relaxed order is enough: the number is a plain count and publishes no other data.
std::atomic<int> g_registrations{0};

// Reverse-call targets by class name, then method name. Once constructed, byClass is read and
// changed only under lock.
struct Targets {
    std::mutex lock;
    std::map<std::string, std::map<std::string, NativeBridge::ReverseTarget>> byClass;
    // The framework's own reverse-call targets.
    Targets() {
        // Names are matched exactly, case included, so these strings must equal what the library
        // sends.
        byClass["Orv.LuaNativeBridgeCallback"]["OnNativeCallback"] = &LuaNativeBridgeCallback::OnNativeCallback;
        byClass["Orv.PermissionManager"]["OnPermissionGranted"] = &PermissionManager::OnPermissionGranted;
        byClass["Orv.PermissionManager"]["OnPermissionDenied"] = &PermissionManager::OnPermissionDenied;
        byClass["Orv.SlashManager"]["OnAllSplashFinish"] = &SlashManager::OnAllSplashFinish;
    }
};
// Built on first use, so a registration made during static initialisation already finds the table
// with the framework's own targets in it.
Targets& T() {
    static Targets t;
    return t;
}

// The Java exception a call left pending, raised to the caller.
void RaisePending(const std::string& className, const std::string& methodName) {
    if (auto e = java::JavaHost::TakePendingException())
        throw std::runtime_error("NativeBridge " + className + "." + methodName + ": " + *e);
}

// Shared path of the forward calls. R is the entry's raw result type, and call may be a library
// entry or a lambda of the same shape.
template <class R, class Call>
R Forward(const std::string& className, const std::string& methodName, const StringDictionary* dict, Call call) {
    ZDict handle = NativeHelper::ToDictionary(dict);
    java::JavaHost::TakePendingException();  // nothing stale is blamed on this call
    if constexpr (std::is_void_v<R>) {
        call(className.c_str(), methodName.c_str(), handle);
        RaisePending(className, methodName);
    } else {
        // Held until the pending check is done: a Java call that threw answers zero, which would
        // otherwise pass for a real result.
        R r = call(className.c_str(), methodName.c_str(), handle);
        RaisePending(className, methodName);
        return r;
    }
}

// The returned pointer is borrowed from param, which the callers keep alive until the library call
// has returned. The member name goes into the error text only.
const StringDictionary* KelData(const std::shared_ptr<KelDirectoryStringString>& param, const char* member) {
    if (!param) throw std::invalid_argument(std::string("NativeBridge.") + member + ": param is nil");
    return param->Data().get();
}
}  // namespace

void NativeBridge::Init() {
    zaruzer::CNativeBridgeSetCallback(&NativeBridge::OnNativeReverseCall);
    // Counted after the library call, so an Init that throws because the library cannot be loaded
    // leaves the count as it was.
    g_registrations.fetch_add(1, std::memory_order_relaxed);
}

int NativeBridge::RegistrationCount() { return g_registrations.load(std::memory_order_relaxed); }

void NativeBridge::OnNativeReverseCall(const char* className, const char* methodName, ZDict dict) {
    try {
        // The event owns copies of both names and the dictionary, because it runs after the
        // library's call has returned.
        auto e = std::make_shared<NativeEvent>();
        // A null name finds no class or method: the run loop writes the not-found line.
        e->ClassName = className ? className : "";
        e->MethodName = methodName ? methodName : "";
        NativeHelper::ReadDictionary(dict, e->Parmas);
        Runloop::Add(e);
    } catch (const std::exception& ex) {
        engine::Debug::LogError(std::string("NativeBridge: a reverse call was dropped: ") + ex.what());
    } catch (...) {
        engine::Debug::LogError("NativeBridge: a reverse call was dropped after an unknown failure");
    }
}

void NativeBridge::OnReverseCall(const std::string& className, const std::string& methodName,
                                 const StringDictionary& args) {
    auto e = std::make_shared<NativeEvent>();
    e->ClassName = className;
    e->MethodName = methodName;
    e->Parmas = args;
    Runloop::Add(e);
}

void NativeBridge::RegisterReverseTarget(const std::string& className, const std::string& methodName,
                                         ReverseTarget target) {
    std::lock_guard<std::mutex> l(T().lock);
    // A second registration under the same two names replaces the first.
    T().byClass[className][methodName] = std::move(target);
}

void NativeBridge::NativeEvent::Operate() {
    try {
        ReverseTarget target;
        {
            std::lock_guard<std::mutex> l(T().lock);
            auto cls = T().byClass.find(ClassName);
            if (cls == T().byClass.end()) {
                engine::Debug::Log("NativeBridge class not found " + ClassName);
                return;
            }
            auto m = cls->second.find(MethodName);
            if (m == cls->second.end()) {
                engine::Debug::Log("NativeBridge method not found " + MethodName);
                return;
            }
            // Copied so that the target runs after the lock is released. The mutex is not
            // recursive: a target that registered another target while it was held would deadlock,
            // and a replacement could destroy the function while it runs.
            target = m->second;
        }
        target(Parmas);
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    } catch (...) {
        engine::Debug::LogError("NativeBridge: the reverse call failed with an unknown exception");
    }
}

void NativeBridge::CallStaticVoidMethod(const std::string& c, const std::string& m, const Dict& d) {
    Forward<void>(c, m, d.get(), zaruzer::CNativeBridgeCallStaticVoidMethod);
}
int32_t NativeBridge::CallStaticIntMethod(const std::string& c, const std::string& m, const Dict& d) {
    return Forward<int32_t>(c, m, d.get(), zaruzer::CNativeBridgeCallStaticIntMethod);
}
float NativeBridge::CallStaticFloatMethod(const std::string& c, const std::string& m, const Dict& d) {
    return Forward<float>(c, m, d.get(), zaruzer::CNativeBridgeCallStaticFloatMethod);
}
int64_t NativeBridge::CallStaticLongMethod(const std::string& c, const std::string& m, const Dict& d) {
    return Forward<int64_t>(c, m, d.get(), zaruzer::CNativeBridgeCallStaticLongMethod);
}
double NativeBridge::CallStaticDoubleMethod(const std::string& c, const std::string& m, const Dict& d) {
    return Forward<double>(c, m, d.get(), zaruzer::CNativeBridgeCallStaticDoubleMethod);
}
std::optional<std::string> NativeBridge::CallStaticStringMethod(const std::string& c, const std::string& m, const Dict& d) {
    // The text is copied and freed even when a pending exception is raised after it.
    std::optional<std::string> text;
    // The lambda takes the text before Forward checks for an exception. With char* as the result
    // type, a throw from RaisePending would lose the pointer before TakeText could free it.
    Forward<void>(c, m, d.get(), [&](const char* cls, const char* method, ZDict h) {
        text = zaruzer::TakeText(zaruzer::CNativeBridgeCallStaticStringMethod(cls, method, h));
    });
    return text;
}
bool NativeBridge::CallStaticBoolMethod(const std::string& c, const std::string& m, const Dict& d) {
    // The library answers with an integer and only 1 counts as true; 0 and 2 both give false.
    return Forward<int32_t>(c, m, d.get(), zaruzer::CNativeBridgeCallStaticBoolMethod) == 1;
}
void NativeBridge::CallStaticVoidMethodByKel(const std::string& c, const std::string& m,
                                             const std::shared_ptr<KelDirectoryStringString>& p) {
    Forward<void>(c, m, KelData(p, "CallStaticVoidMethodByKel"), zaruzer::CNativeBridgeCallStaticVoidMethod);
}
bool NativeBridge::CallStaticBoolMethodByKel(const std::string& c, const std::string& m,
                                             const std::shared_ptr<KelDirectoryStringString>& p) {
    return Forward<int32_t>(c, m, KelData(p, "CallStaticBoolMethodByKel"), zaruzer::CNativeBridgeCallStaticBoolMethod) == 1;
}

}  // namespace Orv
