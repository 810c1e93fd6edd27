/*
 * Plays the part of the Android host for a headless run. Static Java methods registered with
 * JavaHost answer at once, reactions set in the native library through its ZaruzerCtl functions
 * answer later by reverse call or kept callback, and a host activity object answers the methods
 * called on it. InstallHostAnswers sets up all three, and Run calls it before booting the player
 * so that the start-up already finds them.
 */
#include "NativeAnswers.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "java/JavaHost.h"
#include "native/NativeLibrary.h"
#include "zaruzer/Control.h"

namespace orvplayer {

namespace {
// Answers a method that has no result: the arguments are ignored and the value is empty.
java::Value Nothing(const java::StringMap&) { return {}; }

// Makes the library answer one bridge call, picked by matchClass and matchMethod, with a reverse
// call to className and methodName. The pairs are a flat list of key, value, key, value, so its
// length must be even: four strings are passed on as two pairs, an empty list as none.
void ReactWithReverseCall(const char* matchClass, const char* matchMethod, const char* className, const char* methodName,
                          const std::vector<const char*>& pairs) {
    // The function is found by name at run time while its type comes from the declaration in
    // Control.h, so the cast follows a changed signature but the string does not follow a changed
    // name.
    auto react = reinterpret_cast<decltype(&ZaruzerCtlReactReverseCall)>(Orv::NativeLibrary::Symbol("ZaruzerCtlReactReverseCall"));
    react("CNativeBridgeCallStaticVoidMethod", matchClass, matchMethod, className, methodName, pairs.data(),
          static_cast<int32_t>(pairs.size() / 2));
}

// When `entry` is called, the library fires its kept callback (setter, index) on a new thread.
void ReactWithFire(const char* entry, const char* setter, int32_t index, int64_t integer, const char* text) {
    auto react = reinterpret_cast<decltype(&ZaruzerCtlReactFire)>(Orv::NativeLibrary::Symbol("ZaruzerCtlReactFire"));
    react(entry, setter, index, integer, text);
}
}  // namespace

void InstallHostAnswers() {
    using java::JavaHost;
    JavaHost::RegisterStatic("com/orv/lib/BorderManager", "onScreenSize", &Nothing);
    JavaHost::RegisterStatic("com/orv/lib/SplashManager", "onFirstFrameFinish", &Nothing);
    // Answering false tells the caller that there is no splash to deal with.
    JavaHost::RegisterStatic("com/orv/lib/SplashManager", "hasSplash", [](const java::StringMap&) { return java::Value::Bool(false); });
    JavaHost::RegisterAnswer("com/orv/lib/Device", "determineTermuxArchName", "x86_64");
    // The meta data asked for by "key", as the package's manifest would hold it.
    JavaHost::RegisterStatic("com/orv/lib/Device", "getMetaData", [](const java::StringMap& args) {
        const auto* key = args.Find("key");
        std::string keys;
        for (const auto& [k, v] : args) keys += (keys.empty() ? "" : ",") + k;
        // A call with the single argument key=APP yields "channel=headless (APP; keys key)". An
        // absent key and a null one both show as "?".
        return java::Value::String("channel=headless (" + (key && *key ? **key : std::string("?")) + "; keys " + keys + ")");
    });
    // This method and the ping return nothing directly. Their real answers are the reverse calls
    // set below, so class and method must be spelled the same in both places.
    JavaHost::RegisterStatic("com/velmo/kel/PermissionManager", "RequestPermission", &Nothing);
    JavaHost::RegisterStatic("com/orv/hello/Demo", "ping", &Nothing);

    // The answers that come back later, as reverse calls on a library thread.
    ReactWithReverseCall("com/velmo/kel/PermissionManager", "RequestPermission", "Orv.PermissionManager",
                         "OnPermissionGranted", {});
    ReactWithReverseCall("com/orv/hello/Demo", "ping", "Orv.LuaNativeBridgeCallback", "OnNativeCallback",
                         {"__lua__function", "OnHelloNative", "reply", "pong"});

    // A share succeeds; a shown ad opens, earns its reward and closes; a registration gets a token.
    ReactWithFire("CShareShareText", "CShareSetCallback", 0, 0, nullptr);
    // Three reactions hang on the same entry and differ by callback index: 2 for the opening, 5
    // for the reward of 10 "coin", 3 for the closing.
    ReactWithFire("CAdmobShowRewardAd", "CAdmobSetCallback", 2, 0, nullptr);
    ReactWithFire("CAdmobShowRewardAd", "CAdmobSetCallback", 5, 10, "coin");
    ReactWithFire("CAdmobShowRewardAd", "CAdmobSetCallback", 3, 0, nullptr);
    ReactWithFire("CRemotePushRegisterPush", "CRemotePushSetCallback", 0, 0, "player-token-1");

    // The chain is built from its end: getPackageManager leads to getPackageInfo, which leads to
    // versionCode 42. The lambdas hold shared pointers, which keep the objects alive after this
    // function returns. Arguments are ignored, so any package name gets the same info.
    auto info = std::make_shared<java::Object>("android.content.pm.PackageInfo");
    info->SetIntField("versionCode", 42);
    auto manager = std::make_shared<java::Object>("android.content.pm.PackageManager");
    manager->RegisterMethod("getPackageInfo", [info](const std::vector<java::Value>&) { return java::Value::Of(info); });
    auto activity = std::make_shared<java::Object>("com.orv.hello.MainActivity");
    activity->RegisterMethod("getPackageManager", [manager](const std::vector<java::Value>&) { return java::Value::Of(manager); });
    activity->RegisterMethod("getLang", [](const std::vector<java::Value>&) { return java::Value::String("en"); });
    activity->RegisterMethod("InitalizeSdkInGameApp", [](const std::vector<java::Value>&) { return java::Value{}; });
    activity->RegisterMethod("watchRewardVideoAd", [](const std::vector<java::Value>& args) {
        engine::Debug::Log("host: watchRewardVideoAd " + (args.empty() ? std::string("?") : args[0].text.value_or("null")));
        return java::Value{};
    });
    // Set last, once the methods are registered, so that nobody meets a half-built activity.
    java::HostActivity::SetCurrent(activity);

    // The account service: a login succeeds, reported from the library's own thread.
    auto answerText = reinterpret_cast<decltype(&ZaruzerCtlAnswerText)>(Orv::NativeLibrary::Symbol("ZaruzerCtlAnswerText"));
    answerText("CAccountGetId", "hello-player-1");
    auto reactFire = reinterpret_cast<decltype(&ZaruzerCtlReactFire)>(Orv::NativeLibrary::Symbol("ZaruzerCtlReactFire"));
    // The same control call that ReactWithFire makes, here with callback index 0 and an empty
    // text.
    reactFire("CAccountLogin", "CAccountSetCallback", 0, 0, "");
}

}  // namespace orvplayer
