#pragma once
// Fits a UI rectangle to a picture's aspect: the width stays, the height becomes
// width x pictureHeight / pictureWidth. A size below 1 either way changes nothing.
#include "engine/Component.h"

namespace gif {

class GifAspectFitter : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "GifAspectFitter"; }
    void FitTo(int pictureWidth, int pictureHeight);

    // Registers the component type for templates (once).
    static void RegisterType();
};

}  // namespace gif
