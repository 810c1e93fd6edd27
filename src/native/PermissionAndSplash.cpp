/*
 * Sends permission and splash requests to static platform methods and turns the platform's later
 * answers into one-shot script callbacks. The requests return without waiting for an answer; the
 * On methods run when it arrives. Errors from callbacks are held back until the remaining steps
 * are done and are then raised again.
 */
#include <exception>

#include "engine/Debug.h"
#include "native/HostActivity.h"
#include "native/NativeBridge.h"
#include "native/PermissionManager.h"
#include "native/SlashManager.h"

namespace Orv {

namespace {
// Runs one step of a sequence that must go on; keeps the first failure for later.
template <class F>
void Step(std::exception_ptr& first, F&& f) {
    try {
        f();
    } catch (...) {
        if (!first) first = std::current_exception();
    }
}

// Fires the callback if there is one, then empties the slot and writes the log line even when the
// callback threw.
template <class D>
void AnswerOnce(std::shared_ptr<D>& callback, const char* line) {
    std::exception_ptr error;
    // The local copy keeps the delegate alive during the call, even if the callback replaces the
    // slot.
    if (auto cb = callback) Step(error, [&] { cb->Invoke(); });
    callback.reset();
    engine::Debug::Log(line);
    if (error) std::rethrow_exception(error);
}
}  // namespace

void PermissionManager::RequestPermission() {
    NativeBridge::CallStaticVoidMethod("com/velmo/kel/PermissionManager", "RequestPermission", nullptr);
}

void PermissionManager::OnPermissionGranted(StringDictionary&) { AnswerOnce(DidPermissionGranted, "OnPermissionGranted"); }

void PermissionManager::OnPermissionDenied(StringDictionary&) { AnswerOnce(DidPermissionDenied, "OnPermissionDenied"); }

void SlashManager::NotifyFirstFrameFinish() {
    if (IsNotified) return;
    NativeBridge::CallStaticVoidMethod("com/orv/lib/SplashManager", "onFirstFrameFinish", nullptr);
    // Set only after the call returns: if it throws, the flag stays false and a later call tries
    // again.
    IsNotified = true;
}

bool SlashManager::HasSplash() {
    return NativeBridge::CallStaticBoolMethod("com/orv/lib/SplashManager", "hasSplash", nullptr);
}

void SlashManager::OnAllSplashFinish(StringDictionary&) {
    std::exception_ptr error;
    // The error is caught here so that a failing script callback cannot stop the host call below.
    // If both fail, the callback's error is the one raised.
    Step(error, [] { AnswerOnce(DidAllSplashFinished, "OnAllSplashFinish"); });
    Step(error, [] { HostActivityCall::Call("InitalizeSdkInGameApp"); });
    if (error) std::rethrow_exception(error);
}

}  // namespace Orv
