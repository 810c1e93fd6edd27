// Bound members beside hand-written lua_CFunctions doing the same work, in one binary. Each
// iteration runs a script loop of kCalls calls, so both sides pay the same loop and lookup.
//   static:   a static function taking two numbers and returning one
//   method:   an instance method on an engine object
//   variable: reading a variable of an object
//   push:     returning (pushing) an object that already has its script object
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "lua/Bind.h"
#include "lua/State.h"

namespace {

constexpr int kCalls = 1000;

class Sprite : public engine::Object {
public:
    Sprite() : engine::Object("sprite") {}
    double Width() const { return m_width; }
    double m_width = 3;
};

std::shared_ptr<Sprite>& TheSprite() {
    static auto sprite = std::make_shared<Sprite>();
    return sprite;
}

double Add(double a, double b) { return a + b; }
std::shared_ptr<Sprite> GetSprite() { return TheSprite(); }

// Hand-written: what a careful binding does without templates.

int HandAdd(lua_State* L) {
    const double a = luaL_checknumber(L, 1);
    const double b = luaL_checknumber(L, 2);
    lua_pushnumber(L, Add(a, b));
    return 1;
}

Sprite* HandSelf(lua_State* L) {
    auto* box = static_cast<lua::detail::ObjectBox*>(lua_touserdata(L, 1));
    if (!box || lua_objlen(L, 1) != sizeof(*box)) luaL_argerror(L, 1, "Sprite expected");
    return static_cast<Sprite*>(box->ptr);
}

int HandWidth(lua_State* L) {
    lua_pushnumber(L, HandSelf(L)->Width());
    return 1;
}

// The identity cache lookup and push, as the bridge does it, without the templates.
int g_identityRef = LUA_NOREF;
// A careful hand-written push: a destroyed object is nil, a cache miss would make the object.
int HandGetSprite(lua_State* L) {
    const std::shared_ptr<Sprite> sprite = GetSprite();
    if (!engine::IsAlive(sprite)) {
        lua_pushnil(L);
        return 1;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_identityRef);
    lua_pushnumber(L, static_cast<lua_Number>(sprite->GetInstanceID()));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) return luaL_error(L, "not seen before");
    lua_remove(L, -2);
    return 1;
}

class Fixture {
public:
    Fixture() {
        lua::Registrar r(m_state);
        r.BeginModule();
        r.BeginModule("Bench");
        r.BeginClass<Sprite>("Sprite");
        r.RegFunction("Add", lua::Function<&Add>);
        r.RegFunction("HandAdd", &HandAdd);
        r.RegFunction("Width", lua::Method<&Sprite::Width>);
        r.RegFunction("HandWidth", &HandWidth);
        r.RegVar("width", lua::Getter<&Sprite::m_width>, nullptr);
        r.RegVar("handWidth", &HandWidth, nullptr);
        r.RegFunction("Get", lua::Function<&GetSprite>);
        r.RegFunction("HandGet", &HandGetSprite);
        r.EndClass();
        r.EndModule();
        r.EndModule();
        m_state.DoString(R"(
            local S = Bench.Sprite
            sprite = S.Get()
            loops = {
              static = function(n) local f, s = S.Add, 0 for i = 1, n do s = f(s, 1) end return s end,
              handStatic = function(n) local f, s = S.HandAdd, 0 for i = 1, n do s = f(s, 1) end return s end,
              method = function(n) local o, s = sprite, 0 for i = 1, n do s = s + o:Width() end return s end,
              handMethod = function(n) local o, s = sprite, 0 for i = 1, n do s = s + o:HandWidth() end return s end,
              variable = function(n) local o, s = sprite, 0 for i = 1, n do s = s + o.width end return s end,
              handVariable = function(n) local o, s = sprite, 0 for i = 1, n do s = s + o.handWidth end return s end,
              push = function(n) local f, o = S.Get for i = 1, n do o = f() end return o end,
              handPush = function(n) local f, o = S.HandGet for i = 1, n do o = f() end return o end,
            }
        )");
        FindIdentityCache();
        // ORV_BENCH_INTERPRETER=1 measures with the JIT off, as on platforms that forbid it.
        if (const char* off = std::getenv("ORV_BENCH_INTERPRETER"); off && *off == '1') m_state.DoString("jit.off()");
    }

    lua::FunctionRef Loop(const std::string& name) { return m_state.GetFunction("loops." + name); }

private:
    // The hand-written push reads the bridge's identity cache: the registry table that holds
    // the sprite's script object under its instance id.
    void FindIdentityCache() {
        lua_State* L = m_state.L();
        lua_getglobal(L, "sprite");
        const int sprite = lua_gettop(L);
        for (int ref = 1; ref < 64 && g_identityRef == LUA_NOREF; ++ref) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            if (lua_istable(L, -1)) {
                lua_pushnumber(L, static_cast<lua_Number>(TheSprite()->GetInstanceID()));
                lua_rawget(L, -2);
                if (lua_rawequal(L, -1, sprite)) g_identityRef = ref;
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }

    lua::State m_state;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void RunLoop(benchmark::State& state, const char* name) {
    lua::FunctionRef loop = Shared().Loop(name);
    for (auto _ : state) {
        loop.BeginPCall();
        loop.Push(kCalls);
        loop.PCall();
        loop.EndPCall();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_StaticBound(benchmark::State& s) { RunLoop(s, "static"); }
void BM_StaticHand(benchmark::State& s) { RunLoop(s, "handStatic"); }
void BM_MethodBound(benchmark::State& s) { RunLoop(s, "method"); }
void BM_MethodHand(benchmark::State& s) { RunLoop(s, "handMethod"); }
void BM_VariableBound(benchmark::State& s) { RunLoop(s, "variable"); }
void BM_VariableHand(benchmark::State& s) { RunLoop(s, "handVariable"); }
void BM_PushSeenBound(benchmark::State& s) { RunLoop(s, "push"); }
void BM_PushSeenHand(benchmark::State& s) { RunLoop(s, "handPush"); }

BENCHMARK(BM_StaticBound);
BENCHMARK(BM_StaticHand);
BENCHMARK(BM_MethodBound);
BENCHMARK(BM_MethodHand);
BENCHMARK(BM_VariableBound);
BENCHMARK(BM_VariableHand);
BENCHMARK(BM_PushSeenBound);
BENCHMARK(BM_PushSeenHand);

}  // namespace

BENCHMARK_MAIN();
