#include "app/FileLogger.h"
#include "app/LogSys.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

namespace {
void InitOpen(bool isOpen) { LogSys::Init(isOpen); }
void InitWith(std::shared_ptr<FileLogger> logger, bool isOpen) { LogSys::Init(std::move(logger), isOpen); }
bool IsOpen() { return LogSys().IsOpen(); }
// Scripts see the logger as the file logger it is (the only logger kind they can make).
std::shared_ptr<FileLogger> Logger() { return std::dynamic_pointer_cast<FileLogger>(LogSys::Logger()); }
}  // namespace

void LogSysWrap::Register(lua::Registrar& r) {
    r.BeginClass<LogSys>("LogSys");
    r.RegFunction("Init", lua::Overloads<&InitOpen, &InitWith>);
    r.RegFunction("Filter", lua::Function<&LogSys::Filter>);
    r.RegFunction("Enable", lua::Function<&LogSys::Enable>);
    r.RegFunction("Disable", lua::Function<&LogSys::Disable>);
    r.RegVar("Logger", lua::Getter<&Logger>, nullptr);
    r.RegVar("IsOpen", lua::Getter<&IsOpen>, nullptr);
    r.EndClass();
}
