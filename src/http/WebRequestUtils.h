#pragma once
// Plain GETs for scripts through the engine's web request: the body as text or bytes in a
// callback on the main thread; a failed request gives "" or null. A single component that
// makes itself on first use.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "scripting/StdActions.h"

namespace Orv {

class WebRequestUtils : public engine::Behaviour {
public:
    static std::shared_ptr<WebRequestUtils> s_instance;
    static std::shared_ptr<WebRequestUtils> Instance();

    std::string GetTypeName() const override { return "WebRequestUtils"; }

    // Start the fetch as a routine on this component.
    void RequestGetText(const std::optional<std::string>& url, std::shared_ptr<Std::Action_string> callback);
    void RequestGetData(const std::optional<std::string>& url, std::shared_ptr<Std::Action_bytes> callback);
    // The fetch as a routine not yet started.
    std::shared_ptr<engine::IEnumerator> GetText(std::optional<std::string> url,
                                                 std::shared_ptr<Std::Action_string> callback);
    std::shared_ptr<engine::IEnumerator> GetData(std::optional<std::string> url,
                                                 std::shared_ptr<Std::Action_bytes> callback);

protected:
    void Awake() override;
};

}  // namespace Orv
