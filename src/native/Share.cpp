/*
 * Connects the native share library to script callbacks. The constructor registers three static
 * reports with the library; each turns its code and text into an error pointer and queues an event
 * rather than calling scripts itself. The run loop later brings the event to Operate, which finds
 * the Share object through SDKCenter and invokes the callback that matches the event number. The
 * remaining methods convert their arguments and pass them straight to the library.
 */
#include "Share.h"

#include "engine/Debug.h"
#include "native/NativeHelper.h"
#include "native/NativeLibrary.h"
#include "native/NativeReports.h"
#include "native/SDKCenter.h"
#include "native/SDKSyncEvent.h"

namespace Orv {

using native::C;
using native::Deliver;

namespace {
// A named array, not a literal at the point of use, because a string literal cannot be a template
// argument.
constexpr char kService[] = "Share";
// Yields a separate function address for each report, all with the same signature, so the library
// can be given one pointer per kind of result.
template <auto Report>
constexpr auto Guarded = &native::Guarded<kService, Report, const char*, int32_t>;
}  // namespace

Share::Share() {
    engine::Debug::Log("Share init");
    zaruzer::CShareInit();
    // The three pointers are told apart by position only. They share one signature, so swapping
    // two would still compile and would announce a like as a finished share.
    zaruzer::CShareSetCallback(Guarded<&CShareDidShareFinish>, Guarded<&CShareDidLikeFinish>,
                               Guarded<&CShareDidInviteFinish>);
}

// Reports: the text decides, a code without a text is a success.

void Share::CShareDidShareFinish(const char* error, int32_t code) {
    SDKSyncEvent::PostShare(native::ErrorIfText(code, error), SDKSyncEvent::DidShareFinish);
}
void Share::CShareDidLikeFinish(const char* error, int32_t code) {
    SDKSyncEvent::PostShare(native::ErrorIfText(code, error), SDKSyncEvent::DidLikeFinish);
}
void Share::CShareDidInviteFinish(const char* error, int32_t code) {
    SDKSyncEvent::PostShare(native::ErrorIfText(code, error), SDKSyncEvent::DidInviteFinish);
}

// Main thread ---------------------------------------------------------------------------------

void Share::Operate(ErrorPtr error, int32_t eventType) {
    // Operate is static and the event carries no object, so the target is looked up when the event
    // is handled, not when it was posted.
    auto share = SDKCenter::GetShare();
    switch (eventType) {
    case SDKSyncEvent::DidShareFinish:
        // The callback pointer is copied first, so a script that replaces the field while it runs
        // does not change the pointer being invoked. With no callback set the result is dropped,
        // not kept for a later one.
        if (auto cb = share->m_didShareFinish) Deliver("CShareDidShareFinishError: ", [&] { cb->Invoke(error); });
        break;
    case SDKSyncEvent::DidLikeFinish:
        if (auto cb = share->m_didLikeFinish) Deliver("CShareDidLikeFinishError: ", [&] { cb->Invoke(error); });
        break;
    case SDKSyncEvent::DidInviteFinish:
        if (auto cb = share->m_didInviteFinish) Deliver("CShareDidInviteFinishError: ", [&] { cb->Invoke(error); });
        break;
    default:
        break;
    }
}

// Forwarders ----------------------------------------------------------------------------------

void Share::Prepare() { zaruzer::CSharePrepare(); }
// Only exactly 1 counts as true; any other number, 2 or -1 included, gives false.
bool Share::IsDefault() { return zaruzer::CShareIsDefault() == 1; }
void Share::ShareText(const Text& text, int32_t scene) { zaruzer::CShareShareText(C(text), scene); }
void Share::ShareImage(const Text& shareImage, const Text& thumbImage, const Text& tagName, const Text& description,
                       const Text& title, const Text& messageExt, const Text& action, int32_t scene, int32_t shareType) {
    // Seven texts of one type go through in the native order, so the compiler cannot catch two
    // that are swapped.
    zaruzer::CShareShareImage(C(shareImage), C(thumbImage), C(tagName), C(description), C(title), C(messageExt), C(action),
                              scene, shareType);
}
void Share::ShareMusic(const Text& musicURL, const Text& dataURL, const Text& description, const Text& title,
                       const Text& thumbImage, int32_t scene) {
    zaruzer::CShareShareMusicURL(C(musicURL), C(dataURL), C(description), C(title), C(thumbImage), scene);
}
void Share::ShareVideo(const Text& videoURL, const Text& description, const Text& title, const Text& thumbImage,
                       int32_t scene) {
    zaruzer::CShareShareVideoURL(C(videoURL), C(description), C(title), C(thumbImage), scene);
}
void Share::ShareLink(const Text& urlstring, const Text& tagName, const Text& description, const Text& title,
                      const Text& thumbImage, int32_t scene) {
    zaruzer::CShareShareLinkURL(C(urlstring), C(tagName), C(description), C(title), C(thumbImage), scene);
}
// The pairs are converted by NativeHelper first, as the library takes its own dictionary form.
void Share::ShareLike(const Dictionary& paras) { zaruzer::CShareLike(NativeHelper::ToDictionary(paras)); }
void Share::ShareInvite(const Text& appLinkURL, const Text& descp, const Text& imgUrlOrPath, const Dictionary& paras) {
    zaruzer::CShareInvite(C(appLinkURL), C(descp), C(imgUrlOrPath), NativeHelper::ToDictionary(paras));
}

}  // namespace Orv
