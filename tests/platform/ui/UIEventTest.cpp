// Widget events: authored calls and run-time listeners, their order, and changes made while an
// event runs.
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/ui/UIEvent.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Records the messages its object receives.
class MessageLog : public Behaviour {
public:
    std::vector<std::string> got;
    // The handler keeps its own copy of the name, so one log can listen for several messages. A
    // float argument is added in brackets with the six decimals of std::to_string, so 2.0f arrives
    // as "OnValue(2.000000)"; for an argument of another type, or none, the bare name is stored.
    void Listen(const std::string& name) {
        RegisterMessage(name, [this, name](const std::any& a) {
            std::string arg;
            // The type is compared first because std::any_cast to a type that is not held throws
            // std::bad_any_cast.
            if (a.type() == typeid(float)) arg = std::to_string(std::any_cast<float>(a));
            got.push_back(name + (arg.empty() ? "" : "(" + arg + ")"));
        });
    }
};

class UIEvents : public ::testing::Test {
protected:
    testsupport::FrameDriver frames;
    // Run-time listeners write here, while authored calls end up in a MessageLog, so a test can
    // tell which of the two ran.
    std::vector<std::string> log;
};

}  // namespace

TEST_F(UIEvents, AuthoredCallsRunFirstThenListenersInTheOrderAdded) {
    auto target = GameObject::Create("Target");
    auto messages = target->AddComponent<MessageLog>();
    messages->Listen("OnValue");
    UIEventFloat e;
    e.SetPersistentCalls({{target, "OnValue"}});
    e.AddListener([&](float v) { log.push_back("a" + std::to_string(static_cast<int>(v))); });
    e.AddListener([&](float v) { log.push_back("b" + std::to_string(static_cast<int>(v))); });
    e.Invoke(2.0f);
    EXPECT_EQ(messages->got, (std::vector<std::string>{"OnValue(2.000000)"}));
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2"}));
}

TEST_F(UIEvents, AuthoredCallsToMissingTargetsOrNamesAreSkipped) {
    auto gone = GameObject::Create("Gone");
    auto kept = GameObject::Create("Kept");
    auto messages = kept->AddComponent<MessageLog>();
    messages->Listen("Ping");
    UIEventVoid e;
    // Three of the four entries can deliver nothing: a target destroyed below, a null target and
    // an empty name. They still count as entries, so the last one keeps index 3, and index 4 is
    // past the end and gives an empty name.
    e.SetPersistentCalls({{gone, "Ping"}, {nullptr, "Ping"}, {kept, ""}, {kept, "Ping"}});
    // Destroyed after the calls were set, so the event has to notice the lost target when it is
    // invoked.
    Object::DestroyImmediate(gone);
    e.Invoke();
    EXPECT_EQ(messages->got, (std::vector<std::string>{"Ping"}));
    EXPECT_EQ(e.GetPersistentEventCount(), 4);
    EXPECT_EQ(e.GetPersistentMethodName(3), "Ping");
    EXPECT_EQ(e.GetPersistentMethodName(4), "");
}

TEST_F(UIEvents, RemovingListenersTakesEveryEqualOneAndLeavesAuthoredCalls) {
    auto target = GameObject::Create("Target");
    auto messages = target->AddComponent<MessageLog>();
    messages->Listen("Ping");
    UIEventVoid e;
    e.SetPersistentCalls({{target, "Ping"}});
    // Kept in a variable so that the same action can be added twice and then named for removal;
    // one RemoveListener takes out both.
    auto a = EventAction0::FromFunction([&] { log.push_back("a"); });
    e.AddListener(a);
    e.AddListener([&] { log.push_back("b"); });
    e.AddListener(a);
    e.RemoveListener(a);
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    e.RemoveAllListeners();
    e.Invoke();
    EXPECT_EQ(log.size(), 1u);
    // The authored call ran in both invocations, also after RemoveAllListeners, while the
    // listeners' log stayed at one entry.
    EXPECT_EQ(messages->got.size(), 2u);
    EXPECT_EQ(e.listenerCount(), 0u);
}

TEST_F(UIEvents, ChangesDuringInvokeSkipRemovedListenersAndDeferAddedOnes) {
    UIEventVoid e;
    // Declared ahead of the first listener, which captures both by reference; "second" is filled
    // in only after that listener is added, but before Invoke reads it.
    EventAction0::Ptr second, added;
    e.AddListener([&] {
        log.push_back("first");
        e.RemoveListener(second);
        added = e.AddListener([&] { log.push_back("added"); });
    });
    second = e.AddListener([&] { log.push_back("second"); });
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    log.clear();
    // Clears out "first" and the deferred "added", so the next part starts with no listeners.
    e.RemoveAllListeners();
    // A listener clearing the list during Invoke stops the others of that run.
    e.AddListener([&] {
        log.push_back("clearer");
        e.RemoveAllListeners();
    });
    e.AddListener([&] { log.push_back("late"); });
    e.Invoke();
    // The second run finds no listeners at all: "clearer" removed itself along with "late", so the
    // log keeps its single entry.
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"clearer"}));
}

TEST_F(UIEvents, AListenerThatThrowsStopsTheRestAndLeavesInvoke) {
    UIEventString e;
    e.AddListener([&](const std::string& s) { log.push_back("1:" + s); });
    e.AddListener([&](const std::string&) { throw std::runtime_error("boom"); });
    e.AddListener([&](const std::string& s) { log.push_back("3:" + s); });
    EXPECT_THROW(e.Invoke("x"), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"1:x"}));
}

template <class D>
std::string NameOf() {
    // TypeName is asked of an object, so an action without entries is built just to read it.
    const D empty(std::vector<typename D::Entry>{});
    return empty.TypeName();
}

TEST_F(UIEvents, ActionTypesCarryTheirScriptNames) {
    EXPECT_EQ(NameOf<EventAction0>(), "Engine.Events.EventAction");
    EXPECT_EQ(NameOf<EventValueAction<float>>(), "Engine.Events.EventAction<float>");
    EXPECT_EQ(NameOf<EventValueAction<std::string>>(), "Engine.Events.EventAction<string>");
    EXPECT_EQ(NameOf<EventValueAction<Vector2>>(), "Engine.Events.EventAction<Vector2>");
}
