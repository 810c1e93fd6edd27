#pragma once
/* The stand-in library's control exports (prefix "ZaruzerCtl"): what tests and the player use to
   script its answers, read what it was called with, fire the callbacks it keeps and attach the
   Java side. A real library has none of them; the framework looks up only ZaruzerCtlAttachJava,
   and only when it is present. */
#include "zaruzer/Entries.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result kinds of a static Java call, in the order of the CNativeBridgeCallStatic* entries. */
enum ZJavaKind { ZJavaVoid = 0, ZJavaInt = 1, ZJavaFloat = 2, ZJavaLong = 3, ZJavaDouble = 4, ZJavaString = 5, ZJavaBool = 6 };

/* The answer of the Java side: the integer kinds (and a boolean as 0 or 1) in `integer`, float
   and double in `real`, a text in `text` (malloc'ed, or null). */
typedef struct ZJavaAnswer {
    int64_t integer;
    double real;
    char* text;
} ZJavaAnswer;

/* The Java side's static call: class path, method, result kind, the dictionary's pairs in order
   (a value may be null). A Java exception stays pending on the Java side; the answer is zero. */
typedef void (*ZJavaCall)(ZText className, ZText methodName, int32_t kind, const char* const* keys,
                          const char* const* values, int32_t count, ZJavaAnswer* answer);

#define ZARUZER_CONTROL_EXPORTS(X)                                                                  \
    X(ZaruzerCtlAttachJava, void, (ZJavaCall call), (call))                                         \
    X(ZaruzerCtlReset, void, (), ())                                                                \
    X(ZaruzerCtlCalls, ZOwned, (ZText prefix), (prefix))                                            \
    X(ZaruzerCtlAnswerText, void, (ZText entry, ZText text), (entry, text))                         \
    X(ZaruzerCtlAnswerInteger, void, (ZText entry, int64_t value), (entry, value))                  \
    X(ZaruzerCtlAnswerReal, void, (ZText entry, double value), (entry, value))                      \
    X(ZaruzerCtlDictionariesMade, int32_t, (), ())                                                  \
    X(ZaruzerCtlDictionariesLive, int32_t, (), ())                                                  \
    X(ZaruzerCtlHasCallback, int32_t, (ZText setter, int32_t index), (setter, index))               \
    X(ZaruzerCtlReactReverseCall, void,                                                             \
      (ZText entry, ZText matchClass, ZText matchMethod, ZText className, ZText methodName,         \
       const char* const* pairs, int32_t pairCount),                                                \
      (entry, matchClass, matchMethod, className, methodName, pairs, pairCount))

/* Fires a kept callback with the given arguments (texts are copied first and freed when the
   callback returns; a dictionary handle is freed then too), on the calling thread or, with
   onNewThread set, on a new thread that is joined before the call returns. 1 when a callback
   was kept and fired, 0 otherwise. One per callback:
   int32_t ZaruzerCtlFire_<setter>_<index>(int32_t onNewThread, parameters...) */
#define ZARUZER_FIRE_DECLARATION(setter, index, type, result, params, args) \
    int32_t ZaruzerCtlFire_##setter##_##index(int32_t onNewThread ZARUZER_COMMA params);
ZARUZER_CALLBACKS(ZARUZER_FIRE_DECLARATION)
#undef ZARUZER_FIRE_DECLARATION

#define ZARUZER_CONTROL_DECLARATION(name, result, params, args) result name params;
ZARUZER_CONTROL_EXPORTS(ZARUZER_CONTROL_DECLARATION)
#undef ZARUZER_CONTROL_DECLARATION

#ifdef __cplusplus
}
#endif
