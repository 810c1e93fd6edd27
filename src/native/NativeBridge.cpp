#include "NativeBridge.h"

#include <exception>
#include <mutex>

#include "app/LuaEngine.h"
#include "engine/Debug.h"

namespace Orv {

namespace {
int g_registrations = 0;

struct Targets {
    std::mutex lock;
    std::map<std::string, std::map<std::string, NativeBridge::ReverseTarget>> byClass;
    // The framework's own reverse-call targets.
    Targets() { byClass["Orv.LuaNativeBridgeCallback"]["OnNativeCallback"] = &LuaNativeBridgeCallback::OnNativeCallback; }
};
Targets& T() {
    static Targets t;
    return t;
}
}  // namespace

void NativeBridge::Init() { ++g_registrations; }
int NativeBridge::RegistrationCount() { return g_registrations; }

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
            target = m->second;
        }
        target(Parmas);
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    } catch (...) {
        engine::Debug::LogError("NativeBridge: the reverse call failed with an unknown exception");
    }
}

}  // namespace Orv
