// The touch widgets' component types and the fields content may set on them.
#include "engine/Camera.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/ScrollRect.h"
#include "widgets/CameraTouch.h"
#include "widgets/GestureSlider.h"
#include "widgets/Slide3DComponent.h"
#include "widgets/UiPinchZoom.h"
#include "widgets/WidgetTypes.h"

namespace Orv {

// The registry is filled on the first call only; later calls find the static below already set and
// return at once.
void RegisterTouchWidgetTypes() {
    // The initialiser of a function-local static runs once even if threads race here, and if a
    // registration throws, the static stays unset and the next call starts again from the first
    // type.
    static const bool registered = [] {
        using engine::ComponentRegistry;
        // The string is the name that content uses for the field and the pointer is the member it
        // lands in, so a member can be renamed freely as long as its string stays as it is.
        ComponentRegistry::Register<CameraTouch>("CameraTouch")
            .Field("minX", &CameraTouch::minX)
            .Field("maxX", &CameraTouch::maxX)
            .Field("minY", &CameraTouch::minY)
            .Field("maxY", &CameraTouch::maxY)
            .Field("minZ", &CameraTouch::minZ)
            .Field("maxZ", &CameraTouch::maxZ)
            .Field("errorDistance", &CameraTouch::errorDistance)
            .Field("moveRatio", &CameraTouch::moveRatio)
            .Field("scaleRatio", &CameraTouch::scaleRatio)
            .Field("isDragingSlider", &CameraTouch::isDragingSlider);
        ComponentRegistry::Register<UiPinchZoom>("UiPinchZoom")
            .Field("MaxScale", &UiPinchZoom::MaxScale)
            .Field("MinScale", &UiPinchZoom::MinScale)
            .Field("drag", &UiPinchZoom::drag);
        ComponentRegistry::Register<GestureSlider>("GestureSlider")
            .Field("enableEventPass", &GestureSlider::enableEventPass)
            .Field("scrollRect", &GestureSlider::scrollRect)
            .Field("passToGO", &GestureSlider::passToGO);
        ComponentRegistry::Register<Slide3DComponent>("Slide3DComponent")
            .Field("m_heroCamera", &Slide3DComponent::m_heroCamera)
            .Field("m_flow", &Slide3DComponent::m_flow)
            .Field("m_CameraDamping", &Slide3DComponent::m_CameraDamping)
            .Field("m_SwitchSpeed", &Slide3DComponent::m_SwitchSpeed)
            .Field("heroPanel", &Slide3DComponent::heroPanel);
        // The value carries no information: it only gives the static something to hold, and the
        // cast to void keeps it from being reported as unused.
        return true;
    }();
    (void)registered;
}

}  // namespace Orv
