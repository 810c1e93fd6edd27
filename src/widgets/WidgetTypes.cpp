/*
 * Registers the widget components and their named fields with the component registry, and a grid
 * row built in code with the resources. One guarded call does the work: the list view's types come
 * first, then the widgets, with the UI effects and book types left to their own functions, and the
 * row template last. Names are strings beside member pointers, so the compiler does not check that
 * the two agree.
 */
#include "WidgetTypes.h"

#include "engine/Camera.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "listview/ListViewTypes.h"
#include "widgets/AutoSetAnchorPosForIphonex.h"
#include "widgets/BookPro.h"
#include "widgets/CameraMatch.h"
#include "widgets/CameraSize.h"
#include "widgets/DoRichTextFade.h"
#include "widgets/Grey.h"
#include "widgets/GridScroller.h"
#include "widgets/UILongTouch.h"
#include "widgets/AccelerationUI.h"
#include "widgets/Drag.h"
#include "widgets/LongPressOrClickEventTrigger.h"
#include "widgets/MonuseEvent.h"
#include "widgets/PointerHandlers.h"
#include "widgets/RayCastHitControl.h"
#include "widgets/UIClickHandler.h"
#include "widgets/UIDragHandler.h"
#include "widgets/UIDragable.h"
#include "widgets/UIDropable.h"
#include "widgets/UIKeyHandler.h"
#include "widgets/UiEffects.h"
#include "widgets/UIRoot2d.h"

namespace Orv {

// Safe to repeat in the sense that the static below runs the lambda on the first call only; later
// calls return at once.
void RegisterWidgetTypes() {
    static const bool registered = [] {
        using engine::ComponentRegistry;
        // Comes before the grid types, two of which name list view types as their base.
        listview::RegisterComponentTypes();
        ComponentRegistry::Register<GridCell>("GridCell").Field("gridIndex", &GridCell::gridIndex);
        // Inherit names the base whose registered fields belong to this type too, so only the
        // fields added by GridScrollerCell are listed here.
        ComponentRegistry::Register<GridScrollerCell>("GridScrollerCell")
            .Inherit<listview::ScrollerCellView>()
            .Field("numOfColumns", &GridScrollerCell::numOfColumns)
            .Field("gridCount", &GridScrollerCell::gridCount);
        // The m_ prefix is part of the registered names; dropping it from a string would register
        // a different field name.
        ComponentRegistry::Register<GridScroller>("GridScroller")
            .Inherit<listview::Scroller>()
            .Field("m_numOfColumns", &GridScroller::m_numOfColumns)
            .Field("m_sizeOfGrid", &GridScroller::m_sizeOfGrid)
            .Field("prefabName", &GridScroller::prefabName);
        ComponentRegistry::Register<UILongTouch>("UILongTouch")
            .Field("longPressTime", &UILongTouch::longPressTime)
            .Field("startLongPressTime", &UILongTouch::startLongPressTime)
            .Field("pressInterval", &UILongTouch::pressInterval);
        // The leading underscore of _isGrey is likewise part of its name, and the pointer is to
        // the field itself, so filling it this way does not go through SetGrey.
        ComponentRegistry::Register<Grey>("Grey").Field("greyMats", &Grey::greyMats).Field("_isGrey", &Grey::_isGrey);
        // Has a once-only guard of its own, so it makes no difference if it was already called
        // directly.
        RegisterUiEffectTypes();
        RegisterBookTypes();
        // Registered by name alone, with no fields to fill: an instance starts from the defaults
        // in its class. The other entries without Field work the same way.
        ComponentRegistry::Register<DoRichTextFade>("DoRichTextFade");
        // These nine members are the ones UIRoot2dWrap shows to scripts, under the same names. A
        // field added to the root has to be entered in both places to be reachable from both
        // sides.
        ComponentRegistry::Register<UIRoot2d>("UIRoot2d")
            .Field("rootLayer", &UIRoot2d::rootLayer)
            .Field("lowPriorityLayer", &UIRoot2d::lowPriorityLayer)
            .Field("midPriorityLayer", &UIRoot2d::midPriorityLayer)
            .Field("highPriorityLayer", &UIRoot2d::highPriorityLayer)
            .Field("highestPriorityLayer", &UIRoot2d::highestPriorityLayer)
            .Field("uiCamera", &UIRoot2d::uiCamera)
            .Field("eventSystem", &UIRoot2d::eventSystem)
            .Field("black", &UIRoot2d::black)
            .Field("debugConsole", &UIRoot2d::debugConsole);
        // Names are listed one by one, so a member left out of such a list keeps its default and
        // cannot be set through the registry.
        ComponentRegistry::Register<CameraSize>("CameraSize")
            .Field("enableLeftRightBlackEdge", &CameraSize::enableLeftRightBlackEdge)
            .Field("enableTopBottomBlackEdge", &CameraSize::enableTopBottomBlackEdge)
            .Field("camera", &CameraSize::camera);
        ComponentRegistry::Register<CameraMatch>("CameraMatch");
        ComponentRegistry::Register<AutoSetAnchorPosForIphonex>("AutoSetAnchorPosForIphonex")
            .Field("mCanvas", &AutoSetAnchorPosForIphonex::mCanvas);
        ComponentRegistry::Register<AccelerationUI>("AccelerationUI")
            .Field("sensitive", &AccelerationUI::sensitive)
            .Field("maxOffsetDisX", &AccelerationUI::maxOffsetDisX)
            .Field("maxOffsetDisY", &AccelerationUI::maxOffsetDisY)
            .Field("fTimeScale", &AccelerationUI::fTimeScale)
            .Field("fSmoothTime", &AccelerationUI::fSmoothTime);
        ComponentRegistry::Register<Drag>("Drag");
        // The two names differ in the case of their first letter, and the strings follow the
        // members in this.
        ComponentRegistry::Register<UIClickHandler>("UIClickHandler")
            .Field("enableEventPass", &UIClickHandler::enableEventPass)
            .Field("EnablePassAll", &UIClickHandler::EnablePassAll);
        ComponentRegistry::Register<UIDragHandler>("UIDragHandler");
        ComponentRegistry::Register<UIDragable>("UIDragable")
            .Field("copyPrefab", &UIDragable::copyPrefab)
            .Field("container", &UIDragable::container)
            .Field("renderCam", &UIDragable::renderCam);
        ComponentRegistry::Register<UIDropable>("UIDropable");
        ComponentRegistry::Register<UIKeyHandler>("UIKeyHandler");
        ComponentRegistry::Register<LongPressOrClickEventTrigger>("LongPressOrClickEventTrigger")
            .Field("durationThreshold", &LongPressOrClickEventTrigger::durationThreshold);
        // The strings repeat the members' spelling letter for letter. Changing one side alone
        // still compiles, but then the registered name and the member's name differ.
        ComponentRegistry::Register<MonuseEvent>("MonuseEvent")
            .Field("parm", &MonuseEvent::parm)
            .Field("checkPointerOverGameObject", &MonuseEvent::checkPointerOverGameObject)
            .Field("cameraPostion", &MonuseEvent::cameraPostion)
            .Field("cameraRotation", &MonuseEvent::cameraRotation)
            .Field("CameraPostionForScreenCenter", &MonuseEvent::CameraPostionForScreenCenter)
            .Field("CameraRotationForScreenCenter", &MonuseEvent::CameraRotationForScreenCenter);
        // Here Camera is a member of RayCastHitControl, not the engine's camera type.
        ComponentRegistry::Register<RayCastHitControl>("RayCastHitControl").Field("Camera", &RayCastHitControl::Camera);
        ComponentRegistry::Register<ButtonPointerScale>("ButtonPointerScale")
            .Field("targetScale", &ButtonPointerScale::targetScale)
            .Field("scaleTime", &ButtonPointerScale::scaleTime)
            .Field("targetScaleTF", &ButtonPointerScale::targetScaleTF);
        // Takes its fields from the engine's image and lists none of its own.
        ComponentRegistry::Register<NonRectangularButtonImage>("NonRectangularButtonImage").Inherit<engine::ui::Image>();
        ComponentRegistry::Register<UIPolygonClick>("UIPolygonClick");
        ComponentRegistry::Register<EventListener>("EventListener");
        ComponentRegistry::Register<Inputs>("Inputs")
            .Field("input", &Inputs::input)
            .Field("isShowKeyboard", &Inputs::isShowKeyboard);
        ComponentRegistry::Register<RaycastTargetManager>("RaycastTargetManager")
            .Field("maskableGraphicColor", &RaycastTargetManager::maskableGraphicColor);
        // Puts a template under kGridRowTemplatePath whose content comes from the callback, so the
        // row is assembled in code. The callback captures nothing and works only on the root it is
        // given, so it doesn't depend on this function's locals when it runs.
        engine::Resources::AddTemplate(
            kGridRowTemplatePath,
            [](const std::shared_ptr<engine::GameObject>& root) {
                // AddComponent returns the new cell, so the identifier is set on that very
                // component. Each root built this way carries the same identifier.
                root->AddComponent<GridScrollerCell>()->cellIdentifier = "GridScrollerCell";
            },
            true);
        // The value itself is not used; the lambda returns something only so that it can
        // initialise the static.
        return true;
    }();
    (void)registered;
}

}  // namespace Orv
