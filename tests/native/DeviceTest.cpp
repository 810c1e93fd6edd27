/*
 * Exercises the device, host activity, permission, splash and border code against engine values
 * and Java methods that each test sets up. Two outgoing routes are checked by their recorded
 * calls: methods of the current host activity, read from the activity's own list, and static Java
 * methods reached through the library, read with Zaruzer::Calls("CNativeBridge"). Answers coming
 * back from Java go through ReverseFixture: firing one only queues it, and a frame step then runs
 * it on the main thread. Java methods have to be registered before the code under test calls them,
 * because several tests use an unregistered one as the failure case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "ZaruzerControl.h"
#include "app/Runloop.h"
#include "engine/Application.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "java/JavaHost.h"
#include "native/BorderManager.h"
#include "native/DeviceUtil.h"
#include "native/HostControls.h"
#include "native/KelDirectoryStringString.h"
#include "native/NativeBridge.h"
#include "native/PermissionManager.h"
#include "native/SlashManager.h"
#include "network/NetworkState.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "widgets/UIRoot2d.h"

using Orv::DeviceUtil;
using testing::HasSubstr;
using testsupport::Zaruzer;

namespace {
// Handler for Java methods with no result. The default-constructed Value stands for void, so the
// test learns about the call from the recorded list alone.
java::Value Nothing(const std::vector<java::Value>&) { return {}; }

// Makes a new activity current and returns the same shared object, so methods registered on it
// afterwards are seen by the code under test. Tests that also cover the case without an activity
// do that part before calling this.
std::shared_ptr<java::Object> InstallActivity() {
    auto activity = std::make_shared<java::Object>("Activity");
    java::HostActivity::SetCurrent(activity);
    return activity;
}
}  // namespace

// The getters read the engine's values at the time of the call, so each value set here shows up at
// once, and the loops below can change the platform and network between checks.
TEST(DeviceUtil, FactsComeFromTheEngine) {
    engine::Application::SetVersion("2.3.4");
    engine::Application::SetIdentifier("com.orv.game");
    engine::Application::SetSystemLanguage("ChineseSimplified");
    engine::SystemInfo::SetDeviceModel("Pixel");
    engine::SystemInfo::SetDeviceUniqueIdentifier("dev-1");
    EXPECT_EQ(DeviceUtil::Version(), "2.3.4");
    // SystemVersion gives the application's version, 2.3.4 here, and not that of the operating
    // system.
    EXPECT_EQ(DeviceUtil::SystemVersion(), DeviceUtil::Version());
    EXPECT_EQ(DeviceUtil::BundleIdentifier(), "com.orv.game");
    EXPECT_EQ(DeviceUtil::GetSystemLanguage(), "ChineseSimplified");
    EXPECT_EQ(DeviceUtil::DeviceModel(), "Pixel");
    EXPECT_EQ(DeviceUtil::UUID(), "dev-1");
    EXPECT_EQ(DeviceUtil::DeviceType(), "Android");
    // Each platform turns on at most one of the three flags; Linux turns on none of them.
    struct Case {
        engine::RuntimePlatform p;
        bool ios, android, webgl;
    } platforms[] = {{engine::RuntimePlatform::IOS, true, false, false},
                     {engine::RuntimePlatform::Android, false, true, false},
                     {engine::RuntimePlatform::WebGLPlayer, false, false, true},
                     {engine::RuntimePlatform::Linux, false, false, false}};
    for (const auto& c : platforms) {
        engine::Application::SetPlatform(c.p);
        EXPECT_EQ(DeviceUtil::IsIOS(), c.ios);
        EXPECT_EQ(DeviceUtil::IsAndroid(), c.android);
        EXPECT_EQ(DeviceUtil::IsWebGL(), c.webgl);
        // DeviceType does not follow the platform: it answers "Android" even while IsIOS is true.
        // Code that needs to branch by platform has to use the three flags.
        EXPECT_EQ(DeviceUtil::DeviceType(), "Android");
    }
    using network::NetworkReachability;
    // Any reachable network counts as available, but only the local area network counts as wifi. A
    // carrier connection therefore gives available true and wifi false.
    struct Net {
        NetworkReachability r;
        bool available, wifi;
    } nets[] = {{NetworkReachability::NotReachable, false, false},
                {NetworkReachability::ReachableViaCarrierDataNetwork, true, false},
                {NetworkReachability::ReachableViaLocalAreaNetwork, true, true}};
    for (const auto& n : nets) {
        network::NetworkState::SetInternetReachability(n.r);
        EXPECT_EQ(DeviceUtil::NetAvailable(), n.available);
        EXPECT_EQ(DeviceUtil::IsWifi(), n.wifi);
    }
}

// The flag picks the axis: true measures along the width, false along the height. Before a safe
// area is set it covers the whole screen, so both insets are 0.
TEST(DeviceUtil, SafeInsetIsTheScreenBeyondTheSafeArea) {
    engine::Screen::SetResolution(2400, 1080);
    EXPECT_EQ(DeviceUtil::GetSafeInsetTop(true), 0.0f);
    EXPECT_EQ(DeviceUtil::GetSafeInsetTop(false), 0.0f);
    // The rectangle is x, y, width, height. With true the inset is 2400 - 2320 = 80. With false it
    // is 1080 - 1040 = 40, taken from the height that is left over, since y is 0 here.
    engine::Screen::SetSafeArea({80, 0, 2320, 1040});
    EXPECT_EQ(DeviceUtil::GetSafeInsetTop(true), 80.0f);
    EXPECT_EQ(DeviceUtil::GetSafeInsetTop(false), 40.0f);
}

// Build walks a chain: the activity gives the package manager, that gives the package info for the
// application's identifier, and its versionCode field becomes the text. The test adds one link at
// a time, so each stage fails or succeeds for a known reason.
TEST(DeviceUtil, BuildReadsTheVersionCodeThroughThePackageManager) {
    testsupport::LogCapture log;
    // The lambda turns the exception into its message so that the text can be matched. If nothing
    // is thrown it returns an empty string, which fails the match.
    EXPECT_THAT([] {
        try {
            DeviceUtil::Build();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    }(), HasSubstr("host activity is not available"));
    engine::Application::SetIdentifier("com.orv.game");
    auto info = std::make_shared<java::Object>("PackageInfo");
    // The field is an integer, and Build returns it as decimal text, 317 becoming "317".
    info->SetIntField("versionCode", 317);
    auto manager = std::make_shared<java::Object>("PackageManager");
    auto activity = InstallActivity();
    activity->RegisterMethod("getPackageManager", [manager](const std::vector<java::Value>&) { return java::Value::Of(manager); });
    EXPECT_THROW(DeviceUtil::Build(), java::JavaException);  // getPackageInfo is missing
    manager->RegisterMethod("getPackageInfo", [info](const std::vector<java::Value>&) { return java::Value::Of(info); });
    EXPECT_EQ(DeviceUtil::Build(), "317");
    EXPECT_TRUE(log.Has(engine::LogType::Log, "versionCode:317"));
    // The package info is asked for under the identifier set above, with 0 as the second argument.
    EXPECT_EQ(manager->Calls().back(), "getPackageInfo(\"com.orv.game\", 0)");
}

// The Java method is reached through the library, so an empty list of library calls shows that CPU
// gave its answer for Linux without asking.
TEST(DeviceUtil, CpuAsksTheJavaSideOnlyOnAndroidAndMapsNamesExactly) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Linux);
    EXPECT_EQ(DeviceUtil::CPU(), DeviceUtil::CpuType::unknown);
    EXPECT_TRUE(Zaruzer::Calls("CNativeBridge").empty());
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    EXPECT_EQ(DeviceUtil::CPU(), DeviceUtil::CpuType::unknown);  // the method is missing
    // Names match whole and by case: "aarch64" is known, while "arm64" and "ARM" give unknown. A
    // null name also gives unknown and raises nothing.
    struct Case {
        std::optional<std::string> name;
        DeviceUtil::CpuType type;
    } cases[] = {{"arm", DeviceUtil::CpuType::arm},       {"aarch64", DeviceUtil::CpuType::aarch64},
                 {"x86_64", DeviceUtil::CpuType::x86_64}, {"i686", DeviceUtil::CpuType::i686},
                 {"arm64", DeviceUtil::CpuType::unknown}, {"ARM", DeviceUtil::CpuType::unknown},
                 {std::nullopt, DeviceUtil::CpuType::unknown}};
    for (const auto& c : cases) {
        // Registering the same class and method again replaces the previous answer, which is what
        // lets one loop try every name. The case is captured by copy because the handler stays
        // registered after the loop variable is gone.
        java::JavaHost::RegisterStatic("com/orv/lib/Device", "determineTermuxArchName",
                                       [c](const java::StringMap&) { return java::Value::String(c.name); });
        EXPECT_EQ(DeviceUtil::CPU(), c.type) << c.name.value_or("null");
    }
    // An empty dictionary made in the library, not the handle 0.
    EXPECT_EQ(Zaruzer::Calls("CNativeBridge").back(), "CNativeBridgeCallStaticStringMethod(\"com/orv/lib/Device\", \"determineTermuxArchName\", {})");
}

// Both calls take a shared dictionary of the caller's and pass its pairs on unchanged, so a pair
// added here appears as {key=channel} in the recorded call.
TEST(DeviceUtil, MetaDataAndGroupSendTheCallersPairs) {
    java::JavaHost::RegisterAnswer("com/orv/lib/Device", "getMetaData", "value");
    java::JavaHost::RegisterStatic("com/orv/lib/Device", "joinQQGroup", [](const java::StringMap&) { return java::Value::Bool(true); });
    auto param = std::make_shared<Orv::KelDirectoryStringString>();
    param->Add("key", "channel");
    EXPECT_EQ(DeviceUtil::GetMetaData(param), std::optional<std::string>("value"));
    EXPECT_TRUE(DeviceUtil::JoinQQGroup(param));
    // A null dictionary is refused before the library is reached. That is why the list below holds
    // two calls although four were made.
    EXPECT_THROW(DeviceUtil::GetMetaData(nullptr), std::invalid_argument);
    EXPECT_THROW(DeviceUtil::JoinQQGroup(nullptr), std::invalid_argument);
    EXPECT_EQ(Zaruzer::Calls("CNativeBridge"),
              (std::vector<std::string>{"CNativeBridgeCallStaticStringMethod(\"com/orv/lib/Device\", \"getMetaData\", {key=channel})",
                                        "CNativeBridgeCallStaticBoolMethod(\"com/orv/lib/Device\", \"joinQQGroup\", {key=channel})"}));
}

// The controls are thin: each action looks up a Java method by its exact string on the current
// activity. The expected list fixes names, arguments and order together, so a renamed method or an
// extra call fails the one comparison.
TEST(HostControls, EachActionIsOneHostActivityCallWithItsJavaName) {
    auto activity = InstallActivity();
    // The spellings are part of the contract with the Java side, since methods are found by name.
    // Correcting one on this side alone would make the call fail.
    for (const char* m : {"doRestart", "openGoogleComment", "openShare", "openMeMenuItem", "openNaverComment",
                          "InitalizeSdkInGameApp", "GoChatActivity", "initUserSurver", "openUserSurver"})
        activity->RegisterMethod(m, &Nothing);
    // The answer depends on the argument, so the test sees both true and false and proves that the
    // name is really passed on.
    activity->RegisterMethod("IsSupportMethod", [](const std::vector<java::Value>& a) { return java::Value::Bool(a[0].text == "share"); });
    activity->RegisterMethod("isShouldShare", [](const std::vector<java::Value>&) { return java::Value::Bool(true); });
    activity->RegisterMethod("isShouldUserCenter", [](const std::vector<java::Value>&) { return java::Value::Bool(false); });
    DeviceUtil::DoRestart(3);
    EXPECT_TRUE(DeviceUtil::IsSupportMethod("share"));
    EXPECT_FALSE(DeviceUtil::IsSupportMethod("other"));
    auto help = Orv::HelperControl::Instance();
    EXPECT_EQ(help, Orv::HelperControl::Instance());
    // GoComment takes no argument, yet its Java method gets one: an empty string, seen below as
    // openGoogleComment("").
    help->GoComment();
    EXPECT_TRUE(help->IsShouldShare());
    EXPECT_FALSE(help->IsShouldUserCenter());
    help->OpenFBShare();
    help->OpenMeMenuItem(4);
    help->OpenNaverComment();
    help->InitalizeSdkInGameApp();
    Orv::QuickControl::Instance()->Open();
    // An absent second value travels as a Java null and not as an empty string, hence
    // initUserSurver("role", null) in the list.
    Orv::SurverControl::Instance()->Init("role", std::nullopt);
    Orv::SurverControl::Instance()->Open();
    EXPECT_EQ(activity->Calls(),
              (std::vector<std::string>{"doRestart(3)", "IsSupportMethod(\"share\")", "IsSupportMethod(\"other\")",
                                        "openGoogleComment(\"\")", "isShouldShare()", "isShouldUserCenter()", "openShare()",
                                        "openMeMenuItem(4)", "openNaverComment()", "InitalizeSdkInGameApp()",
                                        "GoChatActivity()", "initUserSurver(\"role\", null)", "openUserSurver()"}));
    // This replaces the earlier openShare handler, and comes after the list comparison because it
    // makes one more call. The handler's runtime_error reaches the caller as a JavaException.
    activity->RegisterMethod("openShare", [](const std::vector<java::Value>&) -> java::Value { throw std::runtime_error("no app"); });
    EXPECT_THROW(help->OpenFBShare(), java::JavaException);
}

// The empty answer given without an activity is not kept, so a later call can still ask once the
// activity exists. The first answer from the host is kept: two further reads leave a single
// getLang call.
TEST(HostControls, LangIsAskedOfTheHostOnceAndEmptyWithoutOne) {
    EXPECT_EQ(Orv::LocalControl::Instance()->Lang(), "");
    auto activity = InstallActivity();
    activity->RegisterMethod("getLang", [](const std::vector<java::Value>&) { return java::Value::String("ko"); });
    EXPECT_EQ(Orv::LocalControl::Instance()->Lang(), "ko");
    EXPECT_EQ(Orv::LocalControl::Instance()->Lang(), "ko");
    EXPECT_EQ(activity->Calls().size(), 1u);
}

namespace {
// Base for tests where Java answers back. An answer is queued by Answer and takes effect at
// f.Step(), so assertions about callbacks or log lines belong after the step.
struct ReverseFixture : ::testing::Test {
    testsupport::FrameDriver f;
    testsupport::LogCapture log;
    std::vector<std::string> events;
    // Init gives the library its reverse callback, and the run loop is where the answers wait for
    // the frame. Without Init, firing a reverse call would report false.
    void SetUp() override {
        Orv::Runloop::Instance();
        Orv::NativeBridge::Init();
    }
    // Fires an answer with no pairs. The assertion proves that the library had a callback to call,
    // not that the named method was found or has run.
    void Answer(const char* cls, const char* method) { ASSERT_TRUE(Zaruzer::FireReverseCall(true, cls, method, {})); }
};
}  // namespace

// Each answer clears its delegate as it is delivered. The second denial therefore finds nothing to
// call, and the grant callback outlives both denials, giving "denied" once and then "granted".
TEST_F(ReverseFixture, EachPermissionAnswerClearsOnlyItsOwnCallback) {
    using Orv::PermissionManager;
    java::JavaHost::RegisterStatic("com/velmo/kel/PermissionManager", "RequestPermission", [](const java::StringMap&) { return java::Value{}; });
    // The delegates are static while the callbacks use the fixture's event list, so they must not
    // stay set after the test. Both are checked to be empty at the end.
    PermissionManager::DidPermissionGranted = PermissionManager::DidPermissionGrantedDelegate::FromFunction([&] { events.push_back("granted"); });
    PermissionManager::DidPermissionDenied = PermissionManager::DidPermissionDeniedDelegate::FromFunction([&] { events.push_back("denied"); });
    PermissionManager::RequestPermission();
    // A call without arguments is recorded with 0 in place of a dictionary.
    EXPECT_EQ(Zaruzer::Calls("CNativeBridge").back(),
              "CNativeBridgeCallStaticVoidMethod(\"com/velmo/kel/PermissionManager\", \"RequestPermission\", 0)");
    Answer("Orv.PermissionManager", "OnPermissionDenied");
    Answer("Orv.PermissionManager", "OnPermissionDenied");
    Answer("Orv.PermissionManager", "OnPermissionGranted");
    f.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"denied", "granted"}));
    EXPECT_FALSE(PermissionManager::DidPermissionGranted);
    EXPECT_FALSE(PermissionManager::DidPermissionDenied);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "OnPermissionDenied"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "OnPermissionGranted"));
}

// The exception from the callback must not skip the clean-up: the delegate is empty and the usual
// line is logged all the same. Step itself does not throw; the failure ends up as an Error in the
// log.
TEST_F(ReverseFixture, ARaisingAnswerCallbackIsStillClearedAndLoggedThenReported) {
    using Orv::PermissionManager;
    PermissionManager::DidPermissionGranted =
        PermissionManager::DidPermissionGrantedDelegate::FromFunction([] { throw std::runtime_error("callback broke"); });
    Answer("Orv.PermissionManager", "OnPermissionGranted");
    f.Step();
    EXPECT_FALSE(PermissionManager::DidPermissionGranted);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "OnPermissionGranted"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "callback broke"));
}

// Starting the services must not depend on the callback. The first answer runs a callback that
// throws, the second finds it cleared, and each still makes one InitalizeSdkInGameApp call.
TEST_F(ReverseFixture, TheSplashAnswerStartsTheServicesEvenWhenTheCallbackRaises) {
    using Orv::SlashManager;
    auto activity = InstallActivity();
    activity->RegisterMethod("InitalizeSdkInGameApp", &Nothing);
    SlashManager::DidAllSplashFinished =
        SlashManager::DidAllSplashFinishedDelegate::FromFunction([] { throw std::runtime_error("splash callback broke"); });
    Answer("Orv.SlashManager", "OnAllSplashFinish");
    Answer("Orv.SlashManager", "OnAllSplashFinish");  // unset now: the line and the start only
    f.Step();
    EXPECT_FALSE(SlashManager::DidAllSplashFinished);
    EXPECT_EQ(activity->Calls(), (std::vector<std::string>{"InitalizeSdkInGameApp()", "InitalizeSdkInGameApp()"}));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "splash callback broke"));
    int lines = 0;
    // Counts exact matches, since Has could not tell one line from two. Each comparison adds 0 or
    // 1, so two answers give 2.
    for (const auto& m : log.Messages()) lines += m == "OnAllSplashFinish";
    EXPECT_EQ(lines, 2);
}

// The second first-frame notice is swallowed, so the two notices leave a single onFirstFrameFinish
// call ahead of the hasSplash question.
TEST(SlashManager, TheFirstFrameIsNotifiedOnceAndHasSplashAsksEachTime) {
    java::JavaHost::RegisterStatic("com/orv/lib/SplashManager", "onFirstFrameFinish", [](const java::StringMap&) { return java::Value{}; });
    java::JavaHost::RegisterStatic("com/orv/lib/SplashManager", "hasSplash", [](const java::StringMap&) { return java::Value::Bool(true); });
    Orv::SlashManager::NotifyFirstFrameFinish();
    Orv::SlashManager::NotifyFirstFrameFinish();
    EXPECT_TRUE(Orv::SlashManager::HasSplash());
    EXPECT_EQ(Zaruzer::Calls("CNativeBridge"),
              (std::vector<std::string>{"CNativeBridgeCallStaticVoidMethod(\"com/orv/lib/SplashManager\", \"onFirstFrameFinish\", 0)",
                                        "CNativeBridgeCallStaticBoolMethod(\"com/orv/lib/SplashManager\", \"hasSplash\", 0)"}));
}

// Init sends the screen size and the canvas's reference resolution to Java in one call. When the
// Java method is absent the error goes to the caller and is not swallowed.
TEST(BorderManager, AMissingJavaMethodFailsTheStartUpStep) {
    // The scaler has to exist with its reference resolution before Init runs, as 1334 and 750 in
    // the expected call come from it. The root is built in the driver's set-up function for that
    // reason.
    testsupport::FrameDriver f([] {
        auto ui = engine::GameObject::Create("UIRoot", true);
        ui->AddComponent<engine::CanvasScaler>()->referenceResolution = {1334, 750};
        ui->AddComponent<Orv::UIRoot2d>();
    });
    EXPECT_THROW(Orv::BorderManager::Init(), std::runtime_error);
    java::JavaHost::RegisterStatic("com/orv/lib/BorderManager", "onScreenSize", [](const java::StringMap&) { return java::Value{}; });
    // The resolution is changed between the two Init calls, and the second sends 1920 by 1080, so
    // the size is read when Init is called.
    engine::Screen::SetResolution(1920, 1080);
    Orv::BorderManager::Init();
    EXPECT_EQ(Zaruzer::Calls("CNativeBridge").back(),
              "CNativeBridgeCallStaticVoidMethod(\"com/orv/lib/BorderManager\", \"onScreenSize\", {width=1920, height=1080, "
              "referenceResolutionWidth=1334, referenceResolutionHeight=750})");
}
