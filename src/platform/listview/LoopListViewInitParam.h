#pragma once
// The looping list view's start-up settings. InitListView copies the values it is given, so a
// parameter object may be changed or shared afterwards without touching a started list.
#include <memory>

namespace listview {

class LoopListViewInitParam {
public:
    // Below this release speed (pixels per second along the list) the list snaps to an item.
    float mSnapVecThreshold = 145;
    // The fastest a snap moves the list (pixels per second), unless a target names its own.
    float mSnapMoveDefaultMaxAbsVec = 3400;
    // About how long a snap takes (seconds); 0 or less snaps at once.
    float mSmoothDumpRate = 0.3f;
    // A snap ends when the item is this close (pixels) to the snap centre.
    float mSnapFinishThreshold = 0.1f;

    // A fresh object holding the defaults.
    static std::shared_ptr<LoopListViewInitParam> CopyDefaultInitParam() {
        return std::make_shared<LoopListViewInitParam>();
    }
};

}  // namespace listview
