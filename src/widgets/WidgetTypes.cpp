#include "WidgetTypes.h"

#include "engine/Camera.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "listview/ListViewTypes.h"
#include "widgets/AutoSetAnchorPosForIphonex.h"
#include "widgets/CameraMatch.h"
#include "widgets/CameraSize.h"
#include "widgets/DoRichTextFade.h"
#include "widgets/Grey.h"
#include "widgets/GridScroller.h"
#include "widgets/UILongTouch.h"
#include "widgets/AccelerationUI.h"
#include "widgets/Drag.h"
#include "widgets/LongPressOrClickEventTrigger.h"
#include "widgets/UIClickHandler.h"
#include "widgets/UIDragHandler.h"
#include "widgets/UIDragable.h"
#include "widgets/UIDropable.h"
#include "widgets/UIKeyHandler.h"
#include "widgets/UiEffects.h"
#include "widgets/UIRoot2d.h"

namespace Orv {

void RegisterWidgetTypes() {
    static const bool registered = [] {
        using engine::ComponentRegistry;
        listview::RegisterComponentTypes();
        ComponentRegistry::Register<GridCell>("GridCell").Field("gridIndex", &GridCell::gridIndex);
        ComponentRegistry::Register<GridScrollerCell>("GridScrollerCell")
            .Inherit<listview::ScrollerCellView>()
            .Field("numOfColumns", &GridScrollerCell::numOfColumns)
            .Field("gridCount", &GridScrollerCell::gridCount);
        ComponentRegistry::Register<GridScroller>("GridScroller")
            .Inherit<listview::Scroller>()
            .Field("m_numOfColumns", &GridScroller::m_numOfColumns)
            .Field("m_sizeOfGrid", &GridScroller::m_sizeOfGrid)
            .Field("prefabName", &GridScroller::prefabName);
        ComponentRegistry::Register<UILongTouch>("UILongTouch")
            .Field("longPressTime", &UILongTouch::longPressTime)
            .Field("startLongPressTime", &UILongTouch::startLongPressTime)
            .Field("pressInterval", &UILongTouch::pressInterval);
        ComponentRegistry::Register<Grey>("Grey").Field("greyMats", &Grey::greyMats).Field("_isGrey", &Grey::_isGrey);
        RegisterUiEffectTypes();
        RegisterTouchWidgetTypes();
        ComponentRegistry::Register<DoRichTextFade>("DoRichTextFade");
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
        engine::Resources::AddTemplate(
            kGridRowTemplatePath,
            [](const std::shared_ptr<engine::GameObject>& root) {
                root->AddComponent<GridScrollerCell>()->cellIdentifier = "GridScrollerCell";
            },
            true);
        return true;
    }();
    (void)registered;
}

}  // namespace Orv
