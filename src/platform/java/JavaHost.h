#pragma once
// The host's Java side, as the framework reaches it: static methods of named classes that take
// a string dictionary and may answer with a text. The player and the tests register what a
// method answers and read what was sent.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace java {

using StringMap = std::map<std::string, std::string>;

struct Call {
    std::string className;
    std::string method;
    StringMap args;
};

class JavaHost {
public:
    using Handler = std::function<std::optional<std::string>(const StringMap& args)>;

    // What `className.method` answers; without a handler a call answers nothing.
    static void RegisterStatic(const std::string& className, const std::string& method, Handler handler);
    static void RegisterAnswer(const std::string& className, const std::string& method, const std::string& answer);
    static void Unregister(const std::string& className, const std::string& method);

    // Calls a static method; every call is recorded.
    static std::optional<std::string> CallStatic(const std::string& className, const std::string& method,
                                                 const StringMap& args = {});

    static std::vector<Call> Calls();
    static std::vector<Call> CallsTo(const std::string& className, const std::string& method);
    static void ClearCalls();
};

}  // namespace java
