#pragma once
// A group setting of the UI objects below it: their drawn opacity and whether raycasts may hit
// them. A group that lets raycasts through hides every graphic below it from the dispatcher,
// so the objects behind keep receiving the pointer (a dragged copy, for example). Groups nest:
// the first one that ignores its parents' groups ends the search upward.
#include <memory>
#include <string>

#include "../Component.h"

namespace engine {

class Transform;

class CanvasGroup : public Behaviour {
public:
    std::string GetTypeName() const override { return "CanvasGroup"; }

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Whether the groups over a transform (its own object's included) let raycasts hit it.
    static bool BlocksRaycastsAt(const Transform& t);
    // The product of the groups' alphas over a transform.
    static float AlphaAt(const Transform& t);
};

}  // namespace engine
