#pragma once
// The record of one pointer event (press, drag, release, click) handed to UI event handlers.
#include <cstdint>

#include "../Math.h"

namespace engine {

class PointerEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    Vector2 position;       // where the pointer is now, in screen pixels
    Vector2 delta;          // movement since the last event
    Vector2 pressPosition;  // where the press began
    InputButton button = InputButton::Left;
    int32_t pointerId = 0;  // the touch or mouse pointer that raised the event
};

}  // namespace engine
