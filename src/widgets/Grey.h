#pragma once
// Greys out a UI element: puts the grey material on every image under the component's object
// (collected when it wakes) or takes it off again.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {
class Material;
}
namespace engine::ui {
class Image;
}

namespace Orv {

class Grey : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "Grey"; }

    // The grey material (null: SetGrey only records the flag).
    std::shared_ptr<engine::Material> greyMats;

    void SetGrey(bool isGrey);
    bool isGrey() const { return m_isGrey; }

protected:
    void Awake() override;

private:
    std::vector<std::weak_ptr<engine::ui::Image>> m_images;
    bool m_isGrey = false;
};

}  // namespace Orv
