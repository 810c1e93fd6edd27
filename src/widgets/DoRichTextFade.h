#pragma once
// Fades a UI text by its vertex alpha: every vertex of the text's mesh gets Alpha x 255
// (truncated) as its alpha when the text is redrawn; setting Alpha asks for the redraw.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"

namespace Orv {

class DoRichTextFade : public engine::Behaviour, public engine::ui::IMeshModifier {
public:
    std::string GetTypeName() const override { return "DoRichTextFade"; }

    float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha);

    void ModifyMesh(engine::ui::MeshBuilder& mesh) override;

private:
    float m_alpha = 1;
};

}  // namespace Orv
