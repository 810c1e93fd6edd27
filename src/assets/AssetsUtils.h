#pragma once
// The asset facade: typed loads of assets by logical path. Loading arrives with the bundle
// loader; until then the facade keeps its lifecycle.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace Orv {

class AssetsUtils : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "AssetsUtils"; }

    static std::shared_ptr<AssetsUtils> Instance();
    // Loads the bundle manifest; the callback (when given) runs when it is loaded.
    void Init(std::function<void()> callback);
    // Clears the atlas container cache and unloads every loaded bundle.
    static void UnloadAll();
    // Reloads the bundle manifest.
    static void InitManifest();

protected:
    void Awake() override;

private:
    static std::shared_ptr<AssetsUtils> s_instance;
};

}  // namespace Orv
