/*
 * The constructor boots the application, loads a Lua driver into its state and hands it the table
 * rows, which the driver turns into a target list. Run then gives the driver one byte string at a
 * time and steps the application. Targets, counts and gathered objects stay in the Lua state
 * between inputs, so what an input does can depend on those run before it. Script errors raised by
 * the bound members are only counted, while an error in the driver itself reaches C++ as a
 * std::runtime_error.
 */
#pragma once
// Calls the bound surface with awkward arguments: the whole application is booted once, every
// function, constructor and variable of tests/scripting/script_surface.tsv becomes a target, and
// each input's bytes choose targets and argument lists (nil, booleans, edge numbers, odd texts,
// tables, functions that return or raise, coroutines, objects of other classes, the class's own
// instance as self). Every call runs in a protected call: it either works or raises a script
// error; a frame runs after each input. Members that quit, restart, delete files or reach the
// network are left out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "SurfaceTable.h"
#include "lua/Ref.h"

namespace testsupport {

class ScriptBoundary {
public:
    explicit ScriptBoundary(const std::string& tablePath) {
        std::vector<std::string> problems;
        const auto rows = ReadSurfaceTable(tablePath, problems);
        m_app = std::make_unique<AppHarness>(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
        // Must come before the lookup below, since running the driver defines the globals that the
        // constructor and Run call.
        m_app->Run(kDriver);
        lua_State* L = m_app->State().L();
        lua_getglobal(L, "__boundary_targets");
        lua_newtable(L);
        int i = 0;
        for (const SurfaceEntry& e : rows) {
            lua_newtable(L);
            // The order is a contract with the driver, which reads r[1] to r[4] as place, owner,
            // member and kind.
            const std::string* cells[] = {&e.place, &e.owner, &e.member, &e.kind};
            for (int c = 0; c < 4; ++c) {
                lua_pushlstring(L, cells[c]->data(), cells[c]->size());
                lua_rawseti(L, -2, c + 1);
            }
            // Pops the finished row into the outer table. Counting from 1 without gaps matters,
            // because the driver walks the rows with ipairs, which stops at the first nil.
            lua_rawseti(L, -2, ++i);
        }
        // Here the driver resolves each row to a class table and drops rows whose class is not
        // found or whose member is skipped. It also reads Instance getters and calls New without
        // arguments to get a self for each class; an Instance value replaces an earlier one, a New
        // result is kept only if there is none yet. These calls are protected but not counted.
        if (lua_pcall(L, 1, 1, 0) != 0) throw std::runtime_error(lua_tostring(L, -1));
        m_targets = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
    }

    // May be lower than the number of table rows. With 0 targets, a non-empty input makes the
    // driver fail and Run throw.
    int Targets() const { return m_targets; }
    // Calls made so far that worked, and that raised a script error.
    int Worked() { return m_app->Eval<int>("__boundary_counts[1]"); }
    // One chosen target can count more than once: a get with a self makes two protected calls and
    // a getset three, while a function missing from its class makes none.
    int Raised() { return m_app->Eval<int>("__boundary_counts[2]"); }

    // One input: its bytes drive the calls; then a frame runs.
    void Run(const uint8_t* data, size_t size) {
        lua_State* L = m_app->State().L();
        const int top = lua_gettop(L);
        lua_getglobal(L, "__boundary_run");
        // Passed with its length, so zero bytes survive. Two bytes pick the target, one the self,
        // one the argument count, then each argument takes one or two. With 100 targets, 0 5 1 1 3
        // 1 picks target 6, keeps the class's own instance (1 % 4 is not 0) and passes one
        // argument, numbers[2], which is -1. Bytes past the end read as 0, so a short input still
        // completes its last call.
        lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
        // The driver protects every call itself; a failure here is the driver's own.
        if (lua_pcall(L, 1, 0, 0) != 0) {
            // Copied before the stack is reset, as Lua may free the text once it is popped. An
            // error value that is neither string nor number gives a null pointer, hence the "?".
            std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_settop(L, top);
            throw std::runtime_error("the boundary driver failed: " + message);
        }
        lua_settop(L, top);
        m_app->Step();
    }

private:
    // A bare name in skip leaves that member out on every class, an "Owner.Member" entry on that
    // class only. Userdata returned by calls goes into pool, up to 64 objects, and serves later as
    // arguments or as a self of another class. Arguments are unpacked with an explicit count so
    // that nils among them, even at the end, are still passed.
    static constexpr const char* kDriver = R"LUA(
      local pcall, type, rawget, select, unpack = pcall, type, rawget, select, unpack
      -- Members that would end the run, restart the runtime, delete files or go on the network.
      local skip = {
        Quit = true, PostUpdateFinish = true, CleanPersistentData = true, SwitchLuaEngine = true,
        CleanDirectory = true, DeleteDirectory = true, Rename = true, Copy = true, CreateDirectory = true,
        ["FileDeleter.Create"] = true, ["FileDeleter.AsynHandleFile"] = true, ["FileDeleter.SyncHandleFile"] = true,
        ["FileCoper.AsynHandleFile"] = true, ["FileCoper.SyncHandleFile"] = true,
        ["SQLite.RemoveSingleDB"] = true, ["CacheImage.DownLoad"] = true, ["CacheImage.Cache"] = true,
        ["LoadAsyncScene"] = true, DeleteFile = true, DeleteInvalidInUpdate = true,
        ["UpdateManager.Init"] = true, ["UpdateManager.Clean"] = true, ["UpdateManager.CheckBackup"] = true,
        ["UpdateManager.Operate"] = true,
        ["Manifest.Clean"] = true,
        ["WebViewMgr.SetUrl"] = true, ["WebViewObject.Load"] = true,
        ["UniGifImage.SetGifFromUrl"] = true, ["UniGifImage.SetGifFromUrlCoroutine"] = true,
        ["SilentUpdateMgr.Init"] = true, ["SilentUpdateMgr.Ready"] = true, ["SilentUpdateMgr.StartUpdate"] = true,
      }
      local targets, instances, pool = {}, {}, {}
      local counts = {0, 0}
      __boundary_counts = counts
      local function call(f)
        local i = pcall(f) and 1 or 2
        counts[i] = counts[i] + 1
      end
      local function resolve(place, owner)
        local t = _G
        if place ~= "_G" then
          for part in place:gmatch("[^.]+") do
            t = rawget(t, part)
            if type(t) ~= "table" then return nil end
          end
        end
        local c = rawget(t, owner)
        return type(c) == "table" and c or nil
      end
      local function keep(v)
        if type(v) == "userdata" and #pool < 64 then pool[#pool + 1] = v end
      end
      function __boundary_targets(rows)
        for _, r in ipairs(rows) do
          local place, owner, member, kind = r[1], r[2], r[3], r[4]
          local cls = resolve(place, owner)
          if cls and not skip[member] and not skip[owner .. "." .. member] then
            targets[#targets + 1] = {cls = cls, name = member, kind = kind}
            if member == "Instance" and kind == "get" then
              local ok, v = pcall(function() return cls.Instance end)
              if ok and v ~= nil then instances[cls] = v; keep(v) end
            elseif member == "New" then
              local ok, v = pcall(cls.New)
              if ok and v ~= nil then instances[cls] = instances[cls] or v; keep(v) end
            end
          end
        end
        return #targets
      end
      local numbers = {0, -1, 0.5, 2^31, 2^53, -2^63, 1e308, -1e308, 0/0, math.huge, -math.huge, 1, 3, 2^31 - 1, -2^31}
      local texts = {"", string.rep("long", 4096), "a\0b", "\255\254\192\128", "12", "UI/Panels/Hello",
                     "Lua64/App/Main.lua", "../..", "%s%d", "Orv"}
      function __boundary_run(bytes)
        local pos = 1
        local function byte()
          local b = bytes:byte(pos) or 0
          pos = pos + 1
          return b
        end
        local function value(self)
          local k = byte() % 14
          if k == 0 then return nil
          elseif k == 1 then return true
          elseif k == 2 then return false
          elseif k == 3 then return numbers[byte() % #numbers + 1]
          elseif k == 4 then return texts[byte() % #texts + 1]
          elseif k == 5 then return {}
          elseif k == 6 then return {1, "two", {}, false}
          elseif k == 7 then return function() return 1 end
          elseif k == 8 then return function() error("raised by a fuzz callback") end
          elseif k == 9 then return coroutine.create(function() coroutine.yield(1) end)
          elseif k == 10 then return pool[byte() % math.max(#pool, 1) + 1]
          elseif k == 11 then return self
          elseif k == 12 then return function(...) return ... end
          else return math.floor(byte() / 16) end
        end
        local function results(...)
          for i = 1, select("#", ...) do keep((select(i, ...))) end
        end
        while pos <= #bytes do
          local t = targets[(byte() * 256 + byte()) % #targets + 1]
          local self = instances[t.cls]
          if byte() % 4 == 0 then self = pool[byte() % math.max(#pool, 1) + 1] end
          local n = byte() % 6
          local args = {}
          for i = 1, n do args[i] = value(self) end
          local kind, cls, name = t.kind, t.cls, t.name
          if kind == "function" then
            local f = rawget(cls, name)
            if f then call(function() results(f(self, unpack(args, 1, n))) end) end
          elseif kind == "static" or kind == "callback" then
            local f = rawget(cls, name)
            if f then call(function() results(f(unpack(args, 1, n))) end) end
          elseif kind == "get" or kind == "const" then
            call(function() results(cls[name]) end)
            if self ~= nil then call(function() results(self[name]) end) end
          elseif kind == "getset" or kind == "set" then
            call(function() results(cls[name]) end)
            call(function() cls[name] = args[1] end)
            if self ~= nil then call(function() self[name] = args[2] end) end
          end
        end
      end
    )LUA";

    std::unique_ptr<AppHarness> m_app;
    int m_targets = 0;
};

}  // namespace testsupport
