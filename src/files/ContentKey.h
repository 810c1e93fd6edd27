#pragma once
// The content key: the DES key that packaged content was built with. It is configuration,
// never part of the code: the environment variable ORV_CONTENT_KEY supplies it when the
// process starts, and the host (the player, a product's settings, a test) may set it before
// content is read. It is never logged.
#include <string>

namespace Orv {

class ContentKey {
public:
    static constexpr const char* kEnvironmentVariable = "ORV_CONTENT_KEY";

    // The key in force: the last value set, else the environment variable, else "".
    static std::string Get();
    static void Set(const std::string& key);
    // Forgets a value set, so the environment variable is read again.
    static void Reset();
};

}  // namespace Orv
