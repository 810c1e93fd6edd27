/*
 * Collects the lifecycle calls of engine behaviours as text, so that a test can compare their
 * exact order. Each hook of the behaviour passes its name to one of two helpers, which write
 * "tag.name" into the journal and then run an optional callback. The journal is held by shared
 * pointer, so several recorders and the test itself can write into one sequence and read it after
 * a behaviour is gone.
 */
#pragma once
// A behaviour that writes each lifecycle call into a shared journal.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    std::string Joined() const {
        std::string out;
        for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
        return out;
    }
};

class Recorder : public engine::Behaviour {
public:
    Recorder(std::shared_ptr<Journal> j, std::string tag) : m_j(std::move(j)), m_tag(std::move(tag)) {}
    std::string GetTypeName() const override { return "Recorder"; }
    std::function<void(const std::string&)> onCall;  // runs inside a lifecycle call, by name
    bool recordFrames = true;                       // Update/LateUpdate/FixedUpdate lines

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Frame("Update"); }
    void LateUpdate() override { Frame("LateUpdate"); }
    void FixedUpdate() override { Frame("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("Quit"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }

private:
    // The line goes in before onCall runs, so whatever the callback causes is journaled after the
    // call that caused it.
    void Note(const std::string& what) {
        m_j->Add(m_tag + "." + what);
        if (onCall) onCall(what);
    }
    // Turning recordFrames off silences only the journal; onCall still runs for per-frame calls.
    void Frame(const std::string& what) {
        if (recordFrames) m_j->Add(m_tag + "." + what);
        if (onCall) onCall(what);
    }
    std::shared_ptr<Journal> m_j;
    std::string m_tag;
};
