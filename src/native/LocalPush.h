#pragma once
// Local notifications scheduled on the device, addressed by key; no reports.
#include <cstdint>
#include <optional>
#include <string>

namespace Orv {

class LocalPush {
public:
    static constexpr const char* ZARUzerDLL = "zaruzer";
    using Text = std::optional<std::string>;

    // No native set-up: the library needs none for local notifications.
    LocalPush() = default;

    void Prepare();
    void SetOtherInfo(const Text& key, const Text& value);
    // The library's four-step generic call, forwarded step by step.
    void CallFuntionBegin();
    void AddFunctionParam(const Text& key, const Text& value);
    void CallFunction(const Text& name);
    void CallFunctionEnd();
    void CancelPush(const Text& key);
    // `time` goes as the text it is; the library parses it.
    void SetPush(const Text& key, const Text& title, const Text& content, const Text& time, int32_t repeatUnit);
};

}  // namespace Orv
