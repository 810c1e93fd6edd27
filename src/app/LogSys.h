#pragma once
// Script control of the engine log: the switch, the filter level, and the connection of a
// logger object to the engine's log-message notice. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "app/ILogger.h"

class LogSys {
public:
    // Turns the engine's default logger on or off; messages logged while it is off reach no
    // one, connected loggers included.
    static void Init(bool isOpen);
    // Init(isOpen), stores the logger, then Enable().
    static void Init(std::shared_ptr<ILogger> logger, bool isOpen);
    // Subscribes the stored logger once more to the engine's log notice (each call adds one).
    static void Enable();
    // Removes one subscription of the stored logger.
    static void Disable();
    // The engine drops the messages less severe than `type`.
    static void Filter(engine::LogType type);
    static std::shared_ptr<ILogger> Logger() { return logger; }

    // Whether the engine's default logger is on.
    bool IsOpen() const;

    std::string ToString() const { return "LogSys"; }

private:
    static std::shared_ptr<ILogger> logger;
};
