#include "DoRichTextFade.h"

#include <cmath>

#include "engine/GameObject.h"

namespace Orv {

void DoRichTextFade::SetAlpha(float alpha) {
    m_alpha = alpha;
    if (auto g = GetComponent<engine::ui::Graphic>()) g->SetVerticesDirty();
}

void DoRichTextFade::ModifyMesh(engine::ui::MeshBuilder& mesh) {
    // Values outside 0..1 (or not a number) are held to the channel's range instead of wrapping.
    float scaled = m_alpha * 255.0f;
    if (!(scaled > 0)) scaled = 0;
    if (scaled > 255) scaled = 255;
    const auto a = static_cast<uint8_t>(scaled);
    engine::ui::UIVertex v;
    for (int i = 0; i < mesh.currentVertCount(); ++i) {
        mesh.PopulateUIVertex(v, i);
        v.color.a = a;
        mesh.SetUIVertex(v, i);
    }
}

}  // namespace Orv
