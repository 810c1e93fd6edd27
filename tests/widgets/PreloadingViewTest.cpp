// The loading view: made from its built-in template under "2dUICanvas", showing a progress value.
#include <gtest/gtest.h>

#include <stdexcept>

#include "FrameDriver.h"
#include "app/PreloadingView.h"
#include "engine/GameObject.h"
#include "engine/assets/Resources.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

TEST(PreloadingViewTest, CreateCopiesTheTemplateUnderTheCanvasAndShowsPercentages) {
    testsupport::FrameDriver frames;
    EXPECT_THROW(PreloadingView::Create(), std::runtime_error);  // no canvas object yet
    auto canvas = engine::GameObject::Create("2dUICanvas", true);
    canvas->transform()->SetLocalPosition({500, 300, 0});
    auto view = PreloadingView::Create();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->transform()->parent(), canvas->transform());
    EXPECT_FLOAT_EQ(view->transform()->localPosition().x, 0);  // world position not kept
    ASSERT_TRUE(view->processTxt);
    ASSERT_TRUE(view->processSlider);
    EXPECT_EQ(view->processTxt->gameObject()->transform()->parent(), view->transform());  // the copy's own
    for (auto [value, text] : std::vector<std::pair<float, std::string>>{
             {37.5f, "37.5%"}, {100, "100%"}, {0, "0%"}, {0.1f, "0.1%"}, {12.25f, "12.25%"}}) {
        view->SetProcess(value);
        EXPECT_EQ(view->processTxt->text(), text);
        EXPECT_FLOAT_EQ(view->processSlider->value(), value);
    }
    // Without the built-in template: an error, nothing made.
    engine::Resources::Remove("Prefab/PreLoadingView");
    EXPECT_THROW(PreloadingView::Create(), std::runtime_error);
    EXPECT_EQ(canvas->transform()->childCount(), 1);
}
