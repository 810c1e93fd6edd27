#pragma once
// The looping list view: a scrolling list that recycles a few item views for many entries.
#include <string>

#include "engine/Component.h"

namespace listview {

class LoopListView : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "LoopListView"; }
};

}  // namespace listview
