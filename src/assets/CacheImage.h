#pragma once
// Downloads images for scripts and keeps a PNG copy of each in the writable folder under an
// identifier the script chooses; when a later download of the identifier fails, the copy is
// delivered instead. Results reach the one callback set with Cache, as the Base64 text of the
// image bytes with the image's width and height. Main thread only.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Events.h"
#include "engine/Routine.h"

namespace Orv {

class CacheImage : public std::enable_shared_from_this<CacheImage> {
public:
    // (base64, width, height).
    using CacheEvent = engine::EventActionStringIntInt;

    // The shared instance, made by the first Cache.
    static std::shared_ptr<CacheImage> instences;
    // The result callback; each result goes to the one set when the result is ready.
    static std::shared_ptr<CacheEvent> cacheEvent;

    // Sets `path` (the writable data folder) and `name`.
    CacheImage();

    // Stores the callback and the component the downloads run on (both replace earlier ones);
    // returns the shared instance, made on the first call.
    static std::shared_ptr<CacheImage> Cache(const std::shared_ptr<engine::Behaviour>& mb,
                                             std::shared_ptr<CacheEvent> callback);

    // Starts SlectLoadTexture on the runner; nothing without a live runner or for an
    // identifier that is not a plain file name.
    void DownLoad(const std::string& url, const std::string& identifyId);

    // The routines. Each does nothing for an identifier that is not a plain file name.
    // The network load for a URL, the local load for an empty one.
    engine::Coroutine SlectLoadTexture(std::string url, std::string identifyId);
    // Downloads the URL, stores the PNG copy and delivers; on a failed download delivers the
    // stored copy when there is one.
    engine::Coroutine LoadNetWorkTexture(std::string url, std::string identifyId);
    // Delivers the stored copy (the URL is not used). A missing or unreadable copy delivers ""
    // with width and height 0.
    engine::Coroutine LoadLocalTexture(std::string url, std::string identifyId);
    // Cache first: nothing for an empty URL, the local load when the copy exists, else the
    // network load.
    engine::Coroutine LoadTexture(std::string url, std::string identifyId);

    // True for a plain file name: no '/', '\' or NUL, and neither "." nor "..".
    static bool IsPlainIdentifier(const std::string& identifyId);
    // `path` joined with the identifier's file name.
    std::string CacheFilePath(const std::string& identifyId) const;

    const std::string path;
    const std::string name = "{0}.png";

private:
    static std::weak_ptr<engine::Behaviour> s_runner;
};

}  // namespace Orv
