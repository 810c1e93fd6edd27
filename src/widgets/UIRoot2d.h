#pragma once
// The persistent UI root of the first scene, with its five layers. It registers itself when it
// wakes and survives scene loads.
#include <memory>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace Orv {

class UIRoot2d : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "UIRoot2d"; }

    static std::shared_ptr<UIRoot2d> Instance() { return engine::IsAlive(m_s_instance) ? m_s_instance : nullptr; }
    // The reference resolution of the canvas scaler on the root's object ((0, 0) without one).
    engine::Vector2 ReferenceResolution() const;

    std::shared_ptr<engine::GameObject> rootLayer;
    std::shared_ptr<engine::GameObject> lowPriorityLayer;
    std::shared_ptr<engine::GameObject> midPriorityLayer;
    std::shared_ptr<engine::GameObject> highPriorityLayer;
    std::shared_ptr<engine::GameObject> highestPriorityLayer;
    std::shared_ptr<engine::GameObject> black;
    std::shared_ptr<engine::GameObject> debugConsole;

protected:
    void Awake() override;

private:
    static std::shared_ptr<UIRoot2d> m_s_instance;
};

}  // namespace Orv
