/*
 * Forwards local notification calls to the matching entries of the native library and keeps no
 * state here. Texts cross through C(), which turns a null text into a null pointer. Those pointers
 * borrow the strings' storage and hold only until the call returns. A library or entry that cannot
 * be found surfaces as std::runtime_error.
 */
#include "LocalPush.h"

#include "native/NativeLibrary.h"
#include "native/NativeReports.h"

namespace Orv {

using native::C;

void LocalPush::Prepare() { zaruzer::CLocalPushPrepare(); }
void LocalPush::SetOtherInfo(const Text& key, const Text& value) { zaruzer::CLocalPushSetOtherInfo(C(key), C(value)); }
void LocalPush::CallFuntionBegin() { zaruzer::CLocalPushCallFuntionBegin(); }
void LocalPush::AddFunctionParam(const Text& key, const Text& value) { zaruzer::CLocalPushAddFunctionParam(C(key), C(value)); }
void LocalPush::CallFunction(const Text& name) { zaruzer::CLocalPushCallFunction(C(name)); }
void LocalPush::CallFunctionEnd() { zaruzer::CLocalPushCallFunctionEnd(); }
void LocalPush::CancelPush(const Text& key) { zaruzer::CLocalPushCancelPush(C(key)); }
void LocalPush::SetPush(const Text& key, const Text& title, const Text& content, const Text& time, int32_t repeatUnit) {
    zaruzer::CLocalPushSetPush(C(key), C(title), C(content), C(time), repeatUnit);
}

}  // namespace Orv
