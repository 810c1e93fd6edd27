#include "ContentKey.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace Orv {

namespace {

// Decoders run on any thread, so the setting sits under a lock.
std::mutex g_lock;
std::optional<std::string> g_key;

std::string FromEnvironment() {
    const char* v = std::getenv(ContentKey::kEnvironmentVariable);
    return v ? std::string(v) : std::string();
}

}  // namespace

std::string ContentKey::Get() {
    std::lock_guard<std::mutex> l(g_lock);
    if (!g_key) g_key = FromEnvironment();
    return *g_key;
}

void ContentKey::Set(const std::string& key) {
    std::lock_guard<std::mutex> l(g_lock);
    g_key = key;
}

void ContentKey::Reset() {
    std::lock_guard<std::mutex> l(g_lock);
    g_key.reset();
}

}  // namespace Orv
