/*
 * Sets a UI rectangle's height from its width and a picture's proportions, and registers the
 * component under its type name.
 */
#include "GifAspectFitter.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"

namespace gif {

void GifAspectFitter::FitTo(int pictureWidth, int pictureHeight) {
    if (pictureWidth < 1 || pictureHeight < 1) return;
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(transform());
    if (!rt) return;
    // A rectangle 200 wide and 100 high with a 400 x 300 picture gets target 150, so sizeDelta.y
    // grows by 50.
    const float target = rt->rect().width * static_cast<float>(pictureHeight) / static_cast<float>(pictureWidth);
    // The height follows sizeDelta for any anchors: move it by the difference.
    rt->sizeDelta.y += target - rt->rect().height;
}

void GifAspectFitter::RegisterType() {
    static const bool registered = [] {
        engine::ComponentRegistry::Register<GifAspectFitter>("GifAspectFitter");
        return true;
    }();
    (void)registered;
}

}  // namespace gif
