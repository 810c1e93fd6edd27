#pragma once
// Skeleton data as the runtime reads it from a skeleton data asset: the animations (name and
// duration) and the user-event definitions. The asset holds a small JSON form:
//
//   {"animations": [{"name": "idle", "duration": 1.5}, ...],
//    "events": [{"name": "hit", "int": 0, "float": 0, "string": ""}, ...]}
//
// Either list may be missing (the data then has no such list); anything else that is not of
// this form is not skeleton data.
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SkeletonDataAsset;
}

namespace skeleton {

struct Animation {
    std::string name;
    float duration = 0;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class SkeletonData {
public:
    // Null when the data has no such list.
    std::shared_ptr<std::vector<std::shared_ptr<Animation>>> animations;
    std::shared_ptr<std::vector<std::shared_ptr<EventData>>> events;

    // The animation of that name, or null.
    std::shared_ptr<Animation> FindAnimation(const std::string& name) const;

    // Reads the JSON form; null for text that is not skeleton data, with an error logged unless
    // quiet.
    static std::shared_ptr<SkeletonData> Read(const std::string& text, bool quiet);
};

// The skeleton data of an asset (read once and kept with it); null for a null asset or one
// that does not hold skeleton data (an error logged unless quiet).
std::shared_ptr<SkeletonData> GetSkeletonData(const std::shared_ptr<engine::SkeletonDataAsset>& asset, bool quiet);

}  // namespace skeleton
