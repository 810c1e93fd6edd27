#pragma once
// A book on a UI canvas whose pages turn with a curl: the turning sheet is drawn through a
// rotated clipping plane, with shadows. Five tab entries each jump from the current page to a
// fixed paper (1 to 5) with one curl and report the tab to scripts. All geometry is in the book
// panel's local space, origin at its centre.
//
// Companions: PageTween (the quad-out point tween that animates the end of a turn), Paper (one
// sheet), BookUtility (show, hide and place a page), AutoFlip and PageFlipper (timed turns).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/ui/UIEvent.h"

namespace engine {
class Canvas;
class GameObject;
class RectTransform;
class Transform;
namespace ui {
class Image;
}  // namespace ui
}  // namespace engine

enum class FlipMode { RightToLeft = 0, LeftToRight = 1 };

// One sheet: its two page objects (UI images with a canvas group, children of the book panel).
struct Paper {
    std::shared_ptr<engine::GameObject> Front;
    std::shared_ptr<engine::GameObject> Back;
};

class BookUtility {
public:
    // Canvas group alpha 1, blocking raycasts.
    static void ShowPage(const std::shared_ptr<engine::GameObject>& page);
    // Canvas group alpha 0, not blocking raycasts; the page becomes the first sibling.
    static void HidePage(const std::shared_ptr<engine::GameObject>& page);
    // `to` takes the world position, world rotation and local scale of `from`.
    static void CopyTransform(const std::shared_ptr<engine::Transform>& from, const std::shared_ptr<engine::Transform>& to);
};

// A point tween easing out (quadratic) from `from` to `to`, on the game clock.
class PageTween : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "PageTween"; }

    engine::Vector3 from;
    engine::Vector3 to;
    float duration = 0;
    std::function<void(engine::Vector3)> update;
    std::function<void()> finish;
    float elapsedtime = 0;
    bool working = false;

    // Takes the object's tween or adds one and starts it (a running one is replaced); returns
    // the zero vector.
    static engine::Vector3 ValueTo(const std::shared_ptr<engine::GameObject>& object, const engine::Vector3& from,
                                   const engine::Vector3& to, float duration, std::function<void(engine::Vector3)> update,
                                   std::function<void()> finish);
    // `end` once elapsed reaches duration, else start - (end - start) t (t - 2), t = elapsed / duration.
    static engine::Vector3 QuadOut(const engine::Vector3& start, const engine::Vector3& end, float duration, float elapsed);

protected:
    void Update() override;
};

class BookPro : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(OneClickDelegate, "BookPro.OneClickDelegate", void());
    ORV_CALLBACK_TYPE(TwoClickDelegate, "BookPro.TwoClickDelegate", void());
    ORV_CALLBACK_TYPE(ThreeClickDelegate, "BookPro.ThreeClickDelegate", void());
    ORV_CALLBACK_TYPE(FourClickDelegate, "BookPro.FourClickDelegate", void());
    ORV_CALLBACK_TYPE(FiveClickDelegate, "BookPro.FiveClickDelegate", void());

    std::string GetTypeName() const override { return "BookPro"; }

    // Editor fields.
    std::shared_ptr<engine::RectTransform> BookPanel;
    std::shared_ptr<engine::ui::Image> ClippingPlane;
    std::shared_ptr<engine::ui::Image> Shadow;
    std::shared_ptr<engine::ui::Image> ShadowLTR;
    std::shared_ptr<engine::ui::Image> LeftPageShadow;
    std::shared_ptr<engine::ui::Image> RightPageShadow;
    std::shared_ptr<engine::RectTransform> LeftPageTransform;
    std::shared_ptr<engine::RectTransform> RightPageTransform;
    bool interactable = true;
    bool enableShadowEffect = true;
    bool hasTransparentPages = true;
    int32_t currentPaper = 0;
    std::vector<Paper> papers;
    std::shared_ptr<engine::ui::UIEventVoid> OnFlip = std::make_shared<engine::ui::UIEventVoid>();
    std::shared_ptr<engine::ui::UIEventVoid> oneClick = std::make_shared<engine::ui::UIEventVoid>();
    std::shared_ptr<engine::ui::UIEventVoid> twoClick = std::make_shared<engine::ui::UIEventVoid>();
    std::shared_ptr<engine::ui::UIEventVoid> threeClick = std::make_shared<engine::ui::UIEventVoid>();
    std::shared_ptr<engine::ui::UIEventVoid> fourClick = std::make_shared<engine::ui::UIEventVoid>();
    std::shared_ptr<engine::ui::UIEventVoid> fiveClick = std::make_shared<engine::ui::UIEventVoid>();
    // Each may be null (no callback).
    std::shared_ptr<OneClickDelegate> OneClick;
    std::shared_ptr<TwoClickDelegate> TwoClick;
    std::shared_ptr<ThreeClickDelegate> ThreeClick;
    std::shared_ptr<FourClickDelegate> FourClick;
    std::shared_ptr<FiveClickDelegate> FiveClick;
    int32_t StartFlippingPaper = 0;
    int32_t EndFlippingPaper = 1;

    // Working state.
    std::shared_ptr<engine::Canvas> canvas;
    std::shared_ptr<engine::ui::Image> Left;
    std::shared_ptr<engine::ui::Image> Right;
    FlipMode mode = FlipMode::RightToLeft;
    bool pageDragging = false;
    bool tweening = false;
    int32_t goPageIndex = 0;
    int32_t oriCurrentPage = 0;
    engine::Vector3 sb, st, ebr, ebl;
    float radius1 = 0;
    float radius2 = 0;
    engine::Vector3 c;
    engine::Vector3 f;

    // The tab entries: jump to paper 1 ... 5.
    void OnMouseOnePage() { TabEntry(1); }
    void OnMouseTwoPage() { TabEntry(2); }
    void OnMouseThreePage() { TabEntry(3); }
    void OnMouseFourPage() { TabEntry(4); }
    void OnMouseFivePage() { TabEntry(5); }
    void OnMouseDragRightPage();
    void OnMouseDragLeftPage();
    void DragRightPageToPoint(const engine::Vector3& point);
    void DragLeftPageToPoint(const engine::Vector3& point);
    void OnMouseRelease();
    void ReleasePage();
    void TweenForward();
    void TweenBack();
    void UpdateBook();
    void UpdateBookRTLToPoint(const engine::Vector3& followLocation);
    void UpdateBookLTRToPoint(const engine::Vector3& followLocation);
    void Flip();
    void UpdatePages();
    engine::Vector3 transformPoint(const engine::Vector3& world) const;
    engine::Vector3 transformPointMousePosition(const engine::Vector3& screen) const;

    int32_t CurrentPaper() const { return currentPaper; }
    // A new value is clamped to StartFlippingPaper .. EndFlippingPaper + 1 and lays the pages out.
    void SetCurrentPaper(int32_t value);
    engine::Vector3 EndBottomLeft() const { return ebl; }
    engine::Vector3 EndBottomRight() const { return ebr; }
    float Height() const;

protected:
    void Start() override;
    void Update() override;

private:
    void TabEntry(int k);
    void Turn();
    // The paper's page, or null for an index outside the list or a page that is not set.
    std::shared_ptr<engine::GameObject> FrontOf(int index) const;
    std::shared_ptr<engine::GameObject> BackOf(int index) const;
    engine::Vector3 CornerFor(const engine::Vector3& followLocation);
    // The fold line for the corner c and the turning corner: where it meets the bottom edge (t1)
    // and its angle in degrees (A).
    void Fold(const engine::Vector3& corner, engine::Vector3& t1, float& angle) const;
    engine::Vector3 PanelPoint(const engine::Vector3& local) const;
    void StartTween(const engine::Vector3& target, std::function<void()> atEnd);
};

// Timed automatic turns of a book.
class AutoFlip : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "AutoFlip"; }

    std::shared_ptr<BookPro> ControledBook;
    FlipMode Mode = FlipMode::RightToLeft;
    float PageFlipTime = 1;
    float DelayBeforeStart = 0;
    float TimeBetweenPages = 5;
    bool AutoStartFlip = true;
    bool flippingStarted = false;
    bool isPageFlipping = false;
    float elapsedTime = 0;
    float nextPageCountDown = 0;

    void StartFlipping();
    void FlipRightPage();
    void FlipLeftPage();

protected:
    void Start() override;
    void Update() override;

private:
    void FlipIn(FlipMode direction);
};

// One timed turn along a parabola from the sheet's corner over the spine.
class PageFlipper : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "PageFlipper"; }

    float duration = 0;
    // Held weakly: the flipper lives on the book's own object.
    std::weak_ptr<BookPro> book;
    bool isFlipping = false;
    std::function<void()> finish;
    float elapsedTime = 0;
    float xc = 0;
    float pageWidth = 0;
    float pageHeight = 0;
    FlipMode flipMode = FlipMode::RightToLeft;

    static void FlipPage(const std::shared_ptr<BookPro>& book, float duration, FlipMode mode, std::function<void()> onComplete);

protected:
    void Update() override;

private:
    float ParabolaY(float x) const;
};

// Registers BookPro, AutoFlip, PageTween and PageFlipper with their content fields.
void RegisterBookTypes();
