#pragma once
// A booted engine, the pool manager started, and templates whose objects record the pool's
// messages and their own end in one event list.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "app/PoolManager.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"

namespace pooltest {

inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Records "spawned <object>", "despawned <object>" and "destroyed <object>".
class Probe : public engine::Behaviour {
public:
    Probe() {
        RegisterMessage("OnSpawned", [this](const std::any&) { Events().push_back("spawned " + GetName()); });
        RegisterMessage("OnDespawned", [this](const std::any&) { Events().push_back("despawned " + GetName()); });
    }
    std::string GetTypeName() const override { return "PoolProbe"; }

protected:
    void OnDestroy() override { Events().push_back("destroyed " + GetName()); }
};

inline void RegisterProbe() { engine::ComponentRegistry::Register<Probe>("PoolProbe"); }

// A template `name` with a probe, and a child "Child" with one.
inline std::shared_ptr<engine::GameObject> MakeTemplate(const std::string& name) {
    auto root = engine::GameObject::Create(name);
    engine::MarkTemplate(root);
    root->AddComponent<Probe>();
    engine::CreateChild(root, "Child")->AddComponent<Probe>();
    return root;
}

inline int Count(const std::string& event) {
    int n = 0;
    for (const auto& e : Events()) n += e == event;
    return n;
}

class PoolFixture : public ::testing::Test {
protected:
    // Frames of half a second: every time below adds up exactly.
    static constexpr float kDt = 0.5f;

    void SetUp() override {
        RegisterProbe();
        Events().clear();
        pm = Orv::PoolManager::Instance();
        tmpl = MakeTemplate("Spark");
    }

    void Frames(int n) { f.Steps(n, kDt); }
    void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }
    double Now() const { return engine::Time::realtimeSinceStartup(); }

    // Steps to the frame of the next check: a fresh warmed copy becomes idle there.
    void ToNextCheck() {
        auto probe = MakeTemplate("CheckProbe" + std::to_string(++m_probes));
        pm->WarmPool(probe, 1);
        auto copy = pm->PoolOf(probe)->GetObjPoolContainerList().front()->Item();
        for (int i = 0; i < 100 && !pm->IsIdle(copy); ++i) Frames(1);
        ASSERT_TRUE(pm->IsIdle(copy));
    }

    testsupport::FrameDriver f;
    std::shared_ptr<Orv::PoolManager> pm;
    std::shared_ptr<engine::GameObject> tmpl;

private:
    int m_probes = 0;
};

}  // namespace pooltest
