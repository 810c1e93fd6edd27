#pragma once
// Depth order of skeletal objects on canvases: at each fixed step the listed objects are
// sorted by world height, highest first, and their canvases get sorting orders from
// minSortingOrder up, so the lowest object draws on top. A listed object that was destroyed
// leaves the list before the sort; one without a canvas is sorted but given no order.
//
// SpineCenter only carries a centre offset that scripts read and write.
#include <memory>
#include <vector>

#include "engine/Component.h"

namespace engine {
class GameObject;
}

class SpineObjSortCtrl : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "SpineObjSortCtrl"; }

    int minSortingOrder = 11000;
    std::vector<std::shared_ptr<engine::GameObject>> spineObjList;

    // Gives the object a canvas (its own, or a new one) that overrides sorting, and lists it
    // (again, when already listed).
    void AddSpineObj(const std::shared_ptr<engine::GameObject>& obj);
    // Takes the first occurrence out of the list; nothing when not listed.
    void RemoveSpineObj(const std::shared_ptr<engine::GameObject>& obj);
    // The sort itself (the fixed step runs it).
    void SortObj();

protected:
    void FixedUpdate() override;
};

namespace Orv {

class SpineCenter : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "SpineCenter"; }
    float x = 0;
    float y = 0;
};

// Registers the component types of the presentation helpers (once).
void RegisterPresentationTypes();

}  // namespace Orv
