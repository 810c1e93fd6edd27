#pragma once
// Greys out a UI element: puts the grey material on every image of the component's object and
// its active children (collected when it wakes) or takes it off again. The flag (`_isGrey`,
// true unless the template says otherwise) is applied at the wake.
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
    bool GetIsGrey() const { return m_isGrey; }
    // As content sets it; read at the wake.
    bool _isGrey = true;

protected:
    void Awake() override;

private:
    std::vector<std::weak_ptr<engine::ui::Image>> m_images;
    bool m_isGrey = true;
};

}  // namespace Orv
