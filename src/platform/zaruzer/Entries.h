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

#define ZARUZER_CALLBACKS(X) ZARUZER_NATIVEBRIDGE_CALLBACKS(X)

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

#define ZARUZER_ENTRIES(X)          \
    ZARUZER_DICTIONARY_ENTRIES(X)   \
    ZARUZER_NATIVEBRIDGE_ENTRIES(X) \
    ZARUZER_GAMEANALYTICS_ENTRIES(X)

#ifdef __cplusplus
}
#endif
