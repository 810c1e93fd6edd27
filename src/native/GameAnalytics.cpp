/*
 * Forwards each analytics call to one C function of the native library, turning nullable texts
 * into C strings on the way. The helper C lends the argument's own buffer, so a pointer lasts only
 * as long as that argument, which covers the call it is passed to. Only GetOtherInfo brings
 * anything back.
 */
#include "GameAnalytics.h"

#include "native/NativeLibrary.h"

namespace Orv {

namespace {
// A null text crosses as a null pointer.
const char* C(const std::optional<std::string>& t) { return t ? t->c_str() : nullptr; }
}  // namespace

std::optional<std::string> GameAnalytics::GetOtherInfo(const std::optional<std::string>& key) {
    return zaruzer::TakeText(zaruzer::CGameAnalyticsGetOtherInfo(C(key)));
}
// Key and value are converted independently, so a null value still reaches the library beside a
// valid key. An empty text crosses as a pointer to a lone terminator and so stays distinct from
// null.
void GameAnalytics::SetOtherInfo(const std::optional<std::string>& key, const std::optional<std::string>& value) {
    zaruzer::CGameAnalyticsSetOtherInfo(C(key), C(value));
}
void GameAnalytics::CommitRoleRegister(const std::optional<std::string>& accountId) {
    zaruzer::CGameAnalyticsCommitRoleRegister(C(accountId));
}
void GameAnalytics::CommitRoleInfo() { zaruzer::CGameAnalyticsCommitRoleInfo(); }
void GameAnalytics::CommitCoinUse(const std::optional<std::string>& item, int32_t itemNumber, double price) {
    zaruzer::CGameAnalyticsCommitCoinUse(C(item), itemNumber, price);
}
void GameAnalytics::CommitItemUse(const std::optional<std::string>& item, int32_t itemNumber) {
    zaruzer::CGameAnalyticsCommitItemUse(C(item), itemNumber);
}
void GameAnalytics::RoleLevelUpgrade(int32_t level) { zaruzer::CGameAnalyticsRoleLevelUpgrade(level); }
void GameAnalytics::RoleNameUpdate(const std::optional<std::string>& name) { zaruzer::CGameAnalyticsRoleNameUpdate(C(name)); }
void GameAnalytics::CommitCustomEvent(const std::optional<std::string>& eventId,
                                      const std::shared_ptr<StringDictionary>& eventData) {
    // The C function takes a handle rather than a C++ dictionary, so the pairs are converted
    // before the call.
    ZDict handle = NativeHelper::ToDictionary(eventData);
    zaruzer::CGameAnalyticsCommitCustomEvent(C(eventId), handle);
}
void GameAnalytics::CommitMissionBegin(const std::optional<std::string>& missionId) {
    zaruzer::CGameAnalyticsCommitMissionBegin(C(missionId));
}
void GameAnalytics::CommitMissionEnd(const std::optional<std::string>& missionId) {
    zaruzer::CGameAnalyticsCommitMissionEnd(C(missionId));
}
void GameAnalytics::CommitMissionFailed(const std::optional<std::string>& missionId,
                                        const std::optional<std::string>& failedCause) {
    zaruzer::CGameAnalyticsCommitMissionFailed(C(missionId), C(failedCause));
}
void GameAnalytics::CommitReward(double amount, const std::optional<std::string>& reason) {
    zaruzer::CGameAnalyticsCommitReward(amount, C(reason));
}

}  // namespace Orv
