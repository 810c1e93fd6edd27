#pragma once
// A draggable UI object: a drag spawns a copy of copyPrefab (from the object pool) under
// container that follows the pointer in renderCam's view and lets raycasts through to the
// objects under it; scripts hear of the copy at the begin and the end and decide its fate.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Camera.h"
#include "engine/Transform.h"
#include "engine/ui/EventHandlers.h"

namespace Orv {

class UIDragable : public engine::Behaviour,
                   public engine::ui::IBeginDragHandler,
                   public engine::ui::IDragHandler,
                   public engine::ui::IEndDragHandler {
public:
    ORV_CALLBACK_TYPE(VoidDelegate, "Orv.UIDragable.VoidDelegate", void(std::shared_ptr<engine::GameObject> obj));

    std::string GetTypeName() const override { return "UIDragable"; }

    // Each may be null (no callback).
    std::shared_ptr<VoidDelegate> beginHandler;
    std::shared_ptr<VoidDelegate> endHandler;
    std::shared_ptr<engine::GameObject> copyPrefab;
    std::shared_ptr<engine::Transform> container;
    std::shared_ptr<engine::Camera> renderCam;

    void OnBeginDrag(const engine::ui::PointerEventPtr& eventData) override;
    void OnDrag(const engine::ui::PointerEventPtr& eventData) override;
    void OnEndDrag(const engine::ui::PointerEventPtr& eventData) override;

    // The last copy (kept until the next drag begins).
    std::shared_ptr<engine::GameObject> copy() const { return m_copy; }

private:
    void FollowPointer(const engine::ui::PointerEventPtr& eventData);
    std::shared_ptr<engine::GameObject> m_copy;
    std::shared_ptr<engine::RectTransform> m_copyRect;
};

}  // namespace Orv
