#pragma once
// The bridge to the native core library. At start-up the framework's reverse-call handler is
// registered with the library; each reverse call names a framework class and static method and
// carries a string dictionary, and runs on the main thread through the run loop.
#include <functional>
#include <map>
#include <string>

#include "app/Runloop.h"

namespace Orv {

using StringDictionary = std::map<std::string, std::string>;

class NativeBridge {
public:
    using ReverseTarget = std::function<void(StringDictionary&)>;

    // One queued reverse call.
    class NativeEvent : public RunloopObserver {
    public:
        std::string ClassName;
        std::string MethodName;
        StringDictionary Parmas;
        // Invokes the named static method with the dictionary; logs and swallows any failure.
        void Operate() override;
        std::string ToString() const override { return "Orv.NativeBridge.NativeEvent"; }
    };

    // Registers the reverse-call handler with the native library (once per call).
    static void Init();
    static int RegistrationCount();

    // The reverse-call handler: any thread; queues a NativeEvent.
    static void OnReverseCall(const std::string& className, const std::string& methodName, const StringDictionary& args);

    // The table of static methods reachable by reverse calls, by full class name and method.
    static void RegisterReverseTarget(const std::string& className, const std::string& methodName, ReverseTarget target);
};

}  // namespace Orv
