/*
 * Turns calls on a few shared control objects into host activity calls by Java method name.
 * Without an activity the actions throw, whereas LocalControl::Lang returns an empty text and
 * otherwise remembers the answer.
 */
#include "HostControls.h"

#include "java/JavaHost.h"
#include "native/HostActivity.h"

namespace Orv {

namespace {
// Each type T gets its own static, built once on the first call even if threads race for it. T
// needs a public default constructor for make_shared.
template <class T>
std::shared_ptr<T> Single() {
    static const std::shared_ptr<T> instance = std::make_shared<T>();
    return instance;
}
}  // namespace

std::shared_ptr<HelperControl> HelperControl::Instance() { return Single<HelperControl>(); }
void HelperControl::GoComment() { HostActivityCall::Call("openGoogleComment", {java::Value::String("")}); }
bool HelperControl::IsShouldShare() { return HostActivityCall::CallBool("isShouldShare"); }
bool HelperControl::IsShouldUserCenter() { return HostActivityCall::CallBool("isShouldUserCenter"); }
void HelperControl::OpenFBShare() { HostActivityCall::Call("openShare"); }
void HelperControl::OpenMeMenuItem(int32_t itemTye) { HostActivityCall::Call("openMeMenuItem", {java::Value::Int(itemTye)}); }
void HelperControl::OpenNaverComment() { HostActivityCall::Call("openNaverComment"); }
void HelperControl::InitalizeSdkInGameApp() { HostActivityCall::Call("InitalizeSdkInGameApp"); }

std::shared_ptr<QuickControl> QuickControl::Instance() { return Single<QuickControl>(); }
void QuickControl::Open() { HostActivityCall::Call("GoChatActivity"); }

std::shared_ptr<SurverControl> SurverControl::Instance() { return Single<SurverControl>(); }
void SurverControl::Init(const std::optional<std::string>& roleID, const std::optional<std::string>& serverID) {
    HostActivityCall::Call("initUserSurver", {java::Value::String(roleID), java::Value::String(serverID)});
}
void SurverControl::Open() { HostActivityCall::Call("openUserSurver"); }

std::shared_ptr<LocalControl> LocalControl::Instance() { return Single<LocalControl>(); }
std::string LocalControl::Lang() {
    // Unset and empty differ: a missing activity leaves lang unset, so the next read asks again,
    // while an answer without text is stored as "" and not asked for again.
    if (!lang) {
        if (!java::HostActivity::Current()) return std::string();
        lang = HostActivityCall::Call("getLang").text.value_or("");
    }
    return *lang;
}

}  // namespace Orv
