/*
 * Boots the application around a small packaged Lua script and checks what the script runtime does
 * at start, on events, across a restart and at quit. Handlers in the default script append to a
 * Lua table, and a test reads that table back as one comma-joined string. Restarts, quits and host
 * messages are only queued by the call that asks for them, so a test must Step before it checks
 * their effect. A restart replaces the whole runtime: Lua globals set earlier are gone and have to
 * be defined again. The binding and registry tests run on the same harness.
 */
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "LogCapture.h"
#include "app/Error.h"
#include "engine/SceneManager.h"
#include "files/FileUtils.h"
#include "native/NativeBridge.h"
#include "update/UpdateManager.h"

using testsupport::AppHarness;
using testsupport::LogCapture;

namespace {

// OnAppPause becomes a global only while Main runs, after the body of the entry file, whereas the
// other handlers exist as soon as that body has run. OnAppQuit writes to the log and not to the
// events table, because the table goes away with the runtime. The script itself leaves generation
// nil; a test sets it to tell one runtime's quit line from another's.
const char* kMain = R"(
events = {}
local function note(s) events[#events + 1] = s end
function Main()
  note("main")
  function OnAppPause(p) note("pause-from-main") end
end
function OnAppFocus(f) note("focus " .. tostring(f)) end
function OnSceneEntered(i) note("scene " .. i) end
function OnHostMessage(t) note("host " .. t) end
function OnAppQuit() Engine.Debug.Log("quit " .. tostring(generation)) end
function OnNative(t) note("native " .. tostring(t.a) .. " " .. tostring(t.__lua__function)) end
)";

// Lua64 is one of the loader's roots, so the script is known to the runtime as App/Main.lua.
AppHarness::Files Package(std::string main = kMain) { return {{"Lua64/App/Main.lua", std::move(main)}}; }

// The table is not cleared by reading, so each result lists what happened since this runtime
// started. After a restart the list begins anew.
std::string Events(AppHarness& app) { return app.Eval<std::string>("table.concat(events, ',')"); }

}  // namespace

TEST(ScriptHost, TheStartRunsMainInsideTheWakeAndLogsItsSteps) {
    LogCapture log;
    AppHarness app(Package());
    // The first scene's loaded notice comes after the wakes, so the host already hears it.
    EXPECT_EQ(Events(app), "main,scene 0");
    EXPECT_TRUE(log.Contains("Lua Engine start main cost: "));
    EXPECT_TRUE(log.Contains("CpuType:unknown"));
    int binds = 0;
    // rfind with position 0 matches only at the start of the message, and the comparison adds 1
    // for a match and 0 otherwise.
    for (auto& m : log.Messages()) binds += m.rfind("Register lua type cost time: ", 0) == 0;
    EXPECT_EQ(binds, 1);
    auto loader = Orv::LuaEngine::Current()->Loader();
    // Fatal on purpose, since the two lines below index the first two paths.
    ASSERT_GE(loader->SearchPaths().size(), 2u);
    EXPECT_EQ(loader->SearchPaths()[0], "ToLua");
    EXPECT_EQ(loader->SearchPaths()[1], "Lua64");
}

TEST(ScriptHost, ModulesAndFilesResolveThroughTheRootsInOrder) {
    auto files = Package();
    // The same module sits in both roots with different results, so the returned string tells
    // which root won. App.Only exists in the second root alone and shows the search going on after
    // a miss in the first.
    files["ToLua/App/Mod.lua"] = "return 'tolua'";
    files["Lua64/App/Mod.lua"] = "return 'lua64'";
    files["Lua64/App/Only.lua"] = "return 'only64'";
    AppHarness app(files);
    EXPECT_EQ(app.Eval<std::string>("require('App.Mod')"), "tolua");
    EXPECT_EQ(app.Eval<std::string>("dofile('App/Mod.lua')"), "tolua");
    EXPECT_EQ(app.Eval<std::string>("dofile('App/Mod')"), "tolua");
    EXPECT_EQ(app.Eval<std::string>("require('App.Only')"), "only64");
    auto loader = Orv::LuaEngine::Current()->Loader();
    EXPECT_EQ(loader->FindFile(""), std::optional<std::string>(""));
    EXPECT_FALSE(loader->ReadFile(""));
    // An absolute name skips the roots and just gets the extension. No such file is packaged, so a
    // returned path does not prove that the file exists; a relative name that no root holds gives
    // nullopt instead.
    EXPECT_EQ(loader->FindFile("/abs/x"), std::optional<std::string>("/abs/x.lua"));
    EXPECT_EQ(loader->FindFile("App/Missing"), std::nullopt);
    EXPECT_THROW(app.Run("require('App.Missing')"), lua::Error);
    try {
        app.Run("dofile('App/Missing.lua')");
        // Reached only if dofile did not raise. FAIL records the failure and returns, so the catch
        // block cannot hide it.
        FAIL();
    } catch (const lua::Error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot open App/Missing.lua"), std::string::npos) << e.what();
    }
}

TEST(ScriptHost, OnlyGlobalsTheEntryFileDefinesReceiveApplicationEvents) {
    AppHarness app(Package());
    // This leaves no entry in the expected list: OnAppPause was defined by Main and is not picked
    // up as a handler.
    app.Driver().player().SetPaused(true);
    app.Driver().player().SetFocused(false);
    // The boot scene has index 0, so the added one gets 1, the number OnSceneEntered reports.
    engine::SceneManager::AddScene("second", [] {});
    engine::SceneManager::LoadScene("second");
    app.Steps(2);
    EXPECT_EQ(Events(app), "main,scene 0,focus false,scene 1");
}

TEST(ScriptHost, OnAppQuitRunsOnceAcrossQuitAndDestruction) {
    LogCapture log;
    AppHarness app(Package());
    app.Run("generation = 'first'");
    // The quit takes effect in the next Step, which also ends the runtime, so from then on the
    // result can be read only from the log and not through Eval.
    engine::Application::Quit();
    app.Step();
    EXPECT_FALSE(app.Driver().player().IsRunning());
    // Quitting and destroying the host could each call OnAppQuit; an exact count shows that only
    // one of them did.
    int quits = 0;
    for (auto& m : log.Messages()) quits += m == "quit first";
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(Orv::LuaEngine::Current(), nullptr);
}

TEST(ScriptHost, ARestartQuitsTheOldRuntimeAndRunsMainInANewOneThatReadsMovedFiles) {
    LogCapture log;
    auto files = Package();
    files["Lua64/App/Data.lua"] = "return 'packaged'";
    AppHarness app(files);
    app.Run("generation = 'old'");
    // Reading the file before the update exists makes the loader resolve it to the packaged copy
    // first, so the later "updated" shows that this earlier result was dropped.
    EXPECT_EQ(app.Eval<std::string>("dofile('App/Data.lua')"), "packaged");
    // Kept only to ask IsAlive about it after the restart; it is not used as a host again.
    auto oldHost = Orv::LuaEngine::Current();
    const uint64_t oldGeneration = app.State().Generation();
    lua::FunctionRef held = app.State().GetFunction("OnHostMessage");

    // The update put a newer copy into the writable "Update" root; the restart purges the cache.
    app.WriteWritable("Update/Lua64/App/Data.lua", "return 'updated'");
    Orv::UpdateManager::Instance()->PostUpdateFinish();
    app.Step();

    EXPECT_TRUE(log.Contains("quit old"));
    EXPECT_FALSE(engine::IsAlive(oldHost));
    EXPECT_NE(app.State().Generation(), oldGeneration);
    // Main ran again in the new runtime, but the first scene was loaded long before, so no "scene
    // 0" follows this time.
    EXPECT_EQ(Events(app), "main");
    EXPECT_EQ(app.Eval<std::string>("tostring(generation)"), "nil");
    EXPECT_EQ(app.Eval<std::string>("dofile('App/Data.lua')"), "updated");
    // A reference made under the closed runtime fails cleanly.
    EXPECT_THROW(held.Call<void>(std::string("x")), lua::ReleasedError);
}

TEST(ScriptHost, InitOnAHostWithAnOpenRuntimeIsRefused) {
    LogCapture log;
    AppHarness app(Package());
    const uint64_t generation = app.State().Generation();
    // The refusal is a log line and not an exception. The unchanged generation and event list show
    // that the open runtime was neither replaced nor made to run Main a second time.
    Orv::LuaEngine::Current()->Init();
    EXPECT_EQ(app.State().Generation(), generation);
    EXPECT_EQ(Events(app), "main,scene 0");
    EXPECT_TRUE(log.Contains("already runs a script runtime"));
}

TEST(ScriptHost, NativeReverseCallsReachTheNamedGlobalWithoutTheKey) {
    AppHarness app(Package());
    // With no "__lua__function" entry the call names no global, so it leaves no trace in the
    // events. The second call names OnNative, which sees a = "2" and prints nil for the key,
    // because the key is taken out before the table is passed on.
    Orv::NativeBridge::OnReverseCall("Orv.LuaNativeBridgeCallback", "OnNativeCallback", {{"a", "1"}});
    Orv::NativeBridge::OnReverseCall("Orv.LuaNativeBridgeCallback", "OnNativeCallback",
                                     {{"a", "2"}, {"__lua__function", "OnNative"}});
    app.Step();
    EXPECT_EQ(Events(app), "main,scene 0,native 2 nil");
}

TEST(ScriptHost, HostMessagesReachTheScriptInALaterPassAndAreDroppedWithoutARuntime) {
    AppHarness app(Package());
    auto root = engine::GameObject::Find("GameApplication");
    root->SendMessage("OnHostMessage", std::string("hello"));
    EXPECT_EQ(Events(app), "main,scene 0");
    app.Step();
    EXPECT_EQ(Events(app), "main,scene 0,host hello");

    // Posted before a purge, run after it: no runtime is open, nothing happens.
    root->SendMessage("OnHostMessage", std::string("lost"));
    // Closes the runtime while the message is still queued, so the next Step delivers it to a host
    // side with no script behind it. Events cannot be read after this.
    Orv::LuaEngine::PurgeInstance();
    EXPECT_NO_THROW(app.Step());
}

TEST(ScriptHost, AStartFailureEndsTheWakeAndIsLogged) {
    LogCapture log;
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", "local x = 1"}});
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "the script global Main is not defined"));
    // Fatal on purpose: the next line dereferences the optional. The harness constructor returns
    // normally even though the start failed, so the failure has to be looked up here.
    ASSERT_TRUE(Orv::GameApplication::StartupFailure());
    EXPECT_NE(Orv::GameApplication::StartupFailure()->find("the script global Main is not defined"), std::string::npos);
}

TEST(ScriptHost, ARoutineThatFailsOnItsOwnIsNotTheStartUpsFailure) {
    LogCapture log;
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", R"(
      function Main()
        handled = pcall(Orv.LuaBehaviour.CreateAsyncBehaviour, "Nope/Missing", function() error("on its own") end)
      end
    )"}});
    app.Step();
    EXPECT_TRUE(log.Contains("on its own"));
    // pcall returned true, so the error did not come out of CreateAsyncBehaviour itself. It was
    // raised later inside the routine and therefore does not count as a failure of Main.
    EXPECT_TRUE(app.Eval<bool>("handled"));
    EXPECT_FALSE(Orv::GameApplication::StartupFailure());
}

TEST(Registry, TheTreeIsTheSameInEveryRuntime) {
    AppHarness app(Package());
    // Lists names and types but not values, as functions and tables are different objects in each
    // runtime. Sorting removes the undefined order of pairs, rawget keeps __index from running,
    // and the seen table stops cycles and expands a shared table once. Depths 0 to 3 are walked,
    // which makes four levels.
    const char* dump = R"(
      local seen, out = {}, {}
      local function walk(prefix, t, depth)
        if seen[t] or depth > 3 then return end
        seen[t] = true
        local keys = {}
        for k, v in pairs(t) do if type(k) == "string" then keys[#keys + 1] = k end end
        table.sort(keys)
        for _, k in ipairs(keys) do
          local v = rawget(t, k)
          out[#out + 1] = prefix .. k .. ":" .. type(v)
          if type(v) == "table" then walk(prefix .. k .. ".", v, depth + 1) end
        end
      end
      walk("Orv.", Orv, 0) walk("Engine.", Engine, 0)
      for _, n in ipairs({"UIRoot2d", "FileLogger", "LogSys", "KelGameApplication", "DESEncrypt", "FilterWord"}) do
        walk(n .. ".", _G[n], 0)
      end
      return table.concat(out, "\n")
    )";
    app.Run(std::string("function __dump() ") + dump + " end");
    // Copied into a C++ string because the restart below closes the state that produced it.
    const std::string first = app.State().GetFunction("__dump").Call<std::string>();
    EXPECT_NE(first.find("Orv.FileUtils.GetDataFromFile:function"), std::string::npos);
    Orv::UpdateManager::Instance()->PostUpdateFinish();
    app.Step();
    // The restart dropped __dump with the other globals, so it is defined again before the second
    // walk.
    app.Run(std::string("function __dump() ") + dump + " end");
    EXPECT_EQ(app.State().GetFunction("__dump").Call<std::string>(), first);
}

TEST(ScriptBindings, FrameworkClassesFromScripts) {
    AppHarness app(Package());
    // Error records: fresh ones are zero with no description; writes cross both ways.
    app.Run(R"(
      local e = Orv.Error.New()
      assert(e.Domain == 0 and e.Code == 0 and e.NativeCode == 0 and e.Description == nil)
      e.Code = -1
      assert(e.Code == -1)
      assert(tostring(Orv.Error.New()) == "Orv.Error", tostring(Orv.Error.New()))
      local ok, err = pcall(Orv.Error.New, 1)
      assert(not ok and err:find("invalid arguments to ctor method: Orv.Error.New", 1, true), err)
      function SetCode(e) e.Code = 42 end
    )");
    auto record = std::make_shared<Orv::Error>();
    // The script writes to the very record C++ holds, not to a copy, so 42 is visible through the
    // shared pointer afterwards.
    app.State().GetFunction("SetCode").Call<void>(record);
    EXPECT_EQ(record->Code(), 42);

    // The application root.
    app.Run(R"(
      local root = Orv.GameApplication.GetInstance()
      assert(root:GetCanvasName() == "midPriority")
      Orv.GameApplication.s_defaultCanvasName = "highPriority"
      assert(root:GetCanvasName() == "highPriority")
      Orv.GameApplication.s_defaultCanvasName = nil
      assert(root:GetCanvasName() == nil and Orv.GameApplication.s_defaultCanvasName == nil)
      Orv.GameApplication.s_defaultCanvasName = ""
      assert(root:GetCanvasName() == "")
      Orv.GameApplication.s_defaultCanvasName = "highPriority"
      root:ReloadManifest(function() error("never called") end)
      local routine = root:SwitchLuaEngine()
      assert(routine ~= nil)
      assert(Orv.FileUtils.Instance:GetTextFromFile("Lua64/App/Main.lua"):find("function Main"))
      assert(Orv.FileUtils.Instance == Orv.FileUtils.Instance)
      -- Null texts stay apart from "".
      assert(DESEncrypt.Encrypt(nil, "12345678") == nil and DESEncrypt.Decrypt(nil, "12345678") == nil)
      assert(DESEncrypt.Encrypt("", "12345678") == "" and DESEncrypt.Decrypt("", "12345678") == "")
      -- The layer checks are members of the instance.
      local files = Orv.FileUtils.Instance
      local bom = "\239\187\191text"
      assert(files:IsBom(bom) == true and files:IsBom("text") == false)
      assert(files:IsCompress("\187\191\239") == true and files:IsEncrypt("\191\187\239") == true)
      assert(files:GetVaildData(bom):ToBytes() == "text")
      local ok, err = pcall(Orv.FileUtils.IsBom, bom)
      assert(not ok and err:find("no overload for method takes '1' arguments", 1, true), err)
    )");
    EXPECT_EQ(Orv::GameApplication::s_defaultCanvasName, "highPriority");
}

TEST(ScriptHost, TheEntryScriptRunsInsideTheRootsWakeAfterTheSceneExists) {
    // Main stores what it finds while it is running, so the checks below read that moment and not
    // the finished boot.
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", R"(
      function Main()
        state = {
          ui = Engine.GameObject.Find("UIRoot") ~= nil,
          assets = Engine.GameObject.Find("AssetsUtils") ~= nil,
          runloop = Engine.GameObject.Find("Runloop") ~= nil,
          firstRoot = Orv.FileUtils.Instance.SearchPathArray[0],
        }
      end
    )"}});
    // Settings, content roots, the asset facade and the run loop come before the script start;
    // the native bridge and the word filter after it.
    EXPECT_TRUE(app.Eval<bool>("state.ui"));
    EXPECT_TRUE(app.Eval<bool>("state.assets"));
    EXPECT_TRUE(app.Eval<bool>("state.runloop"));
    EXPECT_EQ(app.Eval<std::string>("state.firstRoot"), app.Writable() + "/ZipUpdate");
    EXPECT_EQ(Orv::NativeBridge::RegistrationCount(), 1);
}

TEST(ScriptHost, HostMessagesWithoutAGlobalDoNothingAndReachANewRuntimeAfterARestart) {
    LogCapture log;
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
    auto root = engine::GameObject::Find("GameApplication");
    root->SendMessage("OnHostMessage", std::string("nobody listens"));
    app.Step();
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0);

    // Defined in the old runtime only. Were it to answer after the restart, heard would be "hello"
    // without the prefix.
    app.Run("function OnHostMessage(t) heard = t end");
    Orv::UpdateManager::Instance()->PostUpdateFinish();
    app.Step();  // restart: the new runtime has only what App/Main.lua defines
    // Added after the start and still reached, so host messages do not depend on the entry file
    // having defined the handler.
    app.Run("function OnHostMessage(t) heard = 'new ' .. t end");
    root->SendMessage("OnHostMessage", std::string("hello"));
    app.Step();
    EXPECT_EQ(app.Eval<std::string>("heard"), "new hello");
}

TEST(ScriptHost, QuitAfterARestartRunsOnlyTheNewRuntimesOnAppQuitOnce) {
    LogCapture log;
    AppHarness app(Package());
    app.Run("generation = 'first'");
    Orv::UpdateManager::Instance()->PostUpdateFinish();
    app.Step();
    app.Run("generation = 'second'");
    engine::Application::Quit();
    app.Step();
    // "quit first" is logged by the restart and "quit second" by the quit. If the quit also ran
    // the old handler, the first count would be 2.
    int first = 0, second = 0;
    for (auto& m : log.Messages()) {
        first += m == "quit first";
        second += m == "quit second";
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(ScriptBindings, ErrorRecordsAreSharedBothWays) {
    AppHarness app(Package());
    auto record = std::make_shared<Orv::Error>();
    record->SetCode(7);
    record->SetDescription("from the framework");
    // Reads through the bound properties what C++ set through the setters, the opposite direction
    // to SetCode above.
    app.Run("function Read(e) return e.Code .. ':' .. e.Description end");
    EXPECT_EQ(app.State().GetFunction("Read").Call<std::string>(record), "7:from the framework");
}
