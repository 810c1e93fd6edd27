#include "JavaHost.h"

namespace java {

namespace {
struct HostState {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, JavaHost::Handler> handlers;
    std::vector<Call> calls;
};
HostState& S() {
    static HostState s;
    return s;
}
}  // namespace

void JavaHost::RegisterStatic(const std::string& c, const std::string& m, Handler h) {
    std::lock_guard<std::mutex> l(S().lock);
    S().handlers[{c, m}] = std::move(h);
}

void JavaHost::RegisterAnswer(const std::string& c, const std::string& m, const std::string& answer) {
    RegisterStatic(c, m, [answer](const StringMap&) { return std::optional<std::string>(answer); });
}

void JavaHost::Unregister(const std::string& c, const std::string& m) {
    std::lock_guard<std::mutex> l(S().lock);
    S().handlers.erase({c, m});
}

std::optional<std::string> JavaHost::CallStatic(const std::string& c, const std::string& m, const StringMap& args) {
    Handler h;
    {
        std::lock_guard<std::mutex> l(S().lock);
        S().calls.push_back({c, m, args});
        auto it = S().handlers.find({c, m});
        if (it == S().handlers.end()) return std::nullopt;
        h = it->second;
    }
    return h(args);  // outside the lock: a handler may call back
}

std::vector<Call> JavaHost::Calls() {
    std::lock_guard<std::mutex> l(S().lock);
    return S().calls;
}

std::vector<Call> JavaHost::CallsTo(const std::string& c, const std::string& m) {
    std::lock_guard<std::mutex> l(S().lock);
    std::vector<Call> out;
    for (auto& call : S().calls)
        if (call.className == c && call.method == m) out.push_back(call);
    return out;
}

void JavaHost::ClearCalls() {
    std::lock_guard<std::mutex> l(S().lock);
    S().calls.clear();
}

}  // namespace java
