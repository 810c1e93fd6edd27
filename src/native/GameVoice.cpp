/*
 * Connects the native voice library to the game's callbacks. The constructor registers static
 * report functions; when the library calls one, it copies the texts and posts a record through
 * SDKSyncEvent. Operate handles such a record on the main thread, picks the callback field by
 * event type and invokes it with the fields that event uses. One record layout serves all the
 * events, with unused texts left empty and unused numbers 0. The forwarders at the end go the
 * other way, straight into the library and without posting anything.
 */
#include "GameVoice.h"

#include "native/NativeLibrary.h"
#include "native/NativeReports.h"
#include "native/SDKCenter.h"
#include "native/SDKSyncEvent.h"

namespace Orv {

using native::C;
using native::Copy;
using native::Deliver;

namespace {
// A named array with static storage is needed because a string literal cannot be a template
// argument.
constexpr char kService[] = "GameVoice";
// Fixes the service name and the report function at compile time. The result is a plain function
// pointer, which cannot carry captured state, yet each instance still knows which report to run. A
// must spell out the report's parameter types in order.
template <auto Report, class... A>
constexpr auto Guarded = &native::Guarded<kService, Report, A...>;
}  // namespace

GameVoice::GameVoice() {
    zaruzer::CGameVoiceInit();
    // The library tells the callbacks apart by position alone. Several share a signature, such as
    // join and status update, or upload, download and speech to text, so swapping two of those
    // would compile and deliver the wrong event. The reports are static, so no pointer to this
    // object is registered.
    zaruzer::CGameVoiceSetCallback(Guarded<&CGameVoiceDidJoinRoom, int32_t, const char*, int32_t>,
                                   Guarded<&CGameVoiceDidStatusUpdate, int32_t, const char*, int32_t>,
                                   Guarded<&CGameVoiceDidQuitRoom, int32_t, const char*>,
                                   Guarded<&CGameVoiceDidUpdloadFile, int32_t, const char*, const char*>,
                                   Guarded<&CGameVoiceDidDownloadFile, int32_t, const char*, const char*>,
                                   Guarded<&CGameVoiceDidPlayRecordedFile, int32_t, const char*>,
                                   Guarded<&CGameVoiceDidApplyMessageKey, int32_t>,
                                   Guarded<&CGameVoiceDidSpeechToText, int32_t, const char*, const char*>,
                                   Guarded<&CGameVoiceDidStreamSpeechToText, int32_t, int32_t, const char*>);
}

// Reports: each fills only its own fields of the record.

void GameVoice::CGameVoiceDidJoinRoom(int32_t compleCode, const char* roomName, int32_t memberID) {
    // After the event type the slots are code, room name, member, file path, file ID, error code
    // and result, the same order as Operate's parameters. Copy is applied first so that the record
    // does not depend on how long the library keeps its buffer.
    SDKSyncEvent::PostGameVoice(SDKSyncEvent::DidJoinRoom, compleCode, Copy(roomName), memberID, {}, {}, 0, {});
}
// The status travels in the code slot, so for this event Operate's completeCode is a status and
// not the outcome of a request.
void GameVoice::CGameVoiceDidStatusUpdate(int32_t status, const char* rootName, int32_t memberID) {
    SDKSyncEvent::PostGameVoice(SDKSyncEvent::DidStatusUpdate, status, Copy(rootName), memberID, {}, {}, 0, {});
}
// The 0 in the member slot is only filler; Operate does not pass it to the quit callback.
void GameVoice::CGameVoiceDidQuitRoom(int32_t compleCode, const char* rootName) {
    SDKSyncEvent::PostGameVoice(SDKSyncEvent::DidQuitRoom, compleCode, Copy(rootName), 0, {}, {}, 0, {});
}
void GameVoice::CGameVoiceDidUpdloadFile(int32_t compleCode, const char* filePath, const char* fileID) {
    SDKSyncEvent::PostGameVoice(SDKSyncEvent::DidUpdloadFile, compleCode, {}, 0, Copy(filePath), Copy(fileID), 0, {});
}
void GameVoice::CGameVoiceDidDownloadFile(int32_t compleCode, const char* filePath, const char* fileID) {
    SDKSyncEvent::PostGameVoice(SDKSyncEvent::DidDownloadFile, compleCode, {}, 0, Copy(filePath), Copy(fileID), 0, {});
}
void GameVoice::CGameVoiceDidPlayRecordedFile(int32_t compleCode, const char* filePath) {
    SDKSyncEvent::PostGameVoice(SDKSyncEvent::DidPlayRecordedFile, compleCode, {}, 0, Copy(filePath), {}, 0, {});
}
void GameVoice::CGameVoiceDidApplyMessageKey(int32_t compleCode) {
    SDKSyncEvent::PostGameVoice(SDKSyncEvent::DidApplyMessageKey, compleCode, {}, 0, {}, {}, 0, {});
}
// The file ID belongs in the slot after the file path, which stays empty here. Both slots are
// texts, so putting it one place earlier would compile and leave the callback without an ID.
void GameVoice::CGameVoiceDidSpeechToText(int32_t compleCode, const char* fileID, const char* result) {
    SDKSyncEvent::PostGameVoice(SDKSyncEvent::DidSpeechToText, compleCode, {}, 0, {}, Copy(fileID), 0, Copy(result));
}
// Two codes are carried separately: a report of 5, 7 and "hi" is posted with code 5, error code 7
// and result "hi", and the callback receives them in that order.
void GameVoice::CGameVoiceDidStreamSpeechToText(int32_t compleCode, int32_t erroCode, const char* result) {
    SDKSyncEvent::PostGameVoice(SDKSyncEvent::DidStreamSpeechToText, compleCode, {}, 0, {}, {}, erroCode, Copy(result));
}

// Main thread ---------------------------------------------------------------------------------

void GameVoice::Operate(int32_t eventType, int32_t completeCode, std::optional<std::string> roomName, int32_t memberId,
                        std::optional<std::string> filePath, std::optional<std::string> fileID, int32_t erroCode,
                        std::optional<std::string> result) {
    // Callbacks are looked up at delivery, not when the event was posted, so one that is set or
    // replaced in between receives the waiting event.
    auto voice = SDKCenter::GetGameVoice();
    switch (eventType) {
    case SDKSyncEvent::DidJoinRoom:
        // The local cb makes the test and the call use the same callback, even if the field
        // changes meanwhile. With no callback set the event is dropped. The lambda leaves the
        // actual invocation to Deliver, whose label names the event; the other cases follow the
        // same pattern.
        if (auto cb = voice->m_didJoinRoomCallback)
            Deliver("CGameVoiceDidJoinRoomError: ", [&] { cb->Invoke(completeCode, roomName, memberId); });
        break;
    case SDKSyncEvent::DidStatusUpdate:
        if (auto cb = voice->m_didStatusUpdateCallback)
            Deliver("CGameVoiceDidStatusUpdateError: ", [&] { cb->Invoke(completeCode, roomName, memberId); });
        break;
    case SDKSyncEvent::DidQuitRoom:
        if (auto cb = voice->m_didQuitRoomCallback) Deliver("CGameVoiceDidQuitRoomError: ", [&] { cb->Invoke(completeCode, roomName); });
        break;
    case SDKSyncEvent::DidUpdloadFile:
        if (auto cb = voice->m_didUploadFileCallback)
            Deliver("CGameVoiceDidUpdloadFileError: ", [&] { cb->Invoke(completeCode, filePath, fileID); });
        break;
    case SDKSyncEvent::DidDownloadFile:
        if (auto cb = voice->m_didDownloadFileCallback)
            Deliver("CGameVoiceDidDownloadFileError: ", [&] { cb->Invoke(completeCode, filePath, fileID); });
        break;
    case SDKSyncEvent::DidPlayRecordedFile:
        if (auto cb = voice->m_didPlayRecordFileCallback)
            Deliver("CGameVoiceDidPlayRecordedFileError: ", [&] { cb->Invoke(completeCode, filePath); });
        break;
    case SDKSyncEvent::DidApplyMessageKey:
        if (auto cb = voice->m_didApplyMessageKeyCallback)
            Deliver("CGameVoiceDidApplyMessageKeyError: ", [&] { cb->Invoke(completeCode); });
        break;
    case SDKSyncEvent::DidSpeechToText:
        if (auto cb = voice->m_didSpeechToTextCallback)
            Deliver("CGameVoiceDidSpeechToTextError: ", [&] { cb->Invoke(completeCode, fileID, result); });
        break;
    case SDKSyncEvent::DidStreamSpeechToText:
        if (auto cb = voice->m_didStreamSpeechToTextCallback)
            Deliver("CGameVoiceDidStreamSpeechToTextError: ", [&] { cb->Invoke(completeCode, erroCode, result); });
        break;
    // Unknown event types are ignored, so a new event needs a case here as well as a report and
    // its registration.
    default:
        break;
    }
}

// Forwarders ----------------------------------------------------------------------------------

void GameVoice::SetOpenId(const Text& openId) { zaruzer::CGameVoiceSetOpenId(C(openId)); }
void GameVoice::Prepare() { zaruzer::CGameVoicePrepare(); }
void GameVoice::ApplyMessageKey(int32_t msTime) { zaruzer::CGameVoiceApplyMessageKey(msTime); }
// Only an answer of exactly 1 counts as true; 0, 2 or -1 would all give false. The two success
// tests below follow the same rule and leave the meaning of a code to the library.
bool GameVoice::IsDefault() { return zaruzer::CGameVoiceIsDefault() == 1; }
bool GameVoice::IsCompleteSuccess(int32_t code) { return zaruzer::CGameVoiceIsCompleteSuccess(code) == 1; }
bool GameVoice::IsVoiceSuccess(int32_t code) { return zaruzer::CGameVoiceIsVoiceSuccess(code) == 1; }
int32_t GameVoice::SetMaxMessageLength(int32_t msTime) { return zaruzer::CGameVoiceSetMaxMessageLength(msTime); }
// The int32_t results of this and the following forwarders are the library's own values, returned
// untranslated.
int32_t GameVoice::StartRecording(const Text& savePath) { return zaruzer::CGameVoiceStartRecording(C(savePath)); }
int32_t GameVoice::StopRecording() { return zaruzer::CGameVoiceStopRecording(); }
int32_t GameVoice::UploadRecordedFile(const Text& savePath, int32_t timeout) {
    return zaruzer::CGameVoiceUploadRecordedFile(C(savePath), timeout);
}
// The file ID comes first and the local path second, whereas UploadRecordedFile starts with the
// path. Both are texts, so the compiler does not catch a swap.
int32_t GameVoice::DownloadRecordedFile(const Text& fileID, const Text& savePath, int32_t timeout) {
    return zaruzer::CGameVoiceDownloadRecordedFile(C(fileID), C(savePath), timeout);
}
int32_t GameVoice::PlayRecordedFile(const Text& voiceFilePath) { return zaruzer::CGameVoicePlayRecordedFile(C(voiceFilePath)); }
int32_t GameVoice::StopPlayFile() { return zaruzer::CGameVoiceStopPlayFile(); }
int32_t GameVoice::SpeechToText(const Text& fileId, int32_t timeout, int32_t language) {
    return zaruzer::CGameVoiceSpeechToText(C(fileId), timeout, language);
}
int32_t GameVoice::JoinTeamRoom(const Text& roomName, int32_t msTime) { return zaruzer::CGameVoiceJoinTeamRoom(C(roomName), msTime); }
int32_t GameVoice::JoinNationalRoom(const Text& roomName, int32_t msTime) {
    return zaruzer::CGameVoiceJoinNationalRoom(C(roomName), msTime);
}
int32_t GameVoice::JoinFMRoom(const Text& roomName, int32_t msTime) { return zaruzer::CGameVoiceJoinFMRoom(C(roomName), msTime); }
int32_t GameVoice::QuitRoom(const Text& roomName, int32_t msTime) { return zaruzer::CGameVoiceQuitRoom(C(roomName), msTime); }
void GameVoice::SetMode(int32_t mode) { zaruzer::CGameVoiceSetMode(mode); }
// The C interface takes an integer flag, so true is sent as 1 and false as 0.
int32_t GameVoice::GetMicLevel(bool fadeOut) { return zaruzer::CGameVoiceGetMicLevel(fadeOut ? 1 : 0); }
int32_t GameVoice::GetSpeakerLevel() { return zaruzer::CGameVoiceGetSpeakerLevel(); }
int32_t GameVoice::SetSpeakerVolume(int32_t vol) { return zaruzer::CGameVoiceSetSpeakerVolume(vol); }
int32_t GameVoice::TestMic() { return zaruzer::CGameVoiceTestMic(); }
int32_t GameVoice::OpenMic() { return zaruzer::CGameVoiceOpenMic(); }
int32_t GameVoice::CloseMic() { return zaruzer::CGameVoiceCloseMic(); }
int32_t GameVoice::OpenSpeaker() { return zaruzer::CGameVoiceOpenSpeaker(); }
int32_t GameVoice::CloseSpeaker() { return zaruzer::CGameVoiceCloseSpeaker(); }

}  // namespace Orv
