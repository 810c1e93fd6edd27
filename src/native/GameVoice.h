#pragma once
// Voice chat rooms, recorded messages and speech to text, for framework code: scripts get the
// object without members.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/Delegate.h"

namespace Orv {

class GameVoice {
public:
    static constexpr const char* ZARUzerDLL = "zaruzer";
    using Text = std::optional<std::string>;

    // Initialises the library's voice service and hands it the nine report functions.
    GameVoice();

    // A result of events 30 to 38 on the main thread, to the registry's object's callbacks.
    static void Operate(int32_t eventType, int32_t completeCode, std::optional<std::string> roomName, int32_t memberId,
                        std::optional<std::string> filePath, std::optional<std::string> fileID, int32_t erroCode,
                        std::optional<std::string> result);

    // Forwarders: the library's codes come back unchanged.
    void SetOpenId(const Text& openId);
    void Prepare();
    void ApplyMessageKey(int32_t msTime);
    bool IsDefault();
    bool IsCompleteSuccess(int32_t code);
    bool IsVoiceSuccess(int32_t code);
    int32_t SetMaxMessageLength(int32_t msTime);
    int32_t StartRecording(const Text& savePath);
    int32_t StopRecording();
    int32_t UploadRecordedFile(const Text& savePath, int32_t timeout);
    int32_t DownloadRecordedFile(const Text& fileID, const Text& savePath, int32_t timeout);
    int32_t PlayRecordedFile(const Text& voiceFilePath);
    int32_t StopPlayFile();
    int32_t SpeechToText(const Text& fileId, int32_t timeout, int32_t language);
    int32_t JoinTeamRoom(const Text& roomName, int32_t msTime);
    int32_t JoinNationalRoom(const Text& roomName, int32_t msTime);
    int32_t JoinFMRoom(const Text& roomName, int32_t msTime);
    int32_t QuitRoom(const Text& roomName, int32_t msTime);
    void SetMode(int32_t mode);
    int32_t GetMicLevel(bool fadeOut);
    int32_t GetSpeakerLevel();
    int32_t SetSpeakerVolume(int32_t vol);
    int32_t TestMic();
    int32_t OpenMic();
    int32_t CloseMic();
    int32_t OpenSpeaker();
    int32_t CloseSpeaker();

    // The library's reports, on its threads: each queues its record.
    static void CGameVoiceDidJoinRoom(int32_t compleCode, const char* roomName, int32_t memberID);
    static void CGameVoiceDidStatusUpdate(int32_t status, const char* rootName, int32_t memberID);
    static void CGameVoiceDidQuitRoom(int32_t compleCode, const char* rootName);
    static void CGameVoiceDidUpdloadFile(int32_t compleCode, const char* filePath, const char* fileID);
    static void CGameVoiceDidDownloadFile(int32_t compleCode, const char* filePath, const char* fileID);
    static void CGameVoiceDidPlayRecordedFile(int32_t compleCode, const char* filePath);
    static void CGameVoiceDidApplyMessageKey(int32_t compleCode);
    static void CGameVoiceDidSpeechToText(int32_t compleCode, const char* fileID, const char* result);
    static void CGameVoiceDidStreamSpeechToText(int32_t compleCode, int32_t erroCode, const char* result);

    // No script constructors: framework code sets these.
    ORV_CALLBACK_TYPE(DidJoinRoomDelegate, "Orv.GameVoice.DidJoinRoomDelegate", void(int32_t compleCode, Text roomName, int32_t memberID));
    ORV_CALLBACK_TYPE(DidStatusUpdateDelegate, "Orv.GameVoice.DidStatusUpdateDelegate",
                      void(int32_t status, Text rootName, int32_t memberID));
    ORV_CALLBACK_TYPE(DidQuitRoomDelegate, "Orv.GameVoice.DidQuitRoomDelegate", void(int32_t compleCode, Text rootName));
    ORV_CALLBACK_TYPE(DidUpdloadFileDelegate, "Orv.GameVoice.DidUpdloadFileDelegate",
                      void(int32_t compleCode, Text filePath, Text fileID));
    ORV_CALLBACK_TYPE(DidDownloadFileDelegate, "Orv.GameVoice.DidDownloadFileDelegate",
                      void(int32_t compleCode, Text filePath, Text fileID));
    ORV_CALLBACK_TYPE(DidPlayRecordedFileDelegate, "Orv.GameVoice.DidPlayRecordedFileDelegate",
                      void(int32_t compleCode, Text filePath));
    ORV_CALLBACK_TYPE(DidApplyMessageKeyDelegate, "Orv.GameVoice.DidApplyMessageKeyDelegate", void(int32_t compleCode));
    ORV_CALLBACK_TYPE(DidSpeechToTextDelegate, "Orv.GameVoice.DidSpeechToTextDelegate",
                      void(int32_t compleCode, Text fileID, Text result));
    ORV_CALLBACK_TYPE(DidStreamSpeechToTextDelegate, "Orv.GameVoice.DidStreamSpeechToTextDelegate",
                      void(int32_t compleCode, int32_t erroCode, Text result));

#define ORV_GAMEVOICE_PROPERTY(Name, Type, field)                              \
    std::shared_ptr<Type> Name##Callback() const { return field; }              \
    void Set##Name##Callback(std::shared_ptr<Type> v) { field = std::move(v); }
    // Each may be unset (null).
    ORV_GAMEVOICE_PROPERTY(DidJoinRoom, DidJoinRoomDelegate, m_didJoinRoomCallback)
    ORV_GAMEVOICE_PROPERTY(DidStatusUpdate, DidStatusUpdateDelegate, m_didStatusUpdateCallback)
    ORV_GAMEVOICE_PROPERTY(DidQuitRoom, DidQuitRoomDelegate, m_didQuitRoomCallback)
    ORV_GAMEVOICE_PROPERTY(DidUpdloadFile, DidUpdloadFileDelegate, m_didUploadFileCallback)
    ORV_GAMEVOICE_PROPERTY(DidDownloadFile, DidDownloadFileDelegate, m_didDownloadFileCallback)
    ORV_GAMEVOICE_PROPERTY(DidPlayRecordedFile, DidPlayRecordedFileDelegate, m_didPlayRecordFileCallback)
    ORV_GAMEVOICE_PROPERTY(DidApplyMessageKey, DidApplyMessageKeyDelegate, m_didApplyMessageKeyCallback)
    ORV_GAMEVOICE_PROPERTY(DidSpeechToText, DidSpeechToTextDelegate, m_didSpeechToTextCallback)
    ORV_GAMEVOICE_PROPERTY(DidStreamSpeechToText, DidStreamSpeechToTextDelegate, m_didStreamSpeechToTextCallback)
#undef ORV_GAMEVOICE_PROPERTY

private:
    std::shared_ptr<DidJoinRoomDelegate> m_didJoinRoomCallback;
    std::shared_ptr<DidStatusUpdateDelegate> m_didStatusUpdateCallback;
    std::shared_ptr<DidQuitRoomDelegate> m_didQuitRoomCallback;
    std::shared_ptr<DidUpdloadFileDelegate> m_didUploadFileCallback;
    std::shared_ptr<DidDownloadFileDelegate> m_didDownloadFileCallback;
    std::shared_ptr<DidPlayRecordedFileDelegate> m_didPlayRecordFileCallback;
    std::shared_ptr<DidApplyMessageKeyDelegate> m_didApplyMessageKeyCallback;
    std::shared_ptr<DidSpeechToTextDelegate> m_didSpeechToTextCallback;
    std::shared_ptr<DidStreamSpeechToTextDelegate> m_didStreamSpeechToTextCallback;
};

}  // namespace Orv
