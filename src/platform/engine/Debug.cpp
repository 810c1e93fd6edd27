/*
 * Filters log messages by severity, echoes them to standard error and hands them to the subscribed
 * hooks. The public logging calls all funnel into LogMessage, which works on one process-wide
 * LogState. Its switches are atomics read without a lock, listLock guards the hook list, and
 * deliveryLock covers echo and hook calls. LogMessage holds listLock only while copying the list,
 * so a running hook can add or remove hooks.
 */
#include "Debug.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace engine {

namespace {

// Shared ownership lets a delivery in progress keep using an entry that has just been removed from
// the list.
struct HookEntry {
    int64_t token;
    Debug::Hook hook;
    bool running = false;  // guarded by deliveryLock
};

struct LogState {
    std::atomic<bool> enabled{true};
    std::atomic<int> filter{static_cast<int>(LogType::Log)};
    std::atomic<bool> echo{true};
    std::mutex listLock;
    std::vector<std::shared_ptr<HookEntry>> hooks;
    int64_t nextToken = 1;
    // Delivery is serialised: one message is reported to every subscriber before the next.
    // It is recursive so that a subscriber may log; the running flags stop re-entry.
    std::recursive_mutex deliveryLock;
};

LogState& State() {
    static LogState* s = new LogState();  // never destroyed: workers may log during exit
    return *s;
}

// Lower numbers are more severe. Exception is 4 in the enum and would fail even the Log filter of
// 3, so it is ranked as Error, 0.
int Severity(LogType t) { return t == LogType::Exception ? static_cast<int>(LogType::Error) : static_cast<int>(t); }

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Debug::LogMessage(LogType type, const std::string& message, const std::string& stackTrace) {
    LogState& s = State();
    if (!s.enabled.load()) return;
    // With the filter at Warning (2), Log (3) is dropped while Assert (1) and exceptions (0) pass.
    // Dropped messages return before taking any lock.
    if (Severity(type) > s.filter.load()) return;

    std::lock_guard<std::recursive_mutex> delivery(s.deliveryLock);
    if (s.echo.load()) {
        std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), message.c_str());
        if (!stackTrace.empty()) std::fprintf(stderr, "%s\n", stackTrace.c_str());
    }
    std::vector<std::shared_ptr<HookEntry>> snapshot;
    {
        std::lock_guard<std::mutex> lock(s.listLock);
        // Calling hooks with listLock held would deadlock as soon as one called AddLogHook or
        // RemoveLogHook. Because of the copy, a hook added during delivery first sees a later
        // message, and one removed may still get this one.
        snapshot = s.hooks;
    }
    for (auto& entry : snapshot) {
        // Only the thread holding deliveryLock gets here, so a set flag means this hook is further
        // up the same call stack. Other hooks do receive the nested message: if the first hook
        // logs, the second sees that message before the outer one.
        if (entry->running) continue;
        entry->running = true;
        try {
            entry->hook(message, stackTrace, type);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "log hook threw: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "log hook threw an unknown exception\n");
        }
        // Both catch blocks fall through to this reset; a flag left set would silence the hook for
        // good.
        entry->running = false;
    }
}

void Debug::Log(const std::string& m) { LogMessage(LogType::Log, m); }
void Debug::LogWarning(const std::string& m) { LogMessage(LogType::Warning, m); }
void Debug::LogError(const std::string& m) { LogMessage(LogType::Error, m); }
void Debug::LogAssertion(const std::string& m) { LogMessage(LogType::Assert, m); }
namespace {
std::string TypeName(const std::exception& e) {
    int status = 0;
    char* readable = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string type = status == 0 && readable ? readable : typeid(e).name();
    // The demangled name is allocated with malloc, so it is freed here after being copied into the
    // string; free accepts null when demangling failed.
    std::free(readable);
    return type;
}
}  // namespace

std::string Debug::ExceptionText(const std::exception& e) { return TypeName(e) + ": " + e.what(); }

void Debug::LogException(const std::exception& e) {
    // C++ exceptions carry no stack; the stack-trace field names the exception's type.
    LogMessage(LogType::Exception, e.what(), "exception of type " + TypeName(e));
}
void Debug::LogException(const std::string& message, const std::string& stackTrace) {
    LogMessage(LogType::Exception, message, stackTrace);
}

void Debug::SetLogEnabled(bool enabled) { State().enabled = enabled; }
bool Debug::IsLogEnabled() { return State().enabled; }
// Stores the rank, so setting Exception reads back as Error.
void Debug::SetFilterLogType(LogType type) { State().filter = Severity(type); }
LogType Debug::GetFilterLogType() { return static_cast<LogType>(State().filter.load()); }
void Debug::SetConsoleEcho(bool echo) { State().echo = echo; }

int64_t Debug::AddLogHook(Hook hook) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.listLock);
    auto entry = std::make_shared<HookEntry>();
    // Tokens start at 1 and are not reused, even after RemoveAllLogHooks, so a stale token cannot
    // remove a newer hook.
    entry->token = s.nextToken++;
    entry->hook = std::move(hook);
    s.hooks.push_back(entry);
    return entry->token;
}

void Debug::RemoveLogHook(int64_t token) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.listLock);
    s.hooks.erase(std::remove_if(s.hooks.begin(), s.hooks.end(), [&](auto& e) { return e->token == token; }),
                  s.hooks.end());
}

void Debug::RemoveAllLogHooks() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.listLock);
    s.hooks.clear();
}

}  // namespace engine
