#pragma once
// Voice chat rooms, recorded messages and speech to text.
#include <cstdint>
#include <optional>
#include <string>

namespace Orv {

class GameVoice {
public:
    // A result of events 30 to 38 on the main thread.
    static void Operate(int32_t eventType, int32_t completeCode, std::optional<std::string> roomName, int32_t memberId,
                        std::optional<std::string> filePath, std::optional<std::string> fileID, int32_t erroCode,
                        std::optional<std::string> result) {}
};

}  // namespace Orv
