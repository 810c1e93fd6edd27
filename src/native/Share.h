#pragma once
// Sharing through the platform's social services: reports the end of a share, a like and an
// invitation to scripts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/Error.h"
#include "collections/StringDictionary.h"
#include "engine/Delegate.h"

namespace Orv {

class Share {
public:
    static constexpr const char* ZARUzerDLL = "zaruzer";
    using Text = std::optional<std::string>;
    using Dictionary = std::shared_ptr<collections::StringDictionary>;

    // Announces the service, initialises the library's sharing service and hands it the three
    // report functions (every object does; only the registry's callbacks are consulted).
    Share();

    // The main-thread dispatch of events 46 to 48 to the registry's object's callbacks.
    static void Operate(ErrorPtr error, int32_t eventType);

    void Prepare();
    bool IsDefault();
    void ShareText(const Text& text, int32_t scene);
    void ShareImage(const Text& shareImage, const Text& thumbImage, const Text& tagName, const Text& description,
                    const Text& title, const Text& messageExt, const Text& action, int32_t scene, int32_t shareType);
    void ShareMusic(const Text& musicURL, const Text& dataURL, const Text& description, const Text& title,
                    const Text& thumbImage, int32_t scene);
    void ShareVideo(const Text& videoURL, const Text& description, const Text& title, const Text& thumbImage, int32_t scene);
    void ShareLink(const Text& urlstring, const Text& tagName, const Text& description, const Text& title,
                   const Text& thumbImage, int32_t scene);
    // A null dictionary passes the handle 0.
    void ShareLike(const Dictionary& paras);
    void ShareInvite(const Text& appLinkURL, const Text& descp, const Text& imgUrlOrPath, const Dictionary& paras);

    // The library's reports, on its threads: each makes its record and queues it.
    static void CShareDidShareFinish(const char* error, int32_t code);
    static void CShareDidLikeFinish(const char* error, int32_t code);
    static void CShareDidInviteFinish(const char* error, int32_t code);

    ORV_CALLBACK_TYPE(DidShareFinish, "Orv.Share.DidShareFinish", void(ErrorPtr error));
    ORV_CALLBACK_TYPE(DidLikeFinish, "Orv.Share.DidLikeFinish", void(ErrorPtr error));
    ORV_CALLBACK_TYPE(DidInviteFinish, "Orv.Share.DidInviteFinish", void(ErrorPtr error));

    // Each may be unset (null).
    std::shared_ptr<DidShareFinish> DidShareFinishCallback() const { return m_didShareFinish; }
    void SetDidShareFinishCallback(std::shared_ptr<DidShareFinish> v) { m_didShareFinish = std::move(v); }
    std::shared_ptr<DidLikeFinish> DidLikeFinishCallback() const { return m_didLikeFinish; }
    void SetDidLikeFinishCallback(std::shared_ptr<DidLikeFinish> v) { m_didLikeFinish = std::move(v); }
    std::shared_ptr<DidInviteFinish> DidInviteFinishCallback() const { return m_didInviteFinish; }
    void SetDidInviteFinishCallback(std::shared_ptr<DidInviteFinish> v) { m_didInviteFinish = std::move(v); }

private:
    std::shared_ptr<DidShareFinish> m_didShareFinish;
    std::shared_ptr<DidLikeFinish> m_didLikeFinish;
    std::shared_ptr<DidInviteFinish> m_didInviteFinish;
};

}  // namespace Orv
