#pragma once
// Two fingers scale a UI element between MinScale and MaxScale about the fingers' midpoint and
// move it with them; with `drag`, one finger drags it, keeping the offset it was grabbed at.
// The scale is relative to the pinch's start. Reads the touches each frame; touches become
// points of the element's and its parent's rectangles through the main camera. Without a
// rectangle for the element or its parent it does nothing. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class RectTransform;
}

class UiPinchZoom : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "UiPinchZoom"; }

    float MaxScale = 6;
    float MinScale = 0.6f;
    bool drag = false;

    // Puts the element back to the anchored position and scale it had when the component
    // started; nothing before that or when the element is gone.
    void Reset();

    // The pinch's start spread in pixels (0 until a pinch has one).
    float touchLength() const { return _touchLength; }

protected:
    void Start() override;
    void Update() override;

private:
    std::shared_ptr<engine::RectTransform> _t;
    engine::Vector2 _oriPosition;
    engine::Vector3 _oriScale;
    int32_t _priorInputCount = 0;
    float _x = 0, _y = 0;
    engine::Vector2 _midPoint;
    engine::Vector2 _start1, _start2;
    engine::Vector2 _touchScale;
    float _touchLength = 0;
    engine::Vector2 _priorPoint1, _priorPoint2;
};
