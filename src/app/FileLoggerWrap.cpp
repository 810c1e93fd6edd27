/*
 * Exposes FileLogger to scripts: Log and New each take two forms, s_instance can be read and
 * replaced, and Instance is registered without a setter.
 */
#include "app/FileLogger.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

namespace {
// FileLogger::Log is overloaded, so these two functions give each form its own name to pass as a
// template argument.
void LogMessage(FileLogger& f, const std::string& msg) { f.Log(msg); }
void LogEntry(FileLogger& f, const std::string& condition, const std::string& stackTrace, engine::LogType type) {
    f.Log(condition, stackTrace, type);
}
}  // namespace

void FileLoggerWrap::Register(lua::Registrar& r) {
    r.BeginClass<FileLogger>("FileLogger");
    r.RegFunction("Clear", lua::Method<&FileLogger::Clear>);
    r.RegFunction("Log", lua::ExtensionOverloads<&LogMessage, &LogEntry>);
    r.RegFunction("New", lua::New<lua::Ctor<FileLogger>, lua::Ctor<FileLogger, bool>>);
    r.RegVar("s_instance", lua::Getter<&FileLogger::s_instance>, lua::Setter<&FileLogger::s_instance>);
    r.RegVar("Instance", lua::Getter<&FileLogger::Instance>, nullptr);
    r.EndClass();
}
