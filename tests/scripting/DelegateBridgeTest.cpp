/*
 * Tests the bridge that turns Lua functions into typed C++ callbacks and back. Each test boots an
 * app harness, registers a small set of callback types with the factory, and binds their
 * constructors into the Lua state under `Fixture`. Scripts then build, combine and remove
 * callbacks, C++ invokes them, and the Lua function `note` collects the calls in a log that C++
 * reads back. A restart closes the Lua state, so the bindings must be registered again before
 * scripts can use them.
 */
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "LogCapture.h"
#include "lua/Bind.h"
#include "lua/Registrar.h"
#include "scripting/DelegateFactory.h"
#include "scripting/FrameworkCallbackTypes.h"
#include "update/UpdateManager.h"

using testsupport::AppHarness;

namespace {

// OnValue, OnOther and Unregistered share one signature on purpose: whatever tells them apart must
// be the type, not the arguments.
struct Fixture {
    ORV_CALLBACK_TYPE(OnValue, "Test.Fixture.OnValue", void(int));
    ORV_CALLBACK_TYPE(OnOther, "Test.Fixture.OnOther", void(int));
    ORV_CALLBACK_TYPE(Ask, "Test.Fixture.Ask", bool(int));
    ORV_CALLBACK_TYPE(OnFloat, "Test.Fixture.OnFloat", void(float));
    ORV_CALLBACK_TYPE(OnObject, "Test.Fixture.OnObject", void(std::shared_ptr<engine::GameObject>));
    ORV_CALLBACK_TYPE(OnBytes, "Test.Fixture.OnBytes", void(std::shared_ptr<std::vector<uint8_t>>));
    // Its constructor is bound below but the type is never given to the factory, so a script can
    // reach the "not register" error.
    ORV_CALLBACK_TYPE(Unregistered, "Test.Fixture.Unregistered", void(int));
    ORV_CALLBACK_TYPE(OnError, "Test.Fixture.OnError", void(Orv::ErrorPtr));
};

// A member with two forms of one count: a callback or a boolean in the second place.
struct Taker {
    static std::string TakeCallback(int, std::shared_ptr<Fixture::OnValue> cb) { return cb ? "callback" : "no callback"; }
    static std::string TakeFlag(int, bool flag) { return flag ? "true" : "false"; }
};

using Orv::DelegateFactory;

// InvokeAsk is a plain C function and can capture nothing, so the callback it calls is passed
// through this global. It has to be set before the script runs.
std::shared_ptr<Fixture::Ask> g_ask;
int InvokeAsk(lua_State* L) {
    // Reads argument 1 as an integer, or raises a Lua error if it is not one, and leaves the
    // callback's answer as the single result.
    lua_pushboolean(L, g_ask->Invoke(static_cast<int>(luaL_checkinteger(L, 1))));
    return 1;
}

class DelegateTest : public ::testing::Test {
protected:
    std::unique_ptr<AppHarness> app;

    void SetUp() override {
        app = std::make_unique<AppHarness>(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
        RegisterFixture();
    }
    // Run by SetUp and again by tests that restart the runtime, because the new Lua state knows
    // neither the `Fixture` table nor `note`. Repeating the factory part is harmless: it leaves
    // one entry per type.
    void RegisterFixture() {
        DelegateFactory::RegisterType<Fixture::OnValue>();
        DelegateFactory::RegisterType<Fixture::OnOther>();
        DelegateFactory::RegisterType<Fixture::Ask>();
        DelegateFactory::RegisterType<Fixture::OnFloat>();
        DelegateFactory::RegisterType<Fixture::OnObject>();
        DelegateFactory::RegisterType<Fixture::OnBytes>();
        DelegateFactory::RegisterType<Fixture::OnError>();
        lua::Registrar r(app->State());
        // The module without a name is the global table. Begin and End calls must pair up in
        // reverse order, or later names land in the wrong table.
        r.BeginModule();
        r.BeginModule("Fixture");
        r.RegFunction("OnValue", Orv::ConstructCallback<Fixture::OnValue>);
        r.RegFunction("OnOther", Orv::ConstructCallback<Fixture::OnOther>);
        r.RegFunction("Ask", Orv::ConstructCallback<Fixture::Ask>);
        r.RegFunction("OnFloat", Orv::ConstructCallback<Fixture::OnFloat>);
        r.RegFunction("OnObject", Orv::ConstructCallback<Fixture::OnObject>);
        r.RegFunction("OnBytes", Orv::ConstructCallback<Fixture::OnBytes>);
        r.RegFunction("Unregistered", Orv::ConstructCallback<Fixture::Unregistered>);
        r.RegFunction("OnError", Orv::ConstructCallback<Fixture::OnError>);
        r.BeginClass<Taker>("Taker");
        // Both forms take two arguments, so only the type of the second one can decide between
        // them.
        r.RegFunction("Take", lua::Overloads<&Taker::TakeFlag, &Taker::TakeCallback>);
        r.EndClass();
        r.EndModule();
        r.EndModule();
        // Values are stored as strings so that table.concat can join whatever a test notes,
        // including booleans and nil.
        app->Run("log = {} function note(s) log[#log + 1] = tostring(s) end");
    }
    template <class D>
    std::shared_ptr<D> Get(const std::string& expr) {
        return app->Eval<std::shared_ptr<D>>(expr);
    }
    std::string Log() { return app->Eval<std::string>("table.concat(log, ',')"); }
    void ClearLog() { app->Run("log = {}"); }
};

}  // namespace

TEST_F(DelegateTest, WithoutAFunctionEachTypeHasOneDoNothingCallback) {
    auto a = Get<Fixture::OnValue>("Fixture.OnValue(nil)");
    auto b = Get<Fixture::OnValue>("Fixture.OnValue(nil, {})");
    auto c = Get<Fixture::OnOther>("Fixture.OnOther(nil)");
    ASSERT_TRUE(a);
    // An explicit nil table makes no difference when there is no function: both forms yield the
    // one shared object of that type.
    EXPECT_EQ(a, b);
    // OnValue and OnOther are unrelated classes, so their addresses are compared as void pointers.
    // Sharing a signature must not make them share the object.
    EXPECT_NE(static_cast<const void*>(a.get()), static_cast<const void*>(c.get()));
    EXPECT_NO_THROW(a->Invoke(1));
    // With no function to ask, the boolean result is false.
    EXPECT_FALSE(Get<Fixture::Ask>("Fixture.Ask(nil)")->Invoke(3));
    // A reference whose runtime closed counts as no function.
    lua::FunctionRef closed = app->State().GetFunction("note");
    // Finishing the update and stepping once restarts the runtime. The reference taken above now
    // belongs to a closed state, and Create must answer with the same do-nothing object that
    // existed before the restart.
    Orv::UpdateManager::Instance()->PostUpdateFinish();
    app->Step();
    RegisterFixture();
    EXPECT_EQ(Orv::CallbackType<Fixture::OnValue>::Create(app->State().L(), closed, {}, false), a);
}

TEST_F(DelegateTest, OneWrapperPerFunctionAndTablePlainAndWithTableNeverShare) {
    // In the script, == compares what the callbacks would call, not the objects. A table given at
    // construction is part of that identity, and so is the choice of the with-table form, even
    // when the table is nil.
    app->Run(R"(
      f = function(...) note(select('#', ...)) end
      t1, t2 = {}, {}
      a1, a2 = Fixture.OnValue(f), Fixture.OnValue(f)
      s1, s1b, s2 = Fixture.OnValue(f, t1), Fixture.OnValue(f, t1), Fixture.OnValue(f, t2)
      assert(a1 == a2, "two plain callbacks of one function are equal")
      assert(s1 == s1b, "same function and table")
      assert(a1 ~= s1 and s1 ~= s2, "plain vs table, and two tables, differ")
      n1 = Fixture.OnValue(f, nil)
      assert(n1 ~= a1, "the with-table form without a table is its own wrapper")
    )");
    auto a1 = Get<Fixture::OnValue>("a1");
    auto a2 = Get<Fixture::OnValue>("a2");
    // Two separate C++ objects whose first entries share one target: this sharing is what makes
    // them equal in the script.
    EXPECT_NE(a1, a2);
    EXPECT_EQ(a1->entries().front().target, a2->entries().front().target);
    // The table comes first; without a table nil stands in its place.
    app->Run("function g(self, v) note(tostring(self == t1) .. ':' .. v) end  cg = Fixture.OnValue(g, t1)  cn = Fixture.OnValue(g, nil)");
    // `cg` keeps the function that `g` named when it was built, so assigning a new function to `g`
    // afterwards does not affect callbacks made earlier.
    Get<Fixture::OnValue>("cg")->Invoke(7);
    app->Run("function g(self, v) note(tostring(self) .. ':' .. v) end");
    Get<Fixture::OnValue>("Fixture.OnValue(function(self, v) note(tostring(self) .. ':' .. v) end, nil)")->Invoke(8);
    EXPECT_EQ(Log(), "true:7,nil:8");
}

TEST_F(DelegateTest, OperatorsCombineAndRemove) {
    // Covers the script operators. Adding appends entries, and subtracting takes out the last
    // matching entry or run of entries. For f, g, f minus f the last f goes and f, g remains. In
    // `mixed` the last f was built with a table and does not equal the plain one, so the first
    // entry goes instead. Removing everything gives nil, and adding another type is an error even
    // with an equal signature.
    app->Run(R"(
      -- The last argument is the value, with or without a table in front.
      f = function(...) note('f' .. select(select('#', ...), ...)) end
      g = function(...) note('g' .. select(select('#', ...), ...)) end
      local F, G = Fixture.OnValue(f), Fixture.OnValue(g)
      fgf = F + G + f                 -- f twice through one wrapper
      assert(nil + F == F)
      assert(F + nil == F)
      r1 = fgf - f                    -- the last equal entry goes: f, g
      mixed = Fixture.OnValue(f) + g + Fixture.OnValue(f, {})
      r2 = mixed - f                  -- the plain f goes: g, f-with-table
      run = F + G + F + G
      r3 = run - (F + G)              -- the last run goes: f, g
      r4 = F - F                      -- nothing left
      assert(r4 == nil)
      r5 = fgf - Fixture.OnValue(function() end)  -- nothing matches: unchanged
      assert(r5 == fgf)
      r6 = fgf - nil
      assert(r6 == fgf)
      local ok, err = pcall(function() return F + Fixture.OnOther(f) end)
      assert(not ok and err:find("Test.Fixture.OnValue expected", 1, true), err)
    )");
    struct Case {
        const char* var;
        // `fgf` still calls f, g, f after several subtractions from it, so removing makes a new
        // callback and leaves its operand as it was.
        const char* calls;
    } cases[] = {{"r1", "f1,g1"}, {"r2", "g1,f1"}, {"r3", "f1,g1"}, {"fgf", "f1,g1,f1"}};
    for (auto& c : cases) {
        ClearLog();
        Get<Fixture::OnValue>(c.var)->Invoke(1);
        EXPECT_EQ(Log(), c.calls) << c.var;
    }
}

TEST_F(DelegateTest, RemovingOneCallbackKeepsTheOthersOfTheSameFunctionWorking) {
    // `kept` and `other` hold separate callbacks that share one wrapper of `f`. Subtracting f from
    // `other` gives up only that one use of the wrapper.
    app->Run(R"(
      f = function(v) note('f' .. v) end
      kept = Fixture.OnValue(f)
      other = Fixture.OnValue(f) + Fixture.OnValue(function() end)
      other = other - f
    )");
    app->Step();  // release steps run; the wrapper's function must still be held by `kept`
    app->Step();
    Get<Fixture::OnValue>("kept")->Invoke(5);
    EXPECT_EQ(Log(), "f5");
}

TEST_F(DelegateTest, TheCheckHookAcceptsNilGoneHandlesAndExactTypesOnly) {
    app->Run(R"(
      exact = Fixture.OnValue(function() end)
      sameSignature = Fixture.OnOther(function() end)
      go = Engine.GameObject.New('x')
      Engine.Object.Destroy(go)
    )");
    app->Step();  // the object is destroyed at the end of the phase
    // A destroyed object passes because it counts as nil. A bare function such as print does not
    // pass this check, which is what makes overloads with a callback form refuse plain functions.
    struct Case {
        const char* value;
        bool accepted;
    } cases[] = {{"nil", true},   {"exact", true},          {"go", true},      {"sameSignature", false},
                 {"print", false}, {"{}", false},           {"1", false},      {"'text'", false},
                 {"true", false}};
    lua_State* L = app->State().L();
    for (auto& c : cases) {
        app->Run(std::string("__probe = ") + c.value);
        lua_getglobal(L, "__probe");
        // The check only looks at the slot, so the value must be popped after each case to keep
        // the stack level.
        EXPECT_EQ(lua::Traits<std::shared_ptr<Fixture::OnValue>>::Is(L, -1), c.accepted) << c.value;
        lua_pop(L, 1);
    }
}

TEST_F(DelegateTest, UnknownTypesAndConstructorArguments) {
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {
        {"Fixture.Unregistered(function() end)", "Delegate Test.Fixture.Unregistered not register"},
        {"Fixture.OnValue()", "function expected, got no value"},
        {"Fixture.OnValue(1)", "function expected, got number"},
        {"Fixture.OnValue(function() end, 2)", "table expected, got number"},
    };
    for (auto& c : cases) {
        app->Run(std::string("ok, err = pcall(function() return ") + c.code + " end)");
        EXPECT_FALSE(app->Eval<bool>("ok")) << c.code;
        EXPECT_NE(app->Eval<std::string>("tostring(err)").find(c.text), std::string::npos)
            << c.code << ": " << app->Eval<std::string>("tostring(err)");
    }
    // Calls the factory directly, with type and name passed separately; the name is what appears
    // in the message. FAIL is reached only if nothing is thrown.
    try {
        DelegateFactory::CreateDelegate(typeid(Fixture::Unregistered), "Test.Fixture.Unregistered", app->State().L(),
                                        app->State().GetFunction("note"));
        FAIL();
    } catch (const lua::Error& e) {
        EXPECT_STREQ(e.what(), "Delegate Test.Fixture.Unregistered not register");
    }
    // One function serving a callback of another signature cannot be bound while that lives.
    app->Run("f = function() end  keep = Fixture.OnValue(f)");
    // The wrapper of `f` is already bound to void(int) and `keep` holds it alive, so asking for a
    // void(float) wrapper of the same function throws.
    EXPECT_THROW(app->Run("Fixture.OnFloat(f)"), lua::Error);
}

TEST_F(DelegateTest, BooleanResultsAreReadStrictly) {
    struct Case {
        // Lua's truthiness does not apply: nil, no result, 1 and 'yes' all throw. Results after
        // the first are ignored, so "return true, 1" is true.
        const char* body;
        bool throws;
        bool result;
    } cases[] = {{"return true", false, true}, {"return false", false, false}, {"return", true, false},
                 {"return nil", true, false},  {"return 1", true, false},      {"return 'yes'", true, false},
                 {"return true, 1", false, true}};
    for (auto& c : cases) {
        auto ask = Get<Fixture::Ask>(std::string("Fixture.Ask(function() ") + c.body + " end)");
        // The stack height is compared after normal and throwing calls alike. Anything left behind
        // would pile up with every callback made from C++.
        const int top = lua_gettop(app->State().L());
        if (c.throws) {
            EXPECT_THROW(ask->Invoke(1), lua::Error) << c.body;
        } else {
            EXPECT_EQ(ask->Invoke(1), c.result) << c.body;
        }
        EXPECT_EQ(lua_gettop(app->State().L()), top) << c.body;
    }
}

TEST_F(DelegateTest, AScriptErrorSurfacesAndStopsLaterEntries) {
    // Entries run in order and the first one fails, so the function added after it must not run
    // and the log stays empty. The plain function is converted to OnValue by the + operator.
    app->Run(R"(
      bad = Fixture.OnValue(function(v) error("callback failed " .. v) end)
      both = bad + function(v) note('after') end
    )");
    auto both = Get<Fixture::OnValue>("both");
    const int top = lua_gettop(app->State().L());
    try {
        both->Invoke(3);
        FAIL();
    } catch (const lua::Error& e) {
        EXPECT_NE(std::string(e.what()).find("callback failed 3"), std::string::npos) << e.what();
    }
    // The failed call must also remove its function, argument and error message from the stack.
    EXPECT_EQ(lua_gettop(app->State().L()), top);
    EXPECT_EQ(Log(), "");
}

TEST_F(DelegateTest, NestedCallsOfOneFunctionEachReadTheirOwnResults) {
    app->Run(R"(
      depth = 0
      ask = Fixture.Ask(function(v)
        depth = depth + 1
        local inner = true
        if v > 0 then inner = Invoke(v - 1) end
        note(v .. ':' .. tostring(inner))
        return v % 2 == 0
      end)
    )");
    auto ask = Get<Fixture::Ask>("ask");
    // Invoke from the script calls the same callback again from inside its own function.
    g_ask = ask;
    // Binding `Invoke` after the script is loaded is early enough, because the function body looks
    // the global up only when it runs.
    lua::Registrar r(app->State());
    r.BeginModule();
    r.RegFunction("Invoke", lua::Raw<&InvokeAsk>);
    r.EndModule();
    // The calls nest as 2, 1, 0 and are noted from the inside out. For 0 the inner value keeps its
    // default true, and 0 is even, so it returns true. For 1 that true is noted and false
    // returned; for 2 that false is noted and true returned. A result read from the wrong stack
    // level would break this alternation.
    EXPECT_TRUE(ask->Invoke(2));
    EXPECT_EQ(Log(), "0:true,1:true,2:false");
    g_ask.reset();
}

TEST_F(DelegateTest, ArgumentsArriveByTheirDeclaredType) {
    app->Run(R"(
      onFloat = Fixture.OnFloat(function(v) note(string.format('%.17g', v)) end)
      onObject = Fixture.OnObject(function(go) note(go == nil and 'nil' or go.name) end)
      onBytes = Fixture.OnBytes(function(b) note(b == nil and 'nil' or (type(b) .. b.Length)) end)
    )");
    // 0.1f is widened to a double on its way to Lua, so 17 digits show the float's exact
    // neighbour, 0.10000000149011612, and not 0.1.
    Get<Fixture::OnFloat>("onFloat")->Invoke(0.1f);
    auto live = engine::GameObject::Create("live");
    auto gone = engine::GameObject::Create("gone");
    // Destroys the object at once, without waiting for a frame. The C++ pointer is still not null,
    // so the nil seen by the script comes from a check that the object is alive.
    engine::Object::DestroyImmediate(gone);
    Get<Fixture::OnObject>("onObject")->Invoke(live);
    Get<Fixture::OnObject>("onObject")->Invoke(gone);
    // Three bytes of value 1 arrive as userdata with Length 3, not as a Lua string or table; a
    // null pointer arrives as nil.
    Get<Fixture::OnBytes>("onBytes")->Invoke(std::make_shared<std::vector<uint8_t>>(3, 1));
    Get<Fixture::OnBytes>("onBytes")->Invoke(nullptr);
    EXPECT_EQ(Log(), "0.10000000149011612,live,nil,userdata3,nil");
}

TEST_F(DelegateTest, AfterARestartOldWrappersFailAndDoNothingCallbacksStillWork) {
    auto old = Get<Fixture::OnValue>("Fixture.OnValue(function(v) note(v) end)");
    auto nothing = Get<Fixture::Ask>("Fixture.Ask(nil)");
    // Restarts the runtime. The old wrapper's function went with the closed state, so invoking it
    // throws ReleasedError. The do-nothing callback holds no Lua function and keeps answering
    // false.
    Orv::UpdateManager::Instance()->PostUpdateFinish();
    app->Step();
    EXPECT_THROW(old->Invoke(1), lua::ReleasedError);
    EXPECT_FALSE(nothing->Invoke(1));
    RegisterFixture();
    // Registering again must not create a second do-nothing object, since comparisons by identity
    // span restarts.
    EXPECT_EQ(Get<Fixture::Ask>("Fixture.Ask(nil)"), nothing);
}

TEST_F(DelegateTest, ASecondRegisterLeavesOneEntryPerType) {
    // Taken after SetUp, so it includes both the framework's types and the fixture's. Repeating
    // both registrations must not raise it.
    const auto count = DelegateFactory::Count();
    DelegateFactory::Init();
    RegisterFixture();
    EXPECT_EQ(DelegateFactory::Count(), count);
}

TEST(CallbackConstructors, EveryFrameworkTypeIsReachableAtItsPathAndMakesItsType) {
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
    int checked = 0;
// Expands to one block per listed type, with braces that keep `path` and `cb` local to it. Reading
// the result as exactly Type also catches a constructor bound at the right path that makes the
// wrong type.
#define ORV_CHECK_CONSTRUCTOR(Type, Owner, Name)                                                              \
    {                                                                                                       \
        const std::string path = std::string(Owner) + "." + Name;                                           \
        auto cb = app.Eval<std::shared_ptr<Type>>(path + "(function() end)");                                \
        EXPECT_TRUE(cb) << path;                                                                             \
        EXPECT_EQ(app.Eval<std::shared_ptr<Type>>(path + "(nil)"), Orv::CallbackType<Type>::DoNothing()) << path; \
        ++checked;                                                                                           \
    }
    ORV_FRAMEWORK_CALLBACK_TYPES(ORV_CHECK_CONSTRUCTOR)
#undef ORV_CHECK_CONSTRUCTOR
    EXPECT_EQ(checked, 90);
    // Nested constructors live in their owner's class table where the class is bound.
    app.Run("assert(Orv.UpdateManager.OnPostUpdateFinish ~= nil and Orv.UpdateManager.Instance ~= nil)");
    // These two delegates have equal signatures and equal short names, yet each owner's table must
    // hold its own constructor.
    app.Run("assert(Orv.UIDropable.VoidDelegate ~= Orv.UIDragable.VoidDelegate)");
    // Two types of one signature are told apart where a member expects one of them.
    app.Run(R"(
      local ok, err = pcall(function()
        Orv.UpdateManager.Instance.OnPostUpdateFinishCallback = Orv.Admob.DidRewardedAdLoaded(function() end)
      end)
      assert(not ok and err:find("Orv.UpdateManager.OnPostUpdateFinish expected", 1, true), err)
      fired = false
      Orv.UpdateManager.Instance.OnPostUpdateFinishCallback = function() fired = true end
    )");
    // The member accepted a plain function because its declared type settles which callback to
    // build. Invoking it from C++ proves that the conversion produced a working callback.
    Orv::UpdateManager::Instance()->OnPostUpdateFinishCallback->Invoke();
    EXPECT_TRUE(app.Eval<bool>("fired"));
}

TEST_F(DelegateTest, APlainFunctionIsRefusedWhereACallbackFormCompetes) {
    // The boolean form rejects a function, and the callback form accepts only its exact type or
    // nil, so a plain function matches neither. Scripts have to name the type, as in the second
    // call. Nil selects the callback form and arrives there as a null pointer.
    app->Run(R"(
      assert(Fixture.Taker.Take(1, true) == "true")
      assert(Fixture.Taker.Take(1, Fixture.OnValue(function() end)) == "callback")
      assert(Fixture.Taker.Take(1, nil) == "no callback")
      local ok, err = pcall(Fixture.Taker.Take, 1, function() end)
      assert(not ok and err:find("invalid arguments to method: Fixture.Taker.Take", 1, true), err)
      assert(err:find("stack traceback", 1, true), err)
    )");
}

TEST_F(DelegateTest, ASuccessCallbackReceivesNilForItsError) {
    app->Run("onError = Fixture.OnError(function(e) note(e == nil and 'success' or e.Code) end)");
    auto cb = Get<Fixture::OnError>("onError");
    // A null error pointer has to reach the script as nil, so that `e == nil` can stand for
    // success; a real error arrives as an object with a readable Code.
    cb->Invoke(nullptr);
    cb->Invoke(std::make_shared<Orv::Error>(Orv::ErrorDomain::Http, -1, "failed"));
    EXPECT_EQ(Log(), "success,-1");
}
