#pragma once
// The badge (red dot) bridge: a badge-state text handed in from any thread reaches the one
// action scripts set, on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "app/Runloop.h"
#include "scripting/StdActions.h"

namespace Orv {

class RedDotBrige {
public:
    // The single bridge, made on first use.
    static std::shared_ptr<RedDotBrige> Instance();

    // Called with each badge state; null when unset.
    std::shared_ptr<Std::Action_string> OnRedChange;

    // Any thread: queues the text for the main thread's next pass.
    void CRedDotStateCallBack(const std::optional<std::string>& jsonData);

    // One badge state on its way to the main thread.
    class RedEvent : public RunloopObserver {
    public:
        // Hands the text, unread, to the single bridge's action; an error it raises is left to
        // the run loop.
        void Operate() override;
        virtual void SetData(const std::optional<std::string>& data) { _redData = data; }
        std::string ToString() const override { return "Orv.RedDotBrige.RedEvent"; }

    private:
        std::optional<std::string> _redData;
    };

private:
    static std::shared_ptr<RedDotBrige> _instance;
};

}  // namespace Orv
