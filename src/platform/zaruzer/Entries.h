#pragma once
/* The native core library "zaruzer" as the framework calls it: every exported entry point, with
   its result and argument kinds, and every callback the library is handed, in one list. The
   framework's forwarders, the stand-in library's exports and the tests' expectations are all
   generated from it, so they cannot drift apart.

   ZARUZER_ENTRIES(X) expands X(name, result, (parameters), (argument names)) once per entry.
   ZARUZER_CALLBACKS(X) expands X(setter, index, type, result, (parameters), (argument names))
   once per callback, in the order the setter takes them.
   A service adds its group: a ZARUZER_<GROUP>_ENTRIES list (and callbacks) appended below. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles: 0 stands for none. Dictionaries and their iterators live in the library. */
typedef struct ZaruzerDictionary* ZDict;
typedef struct ZaruzerIterator* ZIter;
/* A text passed in: NUL-terminated UTF-8, valid for the call only. */
typedef const char* ZText;
/* A key pointer handed out by the library; it stays the library's. */
typedef const char* ZKey;
/* A text returned: allocated with malloc by the library, freed by the caller. */
typedef char* ZOwned;

#define ZARUZER_UNPAREN(...) __VA_ARGS__
/* ", a, b" from "(a, b)", nothing from "()". */
#define ZARUZER_COMMA(...) __VA_OPT__(, ) __VA_ARGS__

/* Callbacks ---------------------------------------------------------------------------- */

#define ZARUZER_NATIVEBRIDGE_CALLBACKS(X) \
    X(CNativeBridgeSetCallback, 0, ZNativeBridgeReverseCall, void, (ZText className, ZText methodName, ZDict dict), \
      (className, methodName, dict))

/* The account service's five reports, in the order CAccountSetCallback takes them. */
#define ZARUZER_ACCOUNT_CALLBACKS(X)                                                                      \
    X(CAccountSetCallback, 0, ZAccountDidLoginFinished, void, (int32_t errorCode, ZText error), (errorCode, error)) \
    X(CAccountSetCallback, 1, ZAccountDidLoginCancel, void, (), ())                                       \
    X(CAccountSetCallback, 2, ZAccountDidLogoutFinished, void, (int32_t from), (from))                    \
    X(CAccountSetCallback, 3, ZAccountDidBindingFinished, void, (ZText result, int32_t code), (result, code)) \
    X(CAccountSetCallback, 4, ZAccountDidAntiAddictionQueryFinished, void, (int32_t result), (result))

/* The sharing service's three results (error text first, then the code). */
#define ZARUZER_SHARE_CALLBACKS(X)                                                                    \
    X(CShareSetCallback, 0, ZShareDidShareFinish, void, (ZText error, int32_t code), (error, code))   \
    X(CShareSetCallback, 1, ZShareDidLikeFinish, void, (ZText error, int32_t code), (error, code))    \
    X(CShareSetCallback, 2, ZShareDidInviteFinish, void, (ZText error, int32_t code), (error, code))

/* The remote-push token. */
#define ZARUZER_REMOTEPUSH_CALLBACKS(X) \
    X(CRemotePushSetCallback, 0, ZRemotePushRegisterFinish, void, (ZText token), (token))

/* The rewarded-ad service's six events (failures: code, then text). */
#define ZARUZER_ADMOB_CALLBACKS(X)                                                                                  \
    X(CAdmobSetCallback, 0, ZAdmobDidRewardedAdLoaded, void, (), ())                                                \
    X(CAdmobSetCallback, 1, ZAdmobDidRewardedAdFailedToLoad, void, (int32_t errorCode, ZText error), (errorCode, error)) \
    X(CAdmobSetCallback, 2, ZAdmobDidRewardedAdOpened, void, (), ())                                                \
    X(CAdmobSetCallback, 3, ZAdmobDidRewardedAdClosed, void, (), ())                                                \
    X(CAdmobSetCallback, 4, ZAdmobDidRewardedAdFailedToShow, void, (int32_t errorCode, ZText error), (errorCode, error)) \
    X(CAdmobSetCallback, 5, ZAdmobDidUserEarnedReward, void, (ZText type, int32_t amount), (type, amount))

/* The voice service's nine results, in the order CGameVoiceSetCallback takes them. */
#define ZARUZER_GAMEVOICE_CALLBACKS(X)                                                                                    \
    X(CGameVoiceSetCallback, 0, ZGameVoiceDidJoinRoom, void, (int32_t compleCode, ZText roomName, int32_t memberID),      \
      (compleCode, roomName, memberID))                                                                                   \
    X(CGameVoiceSetCallback, 1, ZGameVoiceDidStatusUpdate, void, (int32_t status, ZText rootName, int32_t memberID),      \
      (status, rootName, memberID))                                                                                       \
    X(CGameVoiceSetCallback, 2, ZGameVoiceDidQuitRoom, void, (int32_t compleCode, ZText rootName), (compleCode, rootName)) \
    X(CGameVoiceSetCallback, 3, ZGameVoiceDidUpdloadFile, void, (int32_t compleCode, ZText filePath, ZText fileID),       \
      (compleCode, filePath, fileID))                                                                                     \
    X(CGameVoiceSetCallback, 4, ZGameVoiceDidDownloadFile, void, (int32_t compleCode, ZText filePath, ZText fileID),      \
      (compleCode, filePath, fileID))                                                                                     \
    X(CGameVoiceSetCallback, 5, ZGameVoiceDidPlayRecordedFile, void, (int32_t compleCode, ZText filePath),              \
      (compleCode, filePath))                                                                                             \
    X(CGameVoiceSetCallback, 6, ZGameVoiceDidApplyMessageKey, void, (int32_t compleCode), (compleCode))                   \
    X(CGameVoiceSetCallback, 7, ZGameVoiceDidSpeechToText, void, (int32_t compleCode, ZText fileID, ZText result),        \
      (compleCode, fileID, result))                                                                                       \
    X(CGameVoiceSetCallback, 8, ZGameVoiceDidStreamSpeechToText, void, (int32_t compleCode, int32_t erroCode, ZText result), \
      (compleCode, erroCode, result))

#define ZARUZER_CALLBACKS(X)         \
    ZARUZER_NATIVEBRIDGE_CALLBACKS(X) \
    ZARUZER_ACCOUNT_CALLBACKS(X)     \
    ZARUZER_SHARE_CALLBACKS(X)       \
    ZARUZER_REMOTEPUSH_CALLBACKS(X)  \
    ZARUZER_ADMOB_CALLBACKS(X)       \
    ZARUZER_GAMEVOICE_CALLBACKS(X)

#define ZARUZER_CALLBACK_TYPEDEF(setter, index, type, result, params, args) typedef result(*type) params;
ZARUZER_CALLBACKS(ZARUZER_CALLBACK_TYPEDEF)
#undef ZARUZER_CALLBACK_TYPEDEF

/* Entry points ------------------------------------------------------------------------- */

/* The dictionary protocol (five names read "Dictionay", as exported). */
#define ZARUZER_DICTIONARY_ENTRIES(X)                                                            \
    X(CDictionaryMake, ZDict, (), ())                                                            \
    X(CDictionaryAdd, void, (ZDict dict, ZText key, ZText value), (dict, key, value))            \
    X(CDictionayAllKeys, ZIter, (ZDict dict), (dict))                                            \
    X(CDictionayHasNext, int32_t, (ZDict dict, ZIter iter), (dict, iter))                        \
    X(CDictionayNextKey, ZKey, (ZDict dict, ZIter iter), (dict, iter))                           \
    X(Safe2String, ZOwned, (ZKey key), (key))                                                    \
    X(CDictionayNextStringValue, ZOwned, (ZDict dict, ZIter iter, ZKey key), (dict, iter, key)) \
    X(CDictionayNextValue, ZKey, (ZDict dict, ZIter iter, ZKey key), (dict, iter, key))

/* Static Java calls and the reverse-call handler. */
#define ZARUZER_NATIVEBRIDGE_ENTRIES(X)                                                                               \
    X(CNativeBridgeCallStaticVoidMethod, void, (ZText className, ZText methodName, ZDict dict), (className, methodName, dict))    \
    X(CNativeBridgeCallStaticIntMethod, int32_t, (ZText className, ZText methodName, ZDict dict), (className, methodName, dict)) \
    X(CNativeBridgeCallStaticFloatMethod, float, (ZText className, ZText methodName, ZDict dict), (className, methodName, dict)) \
    X(CNativeBridgeCallStaticLongMethod, int64_t, (ZText className, ZText methodName, ZDict dict), (className, methodName, dict)) \
    X(CNativeBridgeCallStaticDoubleMethod, double, (ZText className, ZText methodName, ZDict dict), (className, methodName, dict)) \
    X(CNativeBridgeCallStaticStringMethod, ZOwned, (ZText className, ZText methodName, ZDict dict), (className, methodName, dict)) \
    X(CNativeBridgeCallStaticBoolMethod, int32_t, (ZText className, ZText methodName, ZDict dict), (className, methodName, dict)) \
    X(CNativeBridgeSetCallback, void, (ZNativeBridgeReverseCall callback), (callback))

/* The analytics service. */
#define ZARUZER_GAMEANALYTICS_ENTRIES(X)                                                                    \
    X(CGameAnalyticsGetOtherInfo, ZOwned, (ZText key), (key))                                               \
    X(CGameAnalyticsSetOtherInfo, void, (ZText key, ZText value), (key, value))                             \
    X(CGameAnalyticsCommitRoleRegister, void, (ZText accountId), (accountId))                               \
    X(CGameAnalyticsCommitRoleInfo, void, (), ())                                                           \
    X(CGameAnalyticsCommitCoinUse, void, (ZText item, int32_t itemNumber, double price), (item, itemNumber, price)) \
    X(CGameAnalyticsCommitItemUse, void, (ZText item, int32_t itemNumber), (item, itemNumber))              \
    X(CGameAnalyticsRoleLevelUpgrade, void, (int32_t level), (level))                                       \
    X(CGameAnalyticsRoleNameUpdate, void, (ZText name), (name))                                             \
    X(CGameAnalyticsCommitCustomEvent, void, (ZText eventId, ZDict eventData), (eventId, eventData))        \
    X(CGameAnalyticsCommitMissionBegin, void, (ZText missionId), (missionId))                               \
    X(CGameAnalyticsCommitMissionEnd, void, (ZText missionId), (missionId))                                 \
    X(CGameAnalyticsCommitMissionFailed, void, (ZText missionId, ZText failedCause), (missionId, failedCause)) \
    X(CGameAnalyticsCommitReward, void, (double amount, ZText reason), (amount, reason))

/* The account service (names as exported: "Swtich", "Cetner", "Funtion"). */
#define ZARUZER_ACCOUNT_ENTRIES(X)                                                                   \
    X(CAccountInit, void, (), ())                                                                    \
    X(CAccountSetCallback, void,                                                                     \
      (ZAccountDidLoginFinished loginFinished, ZAccountDidLoginCancel loginCancel,                   \
       ZAccountDidLogoutFinished logoutFinished, ZAccountDidBindingFinished bindingFinished,         \
       ZAccountDidAntiAddictionQueryFinished antiAddictionQueryFinished),                            \
      (loginFinished, loginCancel, logoutFinished, bindingFinished, antiAddictionQueryFinished))     \
    X(CAccountPrepare, void, (), ())                                                                 \
    X(CAccountClean, void, (), ())                                                                   \
    X(CAccountIsDefault, int32_t, (), ())                                                            \
    X(CAccountHasUserCenter, int32_t, (), ())                                                        \
    X(CAccountGetId, ZOwned, (), ())                                                                 \
    X(CAccountGetSessionId, ZOwned, (), ())                                                          \
    X(CAccountGetAppId, ZOwned, (), ())                                                              \
    X(CAccountGetAppKey, ZOwned, (), ())                                                             \
    X(CAccountLogin, void, (), ())                                                                   \
    X(CAccountLogout, void, (), ())                                                                  \
    X(CAccountSwtichAccount, void, (), ())                                                           \
    X(CAccountGotoUserCetner, void, (), ())                                                          \
    X(CAccountGotoBBS, void, (), ())                                                                 \
    X(CAccountGotoEnterAPPCetner, void, (), ())                                                      \
    X(CAccountShowToolbar, void, (int32_t visible), (visible))                                       \
    X(CAccountShowToolbarWithPlace, void, (int32_t visible, int32_t place), (visible, place))        \
    X(CAccountShowDealView, void, (), ())                                                            \
    X(CAccountBindingAccount, void, (), ())                                                          \
    X(CAccountDoAntiAddictionQuery, void, (), ())                                                    \
    X(CAccountGetOtherInfo, ZOwned, (ZText key), (key))                                              \
    X(CAccountSetOtherInfo, void, (ZText key, ZText value), (key, value))                            \
    X(CAccountCallFuntionBegin, void, (), ())                                                        \
    X(CAccountAddFunctionParam, void, (ZText key, ZText value), (key, value))                        \
    X(CAccountCallFunction, void, (ZText name), (name))                                              \
    X(CAccountCallFunctionEnd, void, (), ())                                                         \
    X(CAccountSetSyncParam, void, (ZText key, ZText value), (key, value))                            \
    X(CAccountGetSyncParam, ZOwned, (ZText key), (key))                                              \
    X(CAccountGetAllSyncParam, ZDict, (), ())                                                        \
    X(CAccountCleanSyncParam, void, (), ())                                                          \
    X(CAccountHasExitWindow, int32_t, (), ())                                                        \
    X(CAccountUseSDKExitWindow, void, (), ())                                                        \
    X(CAccountApplicationExit, void, (), ())

/* The sharing service (the script names differ: ShareMusic calls CShareShareMusicURL, ...). */
#define ZARUZER_SHARE_ENTRIES(X)                                                                                   \
    X(CShareInit, void, (), ())                                                                                    \
    X(CShareSetCallback, void,                                                                                     \
      (ZShareDidShareFinish shareFinish, ZShareDidLikeFinish likeFinish, ZShareDidInviteFinish inviteFinish),      \
      (shareFinish, likeFinish, inviteFinish))                                                                     \
    X(CSharePrepare, void, (), ())                                                                                 \
    X(CShareIsDefault, int32_t, (), ())                                                                            \
    X(CShareShareText, void, (ZText text, int32_t scene), (text, scene))                                           \
    X(CShareShareImage, void,                                                                                      \
      (ZText shareImage, ZText thumbImage, ZText tagName, ZText description, ZText title, ZText messageExt,        \
       ZText action, int32_t scene, int32_t shareType),                                                            \
      (shareImage, thumbImage, tagName, description, title, messageExt, action, scene, shareType))                 \
    X(CShareShareMusicURL, void,                                                                                   \
      (ZText musicURL, ZText dataURL, ZText description, ZText title, ZText thumbImage, int32_t scene),            \
      (musicURL, dataURL, description, title, thumbImage, scene))                                                  \
    X(CShareShareVideoURL, void, (ZText videoURL, ZText description, ZText title, ZText thumbImage, int32_t scene), \
      (videoURL, description, title, thumbImage, scene))                                                           \
    X(CShareShareLinkURL, void,                                                                                    \
      (ZText urlstring, ZText tagName, ZText description, ZText title, ZText thumbImage, int32_t scene),           \
      (urlstring, tagName, description, title, thumbImage, scene))                                                 \
    X(CShareLike, void, (ZDict paras), (paras))                                                                    \
    X(CShareInvite, void, (ZText appLinkURL, ZText descp, ZText imgUrlOrPath, ZDict paras),                       \
      (appLinkURL, descp, imgUrlOrPath, paras))

/* Local notifications ("Funtion" as exported). */
#define ZARUZER_LOCALPUSH_ENTRIES(X)                                                                      \
    X(CLocalPushPrepare, void, (), ())                                                                    \
    X(CLocalPushSetOtherInfo, void, (ZText key, ZText value), (key, value))                               \
    X(CLocalPushCallFuntionBegin, void, (), ())                                                           \
    X(CLocalPushAddFunctionParam, void, (ZText key, ZText value), (key, value))                           \
    X(CLocalPushCallFunction, void, (ZText name), (name))                                                 \
    X(CLocalPushCallFunctionEnd, void, (), ())                                                            \
    X(CLocalPushCancelPush, void, (ZText key), (key))                                                     \
    X(CLocalPushSetPush, void, (ZText key, ZText title, ZText content, ZText time, int32_t repeatUnit),   \
      (key, title, content, time, repeatUnit))

/* Remote notifications. */
#define ZARUZER_REMOTEPUSH_ENTRIES(X)                                                        \
    X(CRemotePushInit, void, (), ())                                                         \
    X(CRemotePushSetCallback, void, (ZRemotePushRegisterFinish registerFinish), (registerFinish)) \
    X(CRemotePushRegisterPush, void, (), ())                                                 \
    X(CRemotePushUnregisterPush, void, (), ())

/* Rewarded ads. */
#define ZARUZER_ADMOB_ENTRIES(X)                                                                                 \
    X(CAdmobInit, void, (), ())                                                                                  \
    X(CAdmobIsDefault, int32_t, (), ())                                                                          \
    X(CAdmobSetCallback, void,                                                                                   \
      (ZAdmobDidRewardedAdLoaded loaded, ZAdmobDidRewardedAdFailedToLoad failedToLoad, ZAdmobDidRewardedAdOpened opened, \
       ZAdmobDidRewardedAdClosed closed, ZAdmobDidRewardedAdFailedToShow failedToShow,                           \
       ZAdmobDidUserEarnedReward earnedReward),                                                                  \
      (loaded, failedToLoad, opened, closed, failedToShow, earnedReward))                                        \
    X(CAdmobPrepare, void, (), ())                                                                               \
    X(CAdmobCreateRewardAd, void, (ZText strAdId, ZText strUserId, ZText strCustomData), (strAdId, strUserId, strCustomData)) \
    X(CAdmobShowRewardAd, void, (), ())

/* Voice chat. */
#define ZARUZER_GAMEVOICE_ENTRIES(X)                                                                              \
    X(CGameVoiceInit, void, (), ())                                                                               \
    X(CGameVoiceSetCallback, void,                                                                                \
      (ZGameVoiceDidJoinRoom joinRoom, ZGameVoiceDidStatusUpdate statusUpdate, ZGameVoiceDidQuitRoom quitRoom,    \
       ZGameVoiceDidUpdloadFile uploadFile, ZGameVoiceDidDownloadFile downloadFile,                               \
       ZGameVoiceDidPlayRecordedFile playRecordedFile, ZGameVoiceDidApplyMessageKey applyMessageKey,              \
       ZGameVoiceDidSpeechToText speechToText, ZGameVoiceDidStreamSpeechToText streamSpeechToText),              \
      (joinRoom, statusUpdate, quitRoom, uploadFile, downloadFile, playRecordedFile, applyMessageKey, speechToText, \
       streamSpeechToText))                                                                                       \
    X(CGameVoiceSetOpenId, void, (ZText openId), (openId))                                                        \
    X(CGameVoicePrepare, void, (), ())                                                                            \
    X(CGameVoiceApplyMessageKey, void, (int32_t msTime), (msTime))                                                \
    X(CGameVoiceIsDefault, int32_t, (), ())                                                                       \
    X(CGameVoiceIsCompleteSuccess, int32_t, (int32_t code), (code))                                               \
    X(CGameVoiceIsVoiceSuccess, int32_t, (int32_t code), (code))                                                  \
    X(CGameVoiceSetMaxMessageLength, int32_t, (int32_t msTime), (msTime))                                         \
    X(CGameVoiceStartRecording, int32_t, (ZText savePath), (savePath))                                            \
    X(CGameVoiceStopRecording, int32_t, (), ())                                                                   \
    X(CGameVoiceUploadRecordedFile, int32_t, (ZText savePath, int32_t timeout), (savePath, timeout))              \
    X(CGameVoiceDownloadRecordedFile, int32_t, (ZText fileID, ZText savePath, int32_t timeout), (fileID, savePath, timeout)) \
    X(CGameVoicePlayRecordedFile, int32_t, (ZText voiceFilePath), (voiceFilePath))                                \
    X(CGameVoiceStopPlayFile, int32_t, (), ())                                                                    \
    X(CGameVoiceSpeechToText, int32_t, (ZText fileId, int32_t timeout, int32_t language), (fileId, timeout, language)) \
    X(CGameVoiceJoinTeamRoom, int32_t, (ZText roomName, int32_t msTime), (roomName, msTime))                      \
    X(CGameVoiceJoinNationalRoom, int32_t, (ZText roomName, int32_t msTime), (roomName, msTime))                  \
    X(CGameVoiceJoinFMRoom, int32_t, (ZText roomName, int32_t msTime), (roomName, msTime))                        \
    X(CGameVoiceQuitRoom, int32_t, (ZText roomName, int32_t msTime), (roomName, msTime))                          \
    X(CGameVoiceSetMode, void, (int32_t mode), (mode))                                                            \
    X(CGameVoiceGetMicLevel, int32_t, (int32_t fadeOut), (fadeOut))                                               \
    X(CGameVoiceGetSpeakerLevel, int32_t, (), ())                                                                 \
    X(CGameVoiceSetSpeakerVolume, int32_t, (int32_t vol), (vol))                                                  \
    X(CGameVoiceTestMic, int32_t, (), ())                                                                         \
    X(CGameVoiceOpenMic, int32_t, (), ())                                                                         \
    X(CGameVoiceCloseMic, int32_t, (), ())                                                                        \
    X(CGameVoiceOpenSpeaker, int32_t, (), ())                                                                     \
    X(CGameVoiceCloseSpeaker, int32_t, (), ())

#define ZARUZER_ENTRIES(X)          \
    ZARUZER_DICTIONARY_ENTRIES(X)   \
    ZARUZER_NATIVEBRIDGE_ENTRIES(X) \
    ZARUZER_GAMEANALYTICS_ENTRIES(X) \
    ZARUZER_ACCOUNT_ENTRIES(X)      \
    ZARUZER_SHARE_ENTRIES(X)        \
    ZARUZER_LOCALPUSH_ENTRIES(X)    \
    ZARUZER_REMOTEPUSH_ENTRIES(X)   \
    ZARUZER_ADMOB_ENTRIES(X)        \
    ZARUZER_GAMEVOICE_ENTRIES(X)

#ifdef __cplusplus
}
#endif
