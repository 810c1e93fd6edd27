#pragma once
// Slides a row of 3D items left and right under the pointer; asks scripts whether a jump is
// allowed and reports slides and clicks to them.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/Delegate.h"

class Slide3DComponent : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(SlideBegin, "Slide3DComponent.SlideBegin", void(int32_t leftOrRight));
    ORV_CALLBACK_TYPE(SlideEnd, "Slide3DComponent.SlideEnd", void());
    // Whether the row may jump in a direction.
    ORV_CALLBACK_TYPE(DelegateIsCanJump, "Slide3DComponent.DelegateIsCanJump", bool(int32_t dir));
    ORV_CALLBACK_TYPE(DelegateOnClick, "Slide3DComponent.DelegateOnClick", void());

    std::string GetTypeName() const override { return "Slide3DComponent"; }

    // Write-only properties; each callback may be null (no callback).
    void SetOnSlideBegin(std::shared_ptr<SlideBegin> v) { m_slideBegin = std::move(v); }
    void SetOnSlideEnd(std::shared_ptr<SlideEnd> v) { m_slideEnd = std::move(v); }
    void SetIsCanJump(std::shared_ptr<DelegateIsCanJump> v) { m_isCanJump = std::move(v); }
    void SetOnClick(std::shared_ptr<DelegateOnClick> v) { m_onClick = std::move(v); }

private:
    std::shared_ptr<SlideBegin> m_slideBegin;
    std::shared_ptr<SlideEnd> m_slideEnd;
    std::shared_ptr<DelegateIsCanJump> m_isCanJump;
    std::shared_ptr<DelegateOnClick> m_onClick;
};
