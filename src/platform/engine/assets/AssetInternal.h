#pragma once
// Internal to the asset stand-in: what the bundle cache asks of the other parts.
#include <functional>
#include <memory>

#include "../Component.h"
#include "../Object.h"

namespace engine::assetdetail {

// Whether anything besides `cacheHolders` holders of the root (and the tree's own structure
// and references between its objects) holds an object of the template tree at `root`. For an
// asset that is no object tree: whether it has holders besides `cacheHolders`.
bool InUseOutsideCache(const std::shared_ptr<Object>& root, long cacheHolders);

// Watches a component made from content or by a copy, so its reference fields are cleared
// once it is destroyed (ReleaseDestroyedReferences).
void WatchReferences(const std::shared_ptr<Component>& component);

// Destroys an asset; a template's tree lets go of the references among its objects too.
void DestroyAsset(const std::shared_ptr<Object>& asset);

// The moment an engine operation was asked for. Its answer must come in a later frame than the
// one it was asked in: a frame has passed once the frame counter or the clock has moved on (the
// counter moves at the end of a frame, the clock at the start of the next).
struct FrameStamp {
    int frame;
    double realtime;
    static FrameStamp Now();
    bool Passed() const;
};

// Runs `fn` on the main thread in the update phase of a frame after `asked`. Any thread may
// call it.
void PostToLaterFrame(FrameStamp asked, std::function<void()> fn);

}  // namespace engine::assetdetail
