#pragma once
// Fills the text (and the text mesh) of its object from the language table when it wakes,
// by the key set on the component in the scene or template.
#include <memory>
#include <string>

#include "engine/Component.h"

namespace engine {
class Transform;
}
namespace engine::ui {
class Text;
}

namespace Orv {

class LangLabel : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "LangLabel"; }
    // Makes the component type known to templates (field "langKey").
    static void RegisterType();

    std::string langKey;

    // Both do nothing.
    void SetI18nLabel(const std::shared_ptr<engine::ui::Text>& text) { (void)text; }

protected:
    void Awake() override;
    void Start() override {}

private:
    std::string TextOrWarn() const;

    std::weak_ptr<engine::ui::Text> m_text;
    std::weak_ptr<engine::Transform> m_trans;
};

}  // namespace Orv
