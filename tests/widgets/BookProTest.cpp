// The page-curl book: tab jumps forward and back, the resting layout, the limits and the
// written current paper, the curl's corner, the end-of-turn tween, automatic turns, a book
// without its pieces, and the script surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ScriptApp.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "widgets/BookPro.h"

using engine::Vector3;

namespace {

class Book : public testsupport::ScriptAppTest {
protected:
    std::shared_ptr<engine::GameObject> root;
    std::shared_ptr<BookPro> book;
    std::vector<std::string> events;

    std::shared_ptr<engine::ui::Image> ImageUnder(const std::shared_ptr<engine::GameObject>& parent, const std::string& name) {
        return engine::CreateChild(parent, name, true)->AddComponent<engine::ui::Image>();
    }
    // A book of `count` papers, 800 x 600, under a canvas unless told otherwise; not started.
    void Make(int count, bool withCanvas = true) {
        root = engine::GameObject::Create("Root", true);
        if (withCanvas) root->AddComponent<engine::Canvas>();
        auto bookObject = engine::CreateChild(root, "Book", true);
        bookObject->SetActive(false);
        book = bookObject->AddComponent<BookPro>();
        auto panel = engine::CreateChild(bookObject, "Panel", true);
        book->BookPanel = std::static_pointer_cast<engine::RectTransform>(panel->transform());
        book->BookPanel->sizeDelta = {800, 600};
        auto place = [&](const std::string& name, float x) {
            auto rt = std::static_pointer_cast<engine::RectTransform>(engine::CreateChild(bookObject, name, true)->transform());
            rt->SetAnchoredPosition({x, 0});
            return rt;
        };
        book->LeftPageTransform = place("LeftPlace", -200);
        book->RightPageTransform = place("RightPlace", 200);
        book->ClippingPlane = ImageUnder(bookObject, "Clip");
        book->Shadow = ImageUnder(bookObject, "Shadow");
        book->ShadowLTR = ImageUnder(bookObject, "ShadowLTR");
        book->LeftPageShadow = ImageUnder(bookObject, "LeftShadow");
        book->RightPageShadow = ImageUnder(bookObject, "RightShadow");
        for (int i = 0; i < count; ++i) {
            Paper p;
            for (auto* side : {&p.Front, &p.Back}) {
                auto img = ImageUnder(panel, std::string(side == &p.Front ? "Front" : "Back") + std::to_string(i));
                img->gameObject()->AddComponent<engine::CanvasGroup>();
                *side = img->gameObject();
            }
            book->papers.push_back(p);
        }
        book->OnFlip->AddListener([this] { events.push_back("flip"); });
        book->threeClick->AddListener([this] { events.push_back("three"); });
        book->ThreeClick = BookPro::ThreeClickDelegate::FromFunction([this] { events.push_back("Three"); });
        book->oneClick->AddListener([this] { events.push_back("one"); });
    }
    void Begin(int current, int endFlipping = 4) {
        book->currentPaper = current;
        book->EndFlippingPaper = endFlipping;
        book->gameObject()->SetActive(true);
        app->Step();
    }
    float Alpha(const std::shared_ptr<engine::GameObject>& page) const {
        return page->GetComponent<engine::CanvasGroup>()->alpha;
    }
    const Paper& P(int i) const { return book->papers[static_cast<std::size_t>(i)]; }
    // Frames past the 0.3 s end-of-turn tween.
    void FinishTween() { app->Steps(30, 0.02f); }
};

}  // namespace

TEST_F(Book, ATabForwardTurnsTheOpenPageOverToTheTargetsLeftPage) {
    Make(6);
    book->hasTransparentPages = false;
    Begin(1);
    book->OnMouseThreePage();
    EXPECT_EQ(events, (std::vector<std::string>{"three", "Three"}));
    EXPECT_TRUE(book->tweening);
    EXPECT_FALSE(book->pageDragging);  // released at once
    EXPECT_EQ(book->Left->gameObject(), P(1).Front);
    EXPECT_EQ(book->Right->gameObject(), P(2).Back);
    EXPECT_EQ(Alpha(P(3).Front), 1);  // uncovered beneath the sheet
    EXPECT_TRUE(book->ClippingPlane->gameObject()->activeSelf());
    FinishTween();
    EXPECT_FALSE(book->tweening);
    EXPECT_EQ(book->currentPaper, 3);
    EXPECT_EQ(events.back(), "flip");
    EXPECT_EQ(Alpha(P(2).Back), 1);
    EXPECT_EQ(Alpha(P(3).Front), 1);
    EXPECT_EQ(Alpha(P(1).Front), 0);
    EXPECT_FALSE(book->ClippingPlane->gameObject()->activeSelf());
}

TEST_F(Book, ATabBackTurnsTheLeftPageOverToTheTargetsFront) {
    Make(6);
    book->hasTransparentPages = false;
    Begin(4);
    book->OnMouseOnePage();
    EXPECT_EQ(book->mode, FlipMode::LeftToRight);
    EXPECT_EQ(Alpha(P(0).Back), 1);  // the left page during the turn
    EXPECT_EQ(book->Right->gameObject(), P(3).Back);
    EXPECT_EQ(book->Left->gameObject(), P(1).Front);
    EXPECT_EQ(book->currentPaper, 4);  // changes when the turn ends
    FinishTween();
    EXPECT_EQ(book->currentPaper, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"one", "flip"}));
}

TEST_F(Book, TabsThatTurnNothing) {
    Make(6);
    Begin(3);
    book->OnMouseThreePage();  // the current paper: its events, no turn
    EXPECT_EQ(events, (std::vector<std::string>{"three", "Three"}));
    EXPECT_FALSE(book->tweening);

    events.clear();
    book->currentPaper = 1;
    book->OnMouseThreePage();
    ASSERT_TRUE(book->tweening);
    events.clear();
    book->OnMouseOnePage();  // while the end of a turn animates: nothing at all
    EXPECT_TRUE(events.empty());
    FinishTween();

    events.clear();
    book->EndFlippingPaper = 1;
    book->currentPaper = 2;
    book->OnMouseThreePage();  // past the forward limit: the events fire, nothing turns
    EXPECT_EQ(events, (std::vector<std::string>{"three", "Three"}));
    EXPECT_FALSE(book->tweening);
    EXPECT_EQ(book->currentPaper, 2);

    book->interactable = false;
    events.clear();
    book->OnMouseThreePage();
    EXPECT_TRUE(events.empty());
}

TEST_F(Book, WritingTheCurrentPaperClampsItAndLaysThePagesOutOnlyOnAChange) {
    Make(6);
    Begin(0, 1);
    struct Case {
        int write, expected;
    };
    for (const Case& c : {Case{10, 2}, Case{-3, 0}, Case{1, 1}}) {
        book->SetCurrentPaper(c.write);
        EXPECT_EQ(book->CurrentPaper(), c.expected) << c.write;
    }
    P(1).Front->GetComponent<engine::CanvasGroup>()->alpha = 0.5f;
    book->SetCurrentPaper(1);  // the same value: no layout
    EXPECT_EQ(Alpha(P(1).Front), 0.5f);
    book->SetCurrentPaper(2);
    EXPECT_EQ(Alpha(P(1).Front), 0);
}

TEST_F(Book, TransparentPagesStackEveryEarlierBackAndEveryLaterFront) {
    Make(6);
    Begin(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Alpha(P(i).Back), 1) << i;
        EXPECT_EQ(P(i).Back->transform()->GetSiblingIndex(), i);
    }
    for (int i = 3; i < 6; ++i) EXPECT_EQ(Alpha(P(i).Front), 1) << i;
    // Paper 3's front uppermost on the right, paper 2's back uppermost on the left.
    EXPECT_GT(P(3).Front->transform()->GetSiblingIndex(), P(4).Front->transform()->GetSiblingIndex());
    EXPECT_GT(P(4).Front->transform()->GetSiblingIndex(), P(5).Front->transform()->GetSiblingIndex());
    EXPECT_EQ(Alpha(P(3).Back), 0);
    // Shadows sit on the resting pages.
    EXPECT_EQ(book->LeftPageShadow->transform()->parent(), P(2).Back->transform());
    EXPECT_EQ(book->RightPageShadow->transform()->parent(), P(3).Front->transform());
}

TEST_F(Book, TheCornerStaysWithinThePageWidthAndTheDiagonal) {
    Make(6);
    Begin(1);
    EXPECT_EQ(book->ebr, (Vector3{400, -300, 0}));
    EXPECT_FLOAT_EQ(book->radius1, 400);
    EXPECT_FLOAT_EQ(book->radius2, std::sqrt(400.0f * 400 + 600 * 600));
    book->UpdateBookRTLToPoint({100, -200, 0});  // inside both circles: the point itself
    EXPECT_EQ(book->c, (Vector3{100, -200, 0}));
    book->UpdateBookRTLToPoint({1000, -300, 0});  // beyond the width from the spine bottom
    EXPECT_NEAR(book->c.x, 400, 1e-3);
    EXPECT_NEAR(book->c.y, -300, 1e-3);
    // Straight below: onto the width circle (y -700), then pulled onto the diagonal's circle
    // round the spine top.
    book->UpdateBookRTLToPoint({0, -1000, 0});
    EXPECT_NEAR(book->c.x, 0, 1e-3);
    EXPECT_NEAR(book->c.y, 300 - book->radius2, 1e-3);
}

TEST_F(Book, QuadOutEasesAndEndsExactly) {
    const Vector3 a{0, 0, 0}, b{4, 8, 0};
    EXPECT_EQ(PageTween::QuadOut(a, b, 1, 0.5f), (Vector3{3, 6, 0}));
    EXPECT_EQ(PageTween::QuadOut(a, b, 1, 1), b);
    EXPECT_EQ(PageTween::QuadOut(a, b, 1, 7), b);
}

TEST_F(Book, AutoFlipTurnsAFrameAfterTheDelayThenEverySixSecondsUpToTheLimit) {
    Make(6);
    book->hasTransparentPages = false;
    auto flip = book->gameObject()->AddComponent<AutoFlip>();
    Begin(0, 1);  // forward turns from papers 0 and 1 only
    EXPECT_FALSE(book->interactable);
    EXPECT_TRUE(flip->flippingStarted);
    EXPECT_FALSE(flip->isPageFlipping);  // the first frame past the delay only counts down
    app->Step(0.02f);
    EXPECT_TRUE(flip->isPageFlipping);
    app->Steps(50, 0.02f);  // the one-second turn ends
    EXPECT_FALSE(flip->isPageFlipping);
    EXPECT_EQ(book->currentPaper, 1);
    app->Steps(240, 0.02f);  // 5.8 s after the first turn began: still waiting
    EXPECT_FALSE(flip->isPageFlipping);
    app->Steps(20, 0.02f);
    EXPECT_TRUE(flip->isPageFlipping);
    app->Steps(60, 0.02f);
    EXPECT_EQ(book->currentPaper, 2);
    app->Steps(400, 0.02f);  // past the limit: it stops and disables itself
    EXPECT_EQ(book->currentPaper, 2);
    EXPECT_FALSE(flip->flippingStarted);
    EXPECT_FALSE(flip->enabled());
}

TEST_F(Book, ABookWithoutItsPiecesLogsOnceAndNeverReachesAMissingPage) {
    testsupport::LogCapture log;
    Make(2, false);
    book->hasTransparentPages = false;
    Begin(0);
    const auto messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Book Must be a child to canvas diectly or indirectly"), 1);
    // No turn set the faces yet.
    book->Flip();
    book->TweenForward();
    book->UpdateBookLTRToPoint({10, 10, 0});
    FinishTween();
    // Pages outside the list: laid out as far as they go, turns refused.
    book->currentPaper = 7;
    book->UpdatePages();
    book->oriCurrentPage = 0;
    book->goPageIndex = 9;
    book->currentPaper = 0;
    book->DragRightPageToPoint({400, -299, 0});
    EXPECT_FALSE(book->pageDragging);
    // Without a canvas the screen point is taken as a world point.
    const Vector3 p = book->transformPointMousePosition({30, 40, 5});
    EXPECT_EQ(p, (Vector3{30, 40, 0}));
}

TEST_F(Book, ScriptsTurnTheBookAndReadItsFields) {
    Make(6);
    book->hasTransparentPages = false;
    Begin(1);
    Set("book", book);
    app->Run(R"(
        tabs = 0
        book.TwoClick = BookPro.TwoClickDelegate(function() tabs = tabs + 1 end)
        book:OnMouseTwoPage()
        assert(tabs == 1)
        assert(book.Height == 600)
        assert(book.EndBottomRight.x == 400 and book.EndBottomLeft.x == -400)
        assert(book.papers ~= nil)
        book.CurrentPaper = 10
        assert(book.currentPaper == 5, book.currentPaper)  -- EndFlippingPaper 4, plus one
        book.currentPaper = 1
        local p = book:transformPoint(Vector3.New(10, 20, 30))
        assert(p.z == 0)
    )");
    FinishTween();
}
