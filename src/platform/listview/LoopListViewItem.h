#pragma once
// One item view of the looping list view, shown for one entry at a time.
#include <string>

#include "engine/Component.h"

namespace listview {

class LoopListViewItem : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "LoopListViewItem"; }
};

}  // namespace listview
