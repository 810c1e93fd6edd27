/*
 * Tests the bridge between native code and static Java methods in both directions. A forward call
 * names a class and method, carries an optional dictionary through the library and returns the
 * answer, or raises, on the spot. A reverse call may come from any thread; it is queued on the run
 * loop and reaches the target registered for its class and method at the next frame step. Forward
 * tests therefore check results directly, while reverse tests step a frame first and then read the
 * results and the log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "ZaruzerControl.h"
#include "app/Runloop.h"
#include "java/JavaHost.h"
#include "native/KelDirectoryStringString.h"
#include "native/NativeBridge.h"

using Orv::NativeBridge;
using Orv::StringDictionary;
using testing::HasSubstr;
using testsupport::Zaruzer;

// Six calls are made and three reach OnCall. The unknown class, the unknown method and the
// throwing target each leave a log line, and none of them keeps the later calls from running.
TEST(NativeBridge, ReverseCallsRunOnTheMainThreadByClassAndMethodName) {
    testsupport::FrameDriver f;
    testsupport::LogCapture log;
    Orv::Runloop::Instance();
    std::vector<StringDictionary> got;
    // The target gets the dictionary by reference, so the test stores a copy that stays valid
    // after the call.
    NativeBridge::RegisterReverseTarget("Orv.Target", "OnCall", [&](StringDictionary& d) { got.push_back(d); });
    NativeBridge::RegisterReverseTarget("Orv.Target", "Fails", [](StringDictionary&) { throw std::runtime_error("target failed"); });

    std::thread a([] { NativeBridge::OnReverseCall("Orv.Target", "OnCall", {{"k", "1"}}); });
    // Joining before the next call starts fixes the order in which the calls are queued, so the
    // results can be checked by position.
    a.join();
    std::thread b([] { NativeBridge::OnReverseCall("Orv.Target", "OnCall", {}); });
    b.join();
    NativeBridge::OnReverseCall("Orv.Missing", "OnCall", {});
    NativeBridge::OnReverseCall("Orv.Target", "Nope", {});
    NativeBridge::OnReverseCall("Orv.Target", "Fails", {});
    NativeBridge::OnReverseCall("Orv.Target", "OnCall", {{"after", "failure"}});
    // Calls made on the main thread are queued too and do not run at once, so nothing has arrived
    // yet.
    EXPECT_TRUE(got.empty());
    f.Step();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (StringDictionary{{"k", "1"}}));
    EXPECT_TRUE(got[1].empty());
    EXPECT_EQ(got[2], (StringDictionary{{"after", "failure"}}));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "NativeBridge class not found Orv.Missing"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "NativeBridge method not found Nope"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "target failed"));
}

// Unlike the test above, the calls enter through the library's callback, so this also covers Init
// and the conversion of the library's dictionary.
TEST(NativeBridge, TheLibrarysReverseCallsComeFromItsThreadsWithTheDictionaryInOrder) {
    testsupport::FrameDriver f;
    testsupport::LogCapture log;
    Orv::Runloop::Instance();
    // Before Init the library holds no callback, so firing reports false. This has to come ahead
    // of Init to mean anything.
    EXPECT_FALSE(Zaruzer::FireReverseCall(true, "Orv.Target", "OnCall", {}));  // nothing registered yet
    NativeBridge::Init();
    EXPECT_TRUE(Zaruzer::HasCallback("CNativeBridgeSetCallback", 0));
    std::vector<std::pair<std::string, StringDictionary>> got;
    NativeBridge::RegisterReverseTarget("Orv.Target", "OnCall", [&](StringDictionary& d) { got.emplace_back("call", d); });
    NativeBridge::RegisterReverseTarget("Orv.Target", "Other", [&](StringDictionary& d) { got.emplace_back("other", d); });

    // The keys are deliberately out of alphabetical order: a sorted container would deliver alpha
    // first. The absent value has to stay absent and not become empty text.
    EXPECT_TRUE(Zaruzer::FireReverseCall(true, "Orv.Target", "OnCall", {{"zeta", "1"}, {"alpha", std::nullopt}}));
    EXPECT_TRUE(Zaruzer::FireReverseCall(true, "Orv.Target", "Other", {}));
    // Null names are accepted and treated as empty, so these two calls end in the ordinary
    // not-found lines with nothing after the last space.
    EXPECT_TRUE(Zaruzer::FireReverseCall(true, nullptr, "OnCall", {}));
    EXPECT_TRUE(Zaruzer::FireReverseCall(false, "Orv.Target", nullptr, {}));
    EXPECT_TRUE(got.empty());
    f.Step();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, "call");
    EXPECT_EQ(got[0].second, (StringDictionary{{"zeta", "1"}, {"alpha", std::nullopt}}));
    EXPECT_EQ(got[1].first, "other");
    EXPECT_TRUE(got[1].second.empty());
    EXPECT_TRUE(log.Has(engine::LogType::Log, "NativeBridge class not found "));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "NativeBridge method not found "));
    // Each dictionary created for the calls has to be released again, including those whose class
    // or method was not found.
    EXPECT_EQ(Zaruzer::DictionariesLive(), 0);
}

// One Java method is registered for each kind of result, and each is read through the call form of
// that kind.
TEST(NativeBridge, ForwardCallsReachTheJavaSideAndAnswerInTheirKind) {
    java::JavaHost::RegisterStatic("com/orv/T", "int", [](const java::StringMap&) { return java::Value::Int(-7); });
    java::JavaHost::RegisterStatic("com/orv/T", "float", [](const java::StringMap&) { return java::Value::Float(1.5f); });
    // 1LL << 40 is 1099511627776, too large for 32 bits, so a result narrowed on the way would
    // fail. The 1.5 and 0.25 used nearby are exact in binary, which makes plain equality fit.
    java::JavaHost::RegisterStatic("com/orv/T", "long", [](const java::StringMap&) { return java::Value::Long(1LL << 40); });
    java::JavaHost::RegisterStatic("com/orv/T", "double", [](const java::StringMap&) { return java::Value::Double(0.25); });
    java::JavaHost::RegisterStatic("com/orv/T", "bool", [](const java::StringMap&) { return java::Value::Bool(true); });
    java::JavaHost::RegisterStatic("com/orv/T", "null", [](const java::StringMap&) { return java::Value::String(std::nullopt); });
    // Writes the pairs in the order they arrive. For b then a it returns "b=2;a=1;", where a
    // sorted dictionary would give a first.
    java::JavaHost::RegisterStatic("com/orv/T", "echo", [](const java::StringMap& a) {
        std::string s;
        for (const auto& [k, v] : a) s += k + "=" + v.value_or("null") + ";";
        return java::Value::String(s);
    });
    java::JavaHost::RegisterStatic("com/orv/T", "void", [](const java::StringMap&) { return java::Value{}; });
    auto two = std::make_shared<StringDictionary>(StringDictionary{{"b", "2"}, {"a", "1"}});
    EXPECT_EQ(NativeBridge::CallStaticIntMethod("com/orv/T", "int", nullptr), -7);
    EXPECT_EQ(NativeBridge::CallStaticFloatMethod("com/orv/T", "float", nullptr), 1.5f);
    EXPECT_EQ(NativeBridge::CallStaticLongMethod("com/orv/T", "long", nullptr), 1LL << 40);
    EXPECT_EQ(NativeBridge::CallStaticDoubleMethod("com/orv/T", "double", nullptr), 0.25);
    EXPECT_TRUE(NativeBridge::CallStaticBoolMethod("com/orv/T", "bool", nullptr));
    // A null Java string comes back as no value, distinct from an empty string.
    EXPECT_EQ(NativeBridge::CallStaticStringMethod("com/orv/T", "null", nullptr), std::nullopt);
    EXPECT_EQ(NativeBridge::CallStaticStringMethod("com/orv/T", "echo", two), std::optional<std::string>("b=2;a=1;"));
    NativeBridge::CallStaticVoidMethod("com/orv/T", "void", nullptr);
    // The Kel form takes the other dictionary type but ends in the same library function, as the
    // two recorded void calls below show. Its null value is still null on the Java side.
    auto kel = std::make_shared<Orv::KelDirectoryStringString>();
    kel->Add("x", std::nullopt);
    NativeBridge::CallStaticVoidMethodByKel("com/orv/T", "void", kel);
    EXPECT_EQ(java::JavaHost::CallsTo("com/orv/T", "void").back().args, (StringDictionary{{"x", std::nullopt}}));
    const auto calls = Zaruzer::Calls("CNativeBridgeCallStaticVoid");
    EXPECT_EQ(calls, (std::vector<std::string>{"CNativeBridgeCallStaticVoidMethod(\"com/orv/T\", \"void\", 0)",
                                               "CNativeBridgeCallStaticVoidMethod(\"com/orv/T\", \"void\", {x=null})"}));
    // Index 1 is the echo call, since the "null" method was the first string call.
    EXPECT_EQ(Zaruzer::Calls("CNativeBridgeCallStaticString")[1],
              "CNativeBridgeCallStaticStringMethod(\"com/orv/T\", \"echo\", {b=2, a=1})");
}

// Both failures come out as a runtime_error whose text carries the Java cause: NoSuchMethodError
// with the method's name when it is not registered, or the message of the exception that the
// method threw.
TEST(NativeBridge, AMissingOrThrowingJavaMethodRaisesToTheCaller) {
    java::JavaHost::RegisterStatic("com/orv/T", "throws", [](const java::StringMap&) -> java::Value {
        throw java::JavaException("java.lang.IllegalStateException: not now");
    });
    try {
        NativeBridge::CallStaticStringMethod("com/orv/T", "missing", nullptr);
        // Reached only if the call returns normally; FAIL then ends the test, so a missing
        // exception cannot pass unnoticed.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("NoSuchMethodError"));
        EXPECT_THAT(e.what(), HasSubstr("missing"));
    }
    try {
        NativeBridge::CallStaticIntMethod("com/orv/T", "throws", nullptr);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("not now"));
    }
    // Nothing stays pending for the next call.
    java::JavaHost::RegisterStatic("com/orv/T", "fine", [](const java::StringMap&) { return java::Value::Int(1); });
    EXPECT_EQ(NativeBridge::CallStaticIntMethod("com/orv/T", "fine", nullptr), 1);
}

// The plain forms accept a null dictionary and send 0, but the Kel forms throw invalid_argument.
// The empty call list proves that the check comes before the library is touched.
TEST(NativeBridge, TheKelFormsRefuseNilBeforeTheLibrary) {
    EXPECT_THROW(NativeBridge::CallStaticVoidMethodByKel("c", "m", nullptr), std::invalid_argument);
    EXPECT_THROW(NativeBridge::CallStaticBoolMethodByKel("c", "m", nullptr), std::invalid_argument);
    EXPECT_TRUE(Zaruzer::Calls("CNativeBridge").empty());
}
