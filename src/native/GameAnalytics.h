/*
 * Lets game code report role, currency, item, mission and custom events, and read or write keyed
 * extra info. The commit methods return no status, so a caller cannot learn from them whether an
 * event was accepted. The constants below give callers fixed spellings for info keys and login
 * types.
 */
#pragma once
// Game analytics events and the per-key other info, forwarded to the native library's
// analytics service. The object holds no state.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "native/NativeHelper.h"

namespace Orv {

class GameAnalytics {
public:
    static constexpr const char* ZARUzerDLL = "zaruzer";

    // Has no effect; the other methods do not depend on it having been called.
    void Prepare() {}
    std::optional<std::string> GetOtherInfo(const std::optional<std::string>& key);
    void SetOtherInfo(const std::optional<std::string>& key, const std::optional<std::string>& value);
    void CommitRoleRegister(const std::optional<std::string>& accountId);
    void CommitRoleInfo();
    // Number and price cross separately and no total is computed: 3 items at 2.5 are passed as 3
    // and 2.5, not as 7.5.
    void CommitCoinUse(const std::optional<std::string>& item, int32_t itemNumber, double priceInVirtualCurrency);
    void CommitItemUse(const std::optional<std::string>& item, int32_t itemNumber);
    void RoleLevelUpgrade(int32_t level);
    void RoleNameUpdate(const std::optional<std::string>& name);
    // A null dictionary passes the handle 0.
    void CommitCustomEvent(const std::optional<std::string>& eventId, const std::shared_ptr<StringDictionary>& eventData);
    void CommitMissionBegin(const std::optional<std::string>& missionId);
    void CommitMissionEnd(const std::optional<std::string>& missionId);
    void CommitMissionFailed(const std::optional<std::string>& missionId, const std::optional<std::string>& failedCause);
    void CommitReward(double virtualCurrencyAmount, const std::optional<std::string>& reason);
};

// The analytics other-info keys, each its own name.
struct GAOtherInfo {
    // These are std::string objects, so they can be passed straight to the optional text
    // parameters. Static initialisers in other units should not count on them being constructed
    // yet.
    static inline const std::string RoleId = "RoleId";
    static inline const std::string RoleName = "RoleName";
    static inline const std::string ZoneId = "ZoneId";
    static inline const std::string ZoneName = "ZoneName";
    static inline const std::string PartyName = "PartyName";
    static inline const std::string RoleLevel = "RoleLevel";
    static inline const std::string RoleVipLevel = "RoleVipLevel";
    static inline const std::string Balance = "Balance";
    static inline const std::string IsNewRole = "IsNewRole";
    static inline const std::string ChannelId = "ChannelId";
    static inline const std::string ChannelName = "ChannelName";
};

// These are plain C strings: compare them by content, since == on two pointers compares addresses.
struct GALoginType {
    static constexpr const char* Login = "login";
    static constexpr const char* Logout = "logout";
    static constexpr const char* Register = "register";
};

}  // namespace Orv
