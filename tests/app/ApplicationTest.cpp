/*
 * Boots a complete application on a test harness and checks what that leaves behind: engine
 * settings, the script host, the singletons and the search paths. The checks read process-wide
 * state through static accessors. Tests that care about timing then step frames by hand, so work
 * done during the boot can be told apart from work done in the first frame or at a frame's end.
 * The error record and the CPU query need no application and are tested on their own.
 */
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "app/AsyncDispatcher.h"
#include "app/Error.h"
#include "app/GameApplication.h"
#include "app/LuaEngine.h"
#include "app/Runloop.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/MainThreadContext.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/ThreadPool.h"
#include "engine/ui/Canvas.h"
#include "files/FileUtils.h"
#include "java/JavaHost.h"
#include "native/DeviceUtil.h"
#include "native/FilterWord.h"
#include "native/NativeBridge.h"
#include "update/UpdateManager.h"
#include "widgets/UIRoot2d.h"

using engine::GameObject;
using testsupport::FrameDriver;

namespace {

struct AppFixture : ::testing::Test {
    std::unique_ptr<testsupport::AppHarness> app;
    FrameDriver* f = nullptr;
    void SetUp() override {
        // Set before the boot, so the application sees this size from the start; the border report
        // later carries it as 2400 and 1080.
        engine::Screen::SetResolution(2400, 1080);
        app = std::make_unique<testsupport::AppHarness>(
            testsupport::AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}}, false);
        app->Boot(750.5f);
        f = &app->Driver();
    }
};

}  // namespace

// Uses no fixture, since AppFixture boots in SetUp and there would already be an instance.
TEST(GameApplicationBeforeWake, GetInstanceIsNull) { EXPECT_EQ(Orv::GameApplication::GetInstance(), nullptr); }

TEST_F(AppFixture, WakeAppliesTheProductSettingsAndStartsTheManagers) {
    auto app = Orv::GameApplication::GetInstance();
    ASSERT_TRUE(app);
    auto& s = engine::Application::settings();
    EXPECT_EQ(s.httpConnectionLimit, 512);
    EXPECT_EQ(s.zipEntryCodePage, 65001);
    EXPECT_TRUE(engine::Application::runInBackground());
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::Screen::sleepTimeout(), -1);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
    EXPECT_FALSE(engine::Screen::autorotateToLandscapeLeft || engine::Screen::autorotateToLandscapeRight ||
                 engine::Screen::autorotateToPortrait || engine::Screen::autorotateToPortraitUpsideDown);
    int w = 0, io = 0;
    engine::ThreadPool::GetMaxThreads(w, io);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(io, 5);

    EXPECT_TRUE(Orv::LuaEngine::Instance()->IsStarted());
    EXPECT_TRUE(engine::IsAlive(Orv::AsyncDispatcher::instance()));
    EXPECT_EQ(Orv::NativeBridge::RegistrationCount(), 1);
    EXPECT_EQ(Orv::FilterWord::CreateInstance()->InitCount(), 1);
    auto roots = Orv::FileUtils::Instance()->SearchPathArray();
    // Stops the test when there are too few roots, because the next lines index the array.
    // Position matters as well as presence: the zip update path is expected ahead of the plain
    // update path.
    ASSERT_GE(roots.size(), 3u);
    EXPECT_EQ(roots[0], Orv::UpdateManager::Instance()->FullZipUpdatePath());
    EXPECT_EQ(roots[1], Orv::UpdateManager::Instance()->FullUpdatePath());
    auto rl = GameObject::Find("Runloop");
    ASSERT_TRUE(rl);
    EXPECT_EQ(rl->transform()->parent()->gameObject(), app->gameObject());
}

// The report belongs to the first frame, not to the boot: no call is recorded before the step and
// exactly one after it.
TEST_F(AppFixture, StartSendsTheBorderReportAndSurvivesSceneLoads) {
    EXPECT_TRUE(java::JavaHost::CallsTo("com/orv/lib/BorderManager", "onScreenSize").empty());
    f->Step();
    auto calls = java::JavaHost::CallsTo("com/orv/lib/BorderManager", "onScreenSize");
    ASSERT_EQ(calls.size(), 1u);
    // Numbers reach the Java side as text. The first two come from the resolution set in SetUp,
    // and 750.5 is the value handed to Boot, which must keep its fraction.
    EXPECT_EQ(calls[0].args, (java::StringMap{{"width", "2400"},
                                              {"height", "1080"},
                                              {"referenceResolutionWidth", "1334"},
                                              {"referenceResolutionHeight", "750.5"}}));
    engine::SceneManager::AddScene("next", [] {});
    engine::SceneManager::LoadScene("next");
    f->Step();
    EXPECT_TRUE(engine::IsAlive(Orv::GameApplication::GetInstance()));
    EXPECT_TRUE(engine::IsAlive(Orv::UIRoot2d::Instance()));
}

TEST_F(AppFixture, CanvasNameAndNoOpMembers) {
    auto app = Orv::GameApplication::GetInstance();
    EXPECT_EQ(app->GetCanvasName(), "midPriority");
    Orv::GameApplication::s_defaultCanvasName = "highPriority";
    EXPECT_EQ(app->GetCanvasName(), "highPriority");
    bool called = false;
    app->ReloadManifest([&] { called = true; });
    std::static_pointer_cast<Orv::KelGameApplication>(app)->InitResComplete();
    // Three frames give a deferred callback time to arrive, so the check covers late calls as well
    // as immediate ones.
    f->Steps(3);
    EXPECT_FALSE(called);
}

TEST_F(AppFixture, RestartReplacesTheHostAtTheEndOfTheFrameAndIgnoresARequestWhilePending) {
    testsupport::LogCapture log;
    f->Step();
    auto oldHost = Orv::LuaEngine::Instance();
    // Both calls land in one frame. The first handler run makes the restart pending; the second
    // finds it so and is turned away with a log message.
    Orv::UpdateManager::Instance()->PostUpdateFinish();
    Orv::UpdateManager::Instance()->PostUpdateFinish();  // same frame: one queued item per call
    EXPECT_TRUE(Orv::UpdateManager::Instance()->IsFromLastUpdate);
    auto app = Orv::GameApplication::GetInstance();
    // The handler runs from the run loop in the update phase; the routine's second step at the
    // end of the same frame starts a new host.
    f->Step();
    EXPECT_TRUE(log.Contains("UpdateManager Operate"));
    EXPECT_FALSE(engine::IsAlive(oldHost));
    auto newHost = Orv::LuaEngine::Instance();
    EXPECT_NE(newHost, oldHost);
    EXPECT_TRUE(newHost->IsStarted());
    EXPECT_FALSE(app->IsRestartPending());
    EXPECT_TRUE(log.Contains("a restart is already pending"));
    EXPECT_EQ(Orv::FilterWord::CreateInstance()->InitCount(), 2);  // at the wake and in the one restart
}

TEST_F(AppFixture, SwitchLuaEngineFromAScriptDoesNothingUntilRun) {
    auto app = Orv::GameApplication::GetInstance();
    auto host = Orv::LuaEngine::Instance();
    // Creating the routine runs none of it: two frames pass and the host is unchanged. It advances
    // through MoveNext, here called by hand.
    auto routine = app->SwitchLuaEngine();
    f->Steps(2);
    EXPECT_EQ(Orv::LuaEngine::Instance(), host);
    EXPECT_THROW(routine->Reset(), std::logic_error);
    // The first MoveNext runs up to the end-of-frame wait and returns true. The second runs the
    // rest and returns false, and a finished routine keeps returning false instead of starting
    // over.
    EXPECT_TRUE(routine->MoveNext());
    EXPECT_EQ(routine->Current().kind, engine::Yield::Kind::EndOfFrame);
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_FALSE(routine->MoveNext());
}

TEST(Error, NewRecordIsZeroWithNoDescriptionAndKeepsWhatIsWritten) {
    Orv::Error e;
    EXPECT_EQ(e.Domain(), 0);
    EXPECT_EQ(e.Code(), 0);
    EXPECT_EQ(e.NativeCode(), 0);
    // The description is optional, so a missing one differs from an empty one: after
    // SetDescription with an empty string it has a value.
    EXPECT_FALSE(e.Description().has_value());
    e.SetCode(-1);
    e.SetDomain(Orv::ErrorDomain::Download);
    e.SetDescription("");
    EXPECT_EQ(e.Code(), -1);
    EXPECT_EQ(e.Domain(), -6000);
    EXPECT_TRUE(e.Description().has_value());
    // The codes listed stay in their domain's range: -1017, -1202 and -1999 sit below Http's
    // -1000, and -5004 below SDK's -5000.
    struct Case {
        int32_t value, expected;
    } cases[] = {{Orv::ErrorDomain::Http, -1000}, {Orv::ErrorDomain::Unzip, -2000}, {Orv::ErrorDomain::Update, -3000},
                 {Orv::ErrorDomain::RPC, -4000},  {Orv::ErrorDomain::SDK, -5000},   {Orv::ErrorCode::HttpCannotParseResponse, -1017},
                 {Orv::ErrorCode::HttpServerCertificateUntrusted, -1202}, {Orv::ErrorCode::HttpOtherError, -1999},
                 {Orv::ErrorCode::SDKRewardedAdFailedToShow, -5004}};
    for (auto& c : cases) EXPECT_EQ(c.value, c.expected);
}

TEST(DeviceUtil, CpuAsksTheJavaSideOnlyOnAndroid) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Linux);
    EXPECT_EQ(Orv::DeviceUtil::CPU(), Orv::DeviceUtil::CpuType::unknown);
    EXPECT_TRUE(java::JavaHost::Calls().empty());
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    EXPECT_EQ(Orv::DeviceUtil::CPU(), Orv::DeviceUtil::CpuType::unknown);  // no answer
    // Names are matched exactly, including case: arm gives a type, while ARM and the empty string
    // fall back to unknown.
    struct Case {
        const char* name;
        Orv::DeviceUtil::CpuType type;
    } cases[] = {{"arm", Orv::DeviceUtil::CpuType::arm},       {"aarch64", Orv::DeviceUtil::CpuType::aarch64},
                 {"x86_64", Orv::DeviceUtil::CpuType::x86_64}, {"i686", Orv::DeviceUtil::CpuType::i686},
                 {"ARM", Orv::DeviceUtil::CpuType::unknown},   {"", Orv::DeviceUtil::CpuType::unknown}};
    for (auto& c : cases) {
        java::JavaHost::RegisterAnswer("com/orv/lib/Device", "determineTermuxArchName", c.name);
        EXPECT_EQ(Orv::DeviceUtil::CPU(), c.type) << c.name;
    }
}
