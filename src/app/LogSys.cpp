#include "LogSys.h"

#include <utility>
#include <vector>

namespace {

struct Subscription {
    std::shared_ptr<ILogger> logger;
    int64_t token;
};

// Every subscription made by Enable, oldest first. A logger replaced by a later Init keeps its
// subscriptions, as the engine notice still holds them; Disable only touches the stored one's.
std::vector<Subscription> g_subscriptions;

}  // namespace

std::shared_ptr<ILogger> LogSys::logger;

void LogSys::Init(bool isOpen) { engine::Debug::SetLogEnabled(isOpen); }

void LogSys::Init(std::shared_ptr<ILogger> newLogger, bool isOpen) {
    Init(isOpen);
    logger = std::move(newLogger);
    Enable();
}

void LogSys::Enable() {
    if (!logger) return;
    // The subscription shares the logger, so it lives as long as it is subscribed.
    std::shared_ptr<ILogger> target = logger;
    const int64_t token = engine::Debug::AddLogHook(
        [target](const std::string& message, const std::string& stackTrace, engine::LogType type) {
            target->Log(message, stackTrace, type);
        });
    g_subscriptions.push_back({std::move(target), token});
}

void LogSys::Disable() {
    if (!logger) return;
    // The latest subscription of the stored logger goes first.
    for (auto it = g_subscriptions.rbegin(); it != g_subscriptions.rend(); ++it) {
        if (it->logger != logger) continue;
        engine::Debug::RemoveLogHook(it->token);
        g_subscriptions.erase(std::next(it).base());
        return;
    }
}

void LogSys::Filter(engine::LogType type) { engine::Debug::SetFilterLogType(type); }

bool LogSys::IsOpen() const { return engine::Debug::IsLogEnabled(); }
