#pragma once
// Letterboxes the camera of its object to the 1334 x 750 design frame: the viewport is
// narrowed (or lowered) to the design aspect and centred, with equal bars on both sides. The
// rates come from the screen size seen when the class is first used, for every instance.
#include <cstdint>
#include <string>

#include "engine/Component.h"

namespace Orv {

class CameraMatch : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "CameraMatch"; }

    struct Rates {
        float DevelopWidth;
        float DevelopHeigh;
        float DevelopRate;
        int32_t curScreenHeight;
        int32_t curScreenWidth;
        float ScreenRate;
        float cameraRectHeightRate;
        float cameraRectWidthRate;
    };
    // Computed on the first call, from the screen size at that moment.
    static const Rates& Statics();

protected:
    void Awake() override;
};

}  // namespace Orv
