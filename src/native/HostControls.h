#pragma once
// Actions of the host activity: store comment pages, sharing, user centre, menu items, in-game
// services, chat, the user survey, and the host language. Each action is one host-activity call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Orv {

class HelperControl {
public:
    static std::shared_ptr<HelperControl> Instance();
    void GoComment();
    bool IsShouldShare();
    bool IsShouldUserCenter();
    void OpenFBShare();
    void OpenMeMenuItem(int32_t itemTye);
    void OpenNaverComment();
    void InitalizeSdkInGameApp();
};

class QuickControl {
public:
    static std::shared_ptr<QuickControl> Instance();
    void Open();
};

class SurverControl {
public:
    static std::shared_ptr<SurverControl> Instance();
    void Init(const std::optional<std::string>& roleID, const std::optional<std::string>& serverID);
    void Open();
};

class LocalControl {
public:
    static std::shared_ptr<LocalControl> Instance();
    // The host language, asked of the host activity ("getLang") on the first read that finds
    // one; the empty text while there is no host activity.
    std::string Lang();

private:
    std::optional<std::string> lang;
};

}  // namespace Orv
