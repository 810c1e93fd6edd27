#pragma once
// The stand-in native library's control exports, for tests: what it was called with, scripted
// answers, and firing the callbacks it keeps (from a new thread when asked).
//
//   testsupport::Zaruzer::AnswerText("CGameAnalyticsGetOtherInfo", "gold");
//   EXPECT_EQ(testsupport::Zaruzer::Calls("CGameAnalytics"), (std::vector<std::string>{...}));
//   testsupport::Zaruzer::FireReverseCall(true, "Orv.Target", "OnCall", {{"k", "v"}});
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "native/NativeLibrary.h"
#include "zaruzer/Control.h"

namespace testsupport {

struct Zaruzer {
    template <class Fn>
    static Fn Control(const char* name) {
        return reinterpret_cast<Fn>(Orv::NativeLibrary::Symbol(name));
    }
#define ORV_TEST_CONTROL(name) Control<decltype(&::name)>(#name)

    using Pairs = std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>;

    // The recorded calls whose entry name starts with prefix, one text each:
    // Name("text", null, 3, 2.5, {key=value, key2=null}, 0, fn).
    static std::vector<std::string> Calls(const std::string& prefix = "") {
        char* all = ORV_TEST_CONTROL(ZaruzerCtlCalls)(prefix.c_str());
        std::vector<std::string> out;
        std::string s = all ? all : "";
        std::free(all);
        for (size_t start = 0, end; (end = s.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(s.substr(start, end - start));
        return out;
    }
    static void Reset() { ORV_TEST_CONTROL(ZaruzerCtlReset)(); }
    static void AnswerText(const std::string& entry, const std::optional<std::string>& text) {
        ORV_TEST_CONTROL(ZaruzerCtlAnswerText)(entry.c_str(), text ? text->c_str() : nullptr);
    }
    static void AnswerInteger(const std::string& entry, int64_t v) { ORV_TEST_CONTROL(ZaruzerCtlAnswerInteger)(entry.c_str(), v); }
    static void AnswerReal(const std::string& entry, double v) { ORV_TEST_CONTROL(ZaruzerCtlAnswerReal)(entry.c_str(), v); }
    static int DictionariesMade() { return ORV_TEST_CONTROL(ZaruzerCtlDictionariesMade)(); }
    static int DictionariesLive() { return ORV_TEST_CONTROL(ZaruzerCtlDictionariesLive)(); }
    static bool HasCallback(const std::string& setter, int index) {
        return ORV_TEST_CONTROL(ZaruzerCtlHasCallback)(setter.c_str(), index) == 1;
    }

    // A dictionary made in the library with the pairs in order (null keys and repeats allowed).
    static ZDict MakeDictionary(const Pairs& pairs) {
        ZDict d = Orv::zaruzer::CDictionaryMake();
        for (const auto& [k, v] : pairs) Orv::zaruzer::CDictionaryAdd(d, k ? k->c_str() : nullptr, v ? v->c_str() : nullptr);
        return d;
    }

    // Fires the kept reverse-call handler; the library frees the texts and the dictionary when it
    // returns. False when no handler is kept.
    static bool FireReverseCall(bool onNewThread, const char* className, const char* methodName, const Pairs& pairs) {
        return ORV_TEST_CONTROL(ZaruzerCtlFire_CNativeBridgeSetCallback_0)(onNewThread ? 1 : 0, className, methodName,
                                                                          MakeDictionary(pairs)) == 1;
    }

    // When `entry` is called with that class and method, the library fires the reverse call on a
    // new thread.
    static void ReactReverseCall(const std::string& entry, const std::string& matchClass, const std::string& matchMethod,
                                 const std::string& className, const std::string& methodName,
                                 const std::vector<std::string>& pairs = {}) {
        std::vector<const char*> flat;
        for (const auto& p : pairs) flat.push_back(p.c_str());
        ORV_TEST_CONTROL(ZaruzerCtlReactReverseCall)(entry.c_str(), matchClass.c_str(), matchMethod.c_str(),
                                                     className.c_str(), methodName.c_str(), flat.data(),
                                                     static_cast<int32_t>(pairs.size() / 2));
    }
#undef ORV_TEST_CONTROL
};

}  // namespace testsupport
