#pragma once
// Static calls into the host's Java side through the native library, and the way back: the
// library's reverse calls name a framework class and static method and carry a string
// dictionary; they are queued on the run loop and run on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Runloop.h"
#include "native/NativeHelper.h"

namespace Orv {

class KelDirectoryStringString;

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

    // Registers the reverse-call handler with the native library (again on a later call).
    static void Init();
    static int RegistrationCount();

    // The handler the library calls, on any thread: reads the dictionary during the call and
    // queues a NativeEvent. Never lets anything escape into the library.
    static void OnNativeReverseCall(const char* className, const char* methodName, ZDict dict);
    // The same from framework code and tests, with a dictionary already read.
    static void OnReverseCall(const std::string& className, const std::string& methodName, const StringDictionary& args);

    // The table of static methods reachable by reverse calls, by full class name and method.
    static void RegisterReverseTarget(const std::string& className, const std::string& methodName, ReverseTarget target);

    // Forward calls: the dictionary (null passes the handle 0) goes to the library, which calls
    // the Java method; a Java exception is raised here as std::runtime_error.
    using Dict = std::shared_ptr<StringDictionary>;
    static void CallStaticVoidMethod(const std::string& className, const std::string& methodName, const Dict& paramDict);
    static int32_t CallStaticIntMethod(const std::string& className, const std::string& methodName, const Dict& paramDict);
    static float CallStaticFloatMethod(const std::string& className, const std::string& methodName, const Dict& paramDict);
    static int64_t CallStaticLongMethod(const std::string& className, const std::string& methodName, const Dict& paramDict);
    static double CallStaticDoubleMethod(const std::string& className, const std::string& methodName, const Dict& paramDict);
    static std::optional<std::string> CallStaticStringMethod(const std::string& className, const std::string& methodName,
                                                             const Dict& paramDict);
    static bool CallStaticBoolMethod(const std::string& className, const std::string& methodName, const Dict& paramDict);
    // The forms taking a KelDirectoryStringString refuse null before anything reaches the library.
    static void CallStaticVoidMethodByKel(const std::string& className, const std::string& methodName,
                                          const std::shared_ptr<KelDirectoryStringString>& param);
    static bool CallStaticBoolMethodByKel(const std::string& className, const std::string& methodName,
                                          const std::shared_ptr<KelDirectoryStringString>& param);
};

}  // namespace Orv
