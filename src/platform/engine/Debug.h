#pragma once
// The engine log: kinds, an enabled flag, a kind filter and a multicast hook that reports
// every message (text, stack trace, kind). Safe to call from any thread.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

class Debug {
public:
    using Hook = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    static void LogAssertion(const std::string& message);
    static void LogException(const std::exception& e);
    // "<type>: <message>" of an exception.
    static std::string ExceptionText(const std::exception& e);
    static void LogException(const std::string& message, const std::string& stackTrace);
    static void LogMessage(LogType type, const std::string& message, const std::string& stackTrace = {});

    // When false nothing is reported.
    static void SetLogEnabled(bool enabled);
    static bool IsLogEnabled();
    // Messages pass when their kind is at least as severe as the filter (Exception counts as Error).
    static void SetFilterLogType(LogType type);
    static LogType GetFilterLogType();
    // Console echo of every message on standard error (on by default).
    static void SetConsoleEcho(bool echo);

    // The multicast hook. One subscriber may be added more than once; each token is one entry.
    // A subscriber that is already running on this thread is not re-entered by a message it logs;
    // a subscriber that throws is reported on standard error and the exception goes no further.
    static int64_t AddLogHook(Hook hook);
    static void RemoveLogHook(int64_t token);
    static void RemoveAllLogHooks();
};

}  // namespace engine
