#pragma once
// A transparent layer over a page view that turns horizontal swipes into previous-page and
// next-page notices for scripts: a swipe of 150 pixels or more asks for a page, a tap of at
// most 5 pixels each way is a click. With enableEventPass it hands pointer-down and click
// events on to the listed objects under the pointer, and drags to the scroll view underneath
// (a drag is handed on only when it starts over the scroll view). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui {
class ScrollRect;
}

class GestureSlider : public engine::Behaviour,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IPointerUpHandler,
                      public engine::ui::IInitializePotentialDragHandler,
                      public engine::ui::IBeginDragHandler,
                      public engine::ui::IEndDragHandler,
                      public engine::ui::IDragHandler,
                      public engine::ui::IScrollHandler {
public:
    using PointerEventPtr = engine::ui::PointerEventPtr;
    ORV_CALLBACK_TYPE(OnPrePageDelegate, "GestureSlider.OnPrePageDelegate", void());
    ORV_CALLBACK_TYPE(OnNextPageDelegate, "GestureSlider.OnNextPageDelegate", void());

    static constexpr float kSwipeDistance = 150;
    static constexpr float kClickDistance = 5;

    std::string GetTypeName() const override { return "GestureSlider"; }

    bool enableEventPass = false;
    std::shared_ptr<engine::ui::ScrollRect> scrollRect;
    std::vector<std::shared_ptr<engine::GameObject>> passToGO;
    // Each may be null (no callback).
    std::shared_ptr<OnPrePageDelegate> OnPrePage;
    std::shared_ptr<OnNextPageDelegate> OnNextPage;

    void OnPointerDown(const PointerEventPtr& eventData) override;
    void OnPointerUp(const PointerEventPtr& eventData) override;
    // Not a handler of the layer's own: a pointer-up close to its press performs it.
    void OnPointerClick(const PointerEventPtr& eventData);
    void OnInitializePotentialDrag(const PointerEventPtr& eventData) override;
    void OnBeginDrag(const PointerEventPtr& eventData) override;
    void OnDrag(const PointerEventPtr& eventData) override;
    void OnEndDrag(const PointerEventPtr& eventData) override;
    void OnScroll(const PointerEventPtr& eventData) override;

    bool isBeginDrag() const { return m_isBeginDrag; }
    engine::Vector2 downPos() const { return m_downPos; }

private:
    template <class H>
    void PassPointer(const PointerEventPtr& e, void (H::*method)(const PointerEventPtr&));
    template <class H>
    void PassDrag(const PointerEventPtr& e, void (H::*method)(const PointerEventPtr&), bool initialize, bool end);

    engine::Vector2 m_downPos, m_upPos;
    bool m_isBeginDrag = false;
};
