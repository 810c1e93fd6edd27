/*
 * Presses move through two lists: QueuePress fills one, and RunPass moves it into the other, from
 * which Button takes its answers while the handlers run. The controls recorded on the way replace
 * the last pass only once the handlers are done. All of this lives in one shared state, whose flag
 * makes Button work only inside a pass.
 */
#include "GUI.h"

#include <algorithm>
#include <utility>

#include "Component.h"
#include "World.h"

namespace engine {

namespace {

struct Handler {
    int64_t token;
    std::weak_ptr<Behaviour> owner;
    std::function<void()> fn;
};

struct State {
    std::vector<Handler> handlers;
    int64_t nextToken = 1;
    std::vector<std::string> queued;   // presses for the next pass
    std::vector<std::string> current;  // presses this pass may still claim
    std::vector<GUI::Control> pass;
    std::vector<GUI::Control> last;
    bool inPass = false;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

bool GUI::Button(const std::string& label) {
    State& s = S();
    if (!s.inPass) return false;
    // The controls recorded so far give the row: with two before it, a button sits at y = 60.
    const float y = static_cast<float>(s.pass.size()) * kButtonHeight;
    s.pass.push_back({label, Rect{0, y, kButtonWidth, kButtonHeight}});
    auto it = std::find(s.current.begin(), s.current.end(), label);
    if (it == s.current.end()) return false;
    // One press answers one button, so a second button with the same label needs a second queued
    // press.
    s.current.erase(it);
    return true;
}

void GUI::QueuePress(const std::string& label) { S().queued.push_back(label); }

const std::vector<GUI::Control>& GUI::LastPass() { return S().last; }

int64_t GUI::AddHandler(const std::shared_ptr<Behaviour>& owner, std::function<void()> fn) {
    State& s = S();
    const int64_t token = s.nextToken++;
    s.handlers.push_back({token, owner, std::move(fn)});
    return token;
}

void GUI::RemoveHandler(int64_t token) {
    auto& h = S().handlers;
    h.erase(std::remove_if(h.begin(), h.end(), [token](const Handler& x) { return x.token == token; }), h.end());
}

void GUI::RunPass() {
    State& s = S();
    // Taking the queue before any handler runs makes a press queued by a handler wait for the next
    // pass.
    s.current = std::move(s.queued);
    s.queued.clear();
    s.pass.clear();
    s.inPass = true;
    // A handler may add or remove handlers: run over a copy, skipping the removed ones.
    const auto handlers = s.handlers;
    for (const auto& h : handlers) {
        auto owner = h.owner.lock();
        // Tested just before each call, so a handler that disables a later owner silences it in
        // this same pass.
        if (!owner || !IsAlive(owner) || !owner->isActiveAndEnabled()) continue;
        const bool stillThere = std::any_of(s.handlers.begin(), s.handlers.end(),
                                            [&](const Handler& x) { return x.token == h.token; });
        if (stillThere) World::Guarded(h.fn);
    }
    s.inPass = false;
    s.current.clear();
    s.last = std::move(s.pass);
    s.pass.clear();
}

// The token counter keeps running, so a token from before the reset cannot remove a handler added
// after it.
void GUI::Reset() {
    State& s = S();
    s.handlers.clear();
    s.queued.clear();
    s.current.clear();
    s.pass.clear();
    s.last.clear();
    s.inPass = false;
}

}  // namespace engine
