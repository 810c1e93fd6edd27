#pragma once
// Something that receives every message of the engine log once LogSys connects it.
#include <string>

#include "engine/Debug.h"

class ILogger {
public:
    virtual ~ILogger() = default;
    virtual void Log(const std::string& condition, const std::string& stackTrace, engine::LogType type) = 0;
};
