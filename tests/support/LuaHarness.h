#pragma once
// Boots a script runtime for a test and runs Lua snippets that assert in Lua.
//
//   testsupport::LuaHarness lua({.bind = [](lua::State& s) { lua::Registrar r(s); ... }});
//   lua.Run(R"( expect_eq(Orv.Thing.New():Name(), "thing") )");
//   EXPECT_THAT(lua.ErrorOf("Orv.Thing.New(1)"), HasSubstr("invalid arguments"));
//
// Boot order, as a host starts a runtime: the state, the runtime modules (when asked), the
// bindings, then the bridge's start script. The helpers a snippet can use:
//   expect_eq(actual, expected[, label])  fails unless actual == expected
//   expect_near(actual, expected, eps[, label])
//   expect_error(fn, text)                 fails unless fn() raises an error containing text;
//                                          returns the message
#include <functional>
#include <string>
#include <vector>

#include "lua/State.h"
#include "lua/modules/Modules.h"

namespace testsupport {

class LuaHarness {
public:
    struct Options {
        std::function<void(lua::State&)> bind;  // registers bindings before the start script
        bool openModules = false;
        bool start = true;
    };

    LuaHarness() : LuaHarness(Options{}) {}
    explicit LuaHarness(std::function<void(lua::State&)> bind) : LuaHarness(Options{std::move(bind), false, true}) {}
    explicit LuaHarness(const Options& options) {
        m_state.SetLogger([this](lua::LogLevel level, const std::string& text) {
            m_logs.push_back((level == lua::LogLevel::Info ? "I: " : level == lua::LogLevel::Warning ? "W: " : "E: ") + text);
        });
        if (options.openModules) lua::OpenRuntimeModules(m_state);
        if (options.bind) options.bind(m_state);
        if (options.start) m_state.Start();
        m_state.DoString(kHelpers, "=harness");
    }

    lua::State& State() { return m_state; }
    lua_State* L() { return m_state.L(); }

    // Runs the snippet; a failure throws lua::Error with the script's message and traceback.
    void Run(const std::string& code, const std::string& chunkName = "=snippet") { m_state.DoString(code, chunkName); }

    // The error the snippet raises, or "" when it runs through.
    std::string ErrorOf(const std::string& code) {
        try {
            Run(code);
        } catch (const lua::Error& e) {
            return e.what();
        }
        return std::string();
    }

    // Log lines, prefixed "I: ", "W: " or "E: ".
    const std::vector<std::string>& Logs() const { return m_logs; }

private:
    static constexpr const char* kHelpers = R"(
        local function show(v) return type(v) == "string" and string.format("%q", v) or tostring(v) end
        function expect_eq(actual, expected, label)
          if actual ~= expected then
            error((label and label .. ": " or "") .. "expected " .. show(expected) .. ", got " .. show(actual), 2)
          end
        end
        function expect_near(actual, expected, eps, label)
          if type(actual) ~= "number" or math.abs(actual - expected) > eps then
            error((label and label .. ": " or "") .. "expected " .. show(expected) .. " (within " .. eps .. "), got " .. show(actual), 2)
          end
        end
        function expect_error(fn, text)
          local ok, err = pcall(fn)
          if ok then error("expected an error containing " .. show(text) .. ", got none", 2) end
          err = tostring(err)
          if text and not string.find(err, text, 1, true) then
            error("expected an error containing " .. show(text) .. ", got " .. show(err), 2)
          end
          return err
        end
    )";

    std::vector<std::string> m_logs;
    lua::State m_state;
};

}  // namespace testsupport
