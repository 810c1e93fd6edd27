#include "WidgetTypes.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "listview/ListViewTypes.h"
#include "widgets/DoRichTextFade.h"
#include "widgets/Grey.h"
#include "widgets/GridScroller.h"
#include "widgets/UILongTouch.h"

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
        ComponentRegistry::Register<Grey>("Grey").Field("greyMats", &Grey::greyMats);
        ComponentRegistry::Register<DoRichTextFade>("DoRichTextFade");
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
