/*
 * Animates turning the papers of a book by folding a page along a moving crease. A drag call picks
 * the leaving and arriving pages and sets the mode; the two UpdateBook...ToPoint methods then
 * place pages, clipping plane and shadows for a followed point, fed by Update, a PageTween or a
 * PageFlipper. Flip ends the turn, settles currentPaper and fires OnFlip. The geometry comes from
 * Start, so turns need it to have run. AutoFlip schedules turns, and PageFlipper moves the point
 * along a parabola.
 */
#include "widgets/BookPro.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldCodec.h"
#include "engine/ui/EventField.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

using engine::Vector3;

namespace {

constexpr float kRad2Deg = 57.29578f;

float Distance2D(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::shared_ptr<engine::Transform> TransformOf(const std::shared_ptr<engine::ui::Image>& image) {
    return engine::IsAlive(image) ? image->transform() : nullptr;
}

std::shared_ptr<engine::RectTransform> RectOf(const std::shared_ptr<engine::ui::Image>& image) {
    return engine::IsAlive(image) ? image->rectTransform() : nullptr;
}

void SetActive(const std::shared_ptr<engine::ui::Image>& image, bool active) {
    if (engine::IsAlive(image) && image->gameObject()) image->gameObject()->SetActive(active);
}

void SetParent(const std::shared_ptr<engine::Transform>& child, const std::shared_ptr<engine::Transform>& parent) {
    if (child && parent) child->SetParent(parent, true);
}

void SetPivot(const std::shared_ptr<engine::ui::Image>& image, float x, float y) {
    if (auto rt = RectOf(image)) rt->pivot = {x, y};
}

void SetWorldZ(const std::shared_ptr<engine::Transform>& t, float degrees) {
    if (t) t->SetRotation(engine::Quaternion::Euler(0, 0, degrees));
}

std::shared_ptr<engine::ui::Image> ImageOf(const std::shared_ptr<engine::GameObject>& page) {
    return engine::IsAlive(page) ? page->GetComponent<engine::ui::Image>() : nullptr;
}

// Under `parent` with its anchored position and local rotation zeroed, active.
void PinTo(const std::shared_ptr<engine::ui::Image>& shadow, const std::shared_ptr<engine::Transform>& parent) {
    auto rt = RectOf(shadow);
    if (!rt || !parent) return;
    // Anchored position and local rotation count from the parent, so the shadow moves under its
    // new parent before they are zeroed.
    rt->SetParent(parent, true);
    rt->SetAnchoredPosition({0, 0});
    rt->SetLocalRotation(engine::Quaternion::identity());
    SetActive(shadow, true);
}

}  // namespace

// ---- BookUtility ----------------------------------------------------------------------------

void BookUtility::ShowPage(const std::shared_ptr<engine::GameObject>& page) {
    if (!engine::IsAlive(page)) return;
    if (auto group = page->GetComponent<engine::CanvasGroup>()) {
        group->alpha = 1;
        group->blocksRaycasts = true;
    }
}

// Hides through the canvas group and leaves the object active. Without a group the page keeps its
// look and just moves to the first place among its siblings, which happens in both cases.
void BookUtility::HidePage(const std::shared_ptr<engine::GameObject>& page) {
    if (!engine::IsAlive(page)) return;
    if (auto group = page->GetComponent<engine::CanvasGroup>()) {
        group->alpha = 0;
        group->blocksRaycasts = false;
    }
    page->transform()->SetAsFirstSibling();
}

// Position and rotation are taken in world space but the scale is local, so the two sizes match
// only where the parents' scales do.
void BookUtility::CopyTransform(const std::shared_ptr<engine::Transform>& from, const std::shared_ptr<engine::Transform>& to) {
    if (!from || !to) return;
    to->SetPosition(from->position());
    to->SetRotation(from->rotation());
    to->SetLocalScale(from->localScale());
}

// ---- PageTween ------------------------------------------------------------------------------

Vector3 PageTween::ValueTo(const std::shared_ptr<engine::GameObject>& object, const Vector3& from, const Vector3& to,
                           float duration, std::function<void(Vector3)> update, std::function<void()> finish) {
    if (!engine::IsAlive(object)) return {};
    // One component per object is reused, so a new call replaces a tween still running there, and
    // the replaced tween's finish callback is dropped without being called.
    auto tween = object->GetComponent<PageTween>();
    if (!tween) tween = object->AddComponent<PageTween>();
    tween->elapsedtime = 0;
    tween->working = true;
    tween->SetEnabled(true);
    tween->from = from;
    tween->to = to;
    tween->duration = duration;
    tween->update = std::move(update);
    tween->finish = std::move(finish);
    return {};
}

Vector3 PageTween::QuadOut(const Vector3& start, const Vector3& end, float duration, float elapsed) {
    // Catches a duration of 0 before the division below, and makes the last step land exactly on
    // the end.
    if (elapsed >= duration) return end;
    const float t = elapsed / duration;
    // Fast at first, then slowing: at half the time the factor is 0.5 * (0.5 - 2) = -0.75, so
    // three quarters of the way are done.
    return start - (end - start) * (t * (t - 2));
}

void PageTween::Update() {
    if (!working) return;
    elapsedtime += engine::Time::deltaTime();
    // Held here: a step may start another tween on this component.
    auto step = update;
    if (step) step(QuadOut(from, to, duration, elapsedtime));
    // Elapsed time and duration are read again after the step, so a tween the step has just
    // started, with its time back at 0, is not ended here.
    if (elapsedtime >= duration && working) {
        working = false;
        SetEnabled(false);
        // The callback is moved out and the component stopped before the call. The callback may
        // start the next tween on this same component, and clearing afterwards would wipe out that
        // tween's state.
        auto done = std::move(finish);
        finish = nullptr;
        if (done) done();
    }
}

// ---- BookPro --------------------------------------------------------------------------------

float BookPro::Height() const { return BookPanel ? BookPanel->rect().height : 0; }

// Gives null for an index outside the list and for a destroyed page alike, as does BackOf, so
// callers can pass an index such as -1 for "the paper before the first" and test the result.
std::shared_ptr<engine::GameObject> BookPro::FrontOf(int index) const {
    if (index < 0 || index >= static_cast<int>(papers.size())) return nullptr;
    const auto& page = papers[static_cast<std::size_t>(index)].Front;
    return engine::IsAlive(page) ? page : nullptr;
}

std::shared_ptr<engine::GameObject> BookPro::BackOf(int index) const {
    if (index < 0 || index >= static_cast<int>(papers.size())) return nullptr;
    const auto& page = papers[static_cast<std::size_t>(index)].Back;
    return engine::IsAlive(page) ? page : nullptr;
}

Vector3 BookPro::PanelPoint(const Vector3& local) const { return BookPanel ? BookPanel->TransformPoint(local) : local; }

void BookPro::Start() {
    std::shared_ptr<engine::Canvas> outermost;
    // The walk goes on to the top and keeps the last canvas found, so the outermost one wins over
    // nested ones.
    for (auto t = transform(); t; t = t->parent())
        if (auto found = t->gameObject() ? t->gameObject()->GetComponent<engine::Canvas>() : nullptr) outermost = found;
    canvas = outermost;
    if (!canvas) engine::Debug::LogError("Book Must be a child to canvas diectly or indirectly");
    UpdatePages();
    if (!BookPanel) return;
    const auto r = BookPanel->rect();
    const float w = r.width, h = r.height;
    // Points are in the panel's local space with the origin taken as its centre. A panel of 800 by
    // 600 has the foot of the spine at (0, -300), the lower outer corners at (400, -300) and
    // (-400, -300), and the top of the spine at (0, 300). radius1 is then the page width 400, and
    // radius2 the page diagonal, about 721.1.
    sb = {0, -h / 2, 0};
    ebr = {w / 2, -h / 2, 0};
    ebl = {-w / 2, -h / 2, 0};
    st = {0, h / 2, 0};
    radius1 = Distance2D(sb, ebr);
    const float pw = w / 2, ph = h;
    radius2 = std::sqrt(pw * pw + ph * ph);
    const float d = std::sqrt(pw * pw + ph * ph);
    const float sh = pw / 2 + d;
    // Puts the pivot half a page width above the shadow's lower edge. For a page of 400 by 600 the
    // shadow is 200 + 721.1 = 921.1 high and py is 200 / 921.1, about 0.217. The test avoids
    // dividing by 0 for an empty panel.
    const float py = sh != 0 ? (pw / 2) / sh : 0;
    if (auto rt = RectOf(ClippingPlane)) rt->sizeDelta = {2 * pw + ph, 3 * ph};
    // A pivot x of 1 lays a shadow to the left of its pivot point, 0 to the right.
    auto shadow = [&](const std::shared_ptr<engine::ui::Image>& image, float pivotX) {
        if (auto rt = RectOf(image)) {
            rt->sizeDelta = {pw, sh};
            rt->pivot = {pivotX, py};
        }
    };
    shadow(Shadow, 1);
    shadow(ShadowLTR, 0);
    shadow(RightPageShadow, 0);
    shadow(LeftPageShadow, 1);
}

void BookPro::Update() {
    // Once a page is released pageDragging is false, so this stops moving the point and leaves it
    // to the tween.
    if (pageDragging && interactable) UpdateBook();
}

void BookPro::UpdatePages() {
    // The left side must show the paper before the lower end of a turn. A forward drag has already
    // moved currentPaper, so the old index is used: going from 1 to 3 shows the back of paper 0
    // and the front of paper 3. Going back from 3 to 1 takes goPageIndex and gives the same pair.
    const int base = mode == FlipMode::LeftToRight ? goPageIndex : (pageDragging ? oriCurrentPage : currentPaper);
    const int prev = base - 1;
    const int count = static_cast<int>(papers.size());
    auto panel = std::static_pointer_cast<engine::Transform>(BookPanel);
    // Starts from a known state: pages are hidden and taken back under the panel, including those
    // a turn has left under the clipping plane. The ones in view are then shown again.
    for (int i = 0; i < count; ++i) {
        for (const auto& page : {FrontOf(i), BackOf(i)}) {
            if (!page) continue;
            BookUtility::HidePage(page);
            SetParent(page->transform(), panel);
        }
    }
    auto showBack = [&](int i) {
        auto back = BackOf(i);
        if (!back) return;
        BookUtility::ShowPage(back);
        SetParent(back->transform(), panel);
        back->transform()->SetSiblingIndex(hasTransparentPages ? i : back->transform()->GetSiblingIndex());
        BookUtility::CopyTransform(LeftPageTransform, back->transform());
    };
    auto showFront = [&](int i) {
        auto front = FrontOf(i);
        if (!front) return;
        BookUtility::ShowPage(front);
        // Gives nearer papers the higher index. With 5 papers and prev at 1, the front of paper 2
        // gets 4 and that of paper 3 gets 3.
        front->transform()->SetSiblingIndex((count - i) + prev);
        BookUtility::CopyTransform(RightPageTransform, front->transform());
    };
    // Pages lower in the stack show through transparent ones, so both stacks are shown in full;
    // otherwise one page on each side is enough.
    if (hasTransparentPages) {
        for (int i = 0; i <= prev && i < count; ++i) showBack(i);
        for (int i = count - 1; i >= currentPaper && i >= 0; --i) showFront(i);
    } else {
        if (prev >= 0) showBack(prev);
        if (currentPaper <= count - 1) showFront(currentPaper);
    }
    // A hidden shadow returns to the panel so that it no longer hangs below a page that moves on.
    auto rest = [&](const std::shared_ptr<engine::ui::Image>& shadow) {
        SetActive(shadow, false);
        SetParent(TransformOf(shadow), panel);
    };
    if (!enableShadowEffect) {
        rest(LeftPageShadow);
        rest(RightPageShadow);
        return;
    }
    if (auto back = BackOf(prev); prev >= 0 && back) PinTo(LeftPageShadow, back->transform());
    else rest(LeftPageShadow);
    if (auto front = FrontOf(currentPaper); currentPaper < count && front) PinTo(RightPageShadow, front->transform());
    else rest(RightPageShadow);
}

// k must be 1 to 5, since it indexes the five events below. It is also the paper index the tab
// opens. While a tween runs no event fires and no new turn starts.
void BookPro::TabEntry(int k) {
    if (!interactable) return;
    if (!tweening) {
        const std::shared_ptr<engine::ui::UIEventVoid> events[] = {oneClick, twoClick, threeClick, fourClick, fiveClick};
        if (const auto& e = events[k - 1]) e->Invoke();
        switch (k) {
            case 1: if (OneClick) OneClick->Invoke(); break;
            case 2: if (TwoClick) TwoClick->Invoke(); break;
            case 3: if (ThreeClick) ThreeClick->Invoke(); break;
            case 4: if (FourClick) FourClick->Invoke(); break;
            default: if (FiveClick) FiveClick->Invoke(); break;
        }
        // Both indices have to be set before Turn, because the drag methods choose their pages
        // from them.
        oriCurrentPage = currentPaper;
        goPageIndex = k;
        Turn();
        if (!interactable) return;
    }
    // Released in the same call that began the drag, so the tween carries the page all the way
    // over.
    if (pageDragging) {
        pageDragging = false;
        TweenForward();
    }
}

// Nothing turns when the target is the current paper. The start point lies one unit above the
// lower corner, (400, -299) on an 800 by 600 panel, so the followed corner differs from the
// resting one and Fold has a crease to work out.
void BookPro::Turn() {
    if (!BookPanel) return;
    const auto r = BookPanel->rect();
    if (goPageIndex > currentPaper) DragRightPageToPoint({r.width / 2, 1 - r.height / 2, 0});
    else if (goPageIndex < currentPaper) DragLeftPageToPoint({-r.width / 2, 1 - r.height / 2, 0});
}

// Leaves goPageIndex and oriCurrentPage as they are, so the turn uses the indices set last.
void BookPro::OnMouseDragRightPage() {
    if (!interactable || tweening || !BookPanel) return;
    const auto r = BookPanel->rect();
    DragRightPageToPoint({r.width / 2, 1 - r.height / 2, 0});
}

void BookPro::OnMouseDragLeftPage() {
    if (!interactable || tweening || !BookPanel) return;
    const auto r = BookPanel->rect();
    DragLeftPageToPoint({-r.width / 2, 1 - r.height / 2, 0});
}

void BookPro::DragRightPageToPoint(const Vector3& point) {
    // A refused drag returns before any field is changed, so FlipPage can tell from pageDragging
    // whether its turn began.
    if (currentPaper > EndFlippingPaper) return;
    // A turn that would read a page outside the list is refused like one past the limits.
    auto leaving = FrontOf(oriCurrentPage);
    auto arriving = BackOf(goPageIndex - 1);
    if (!leaving || !arriving) return;
    // pageDragging, mode and currentPaper are set before UpdatePages, which reads them to choose
    // the left page and to lay the target paper's front under the turning one.
    pageDragging = true;
    mode = FlipMode::RightToLeft;
    f = point;
    SetPivot(ClippingPlane, 1, 0.35f);
    currentPaper = goPageIndex;
    UpdatePages();
    Left = ImageOf(leaving);
    // UpdatePages has just hidden the pages, so the two taking part in the turn are shown again
    // here.
    BookUtility::ShowPage(leaving);
    SetPivot(Left, 0, 0);
    if (RightPageTransform) leaving->transform()->SetPosition(RightPageTransform->position());
    leaving->transform()->SetLocalRotation(engine::Quaternion::identity());
    Right = ImageOf(arriving);
    BookUtility::ShowPage(arriving);
    if (RightPageTransform) arriving->transform()->SetPosition(RightPageTransform->position());
    arriving->transform()->SetLocalRotation(engine::Quaternion::identity());
    if (enableShadowEffect) SetActive(Shadow, true);
    SetActive(ClippingPlane, true);
    // Places the first fold at once, so the pages are not left lying flat until the next update.
    UpdateBookRTLToPoint(f);
}

// The backward counterpart of DragRightPageToPoint. Here currentPaper keeps its old value until
// Flip, so the front of the old paper stays visible on the right while the page turns.
void BookPro::DragLeftPageToPoint(const Vector3& point) {
    if (currentPaper <= StartFlippingPaper) return;
    auto leaving = BackOf(currentPaper - 1);
    auto arriving = FrontOf(goPageIndex);
    if (!leaving || !arriving) return;
    f = point;
    pageDragging = true;
    mode = FlipMode::LeftToRight;
    // Needs the mode set above: in LeftToRight the left page is taken from goPageIndex.
    UpdatePages();
    SetPivot(ClippingPlane, 0, 0.35f);
    Right = ImageOf(leaving);
    BookUtility::ShowPage(leaving);
    if (LeftPageTransform) leaving->transform()->SetPosition(LeftPageTransform->position());
    leaving->transform()->SetLocalRotation(engine::Quaternion::identity());
    leaving->transform()->SetAsFirstSibling();
    Left = ImageOf(arriving);
    BookUtility::ShowPage(arriving);
    arriving->SetActive(true);
    // Hinges the arriving page at its lower right corner, the mirror of the lower left one used
    // for a forward turn. Flip sets it back.
    SetPivot(Left, 1, 0);
    if (LeftPageTransform) arriving->transform()->SetPosition(LeftPageTransform->position());
    arriving->transform()->SetLocalRotation(engine::Quaternion::identity());
    if (enableShadowEffect) SetActive(ShadowLTR, true);
    SetActive(ClippingPlane, true);
    UpdateBookLTRToPoint(f);
}

// Begins a right-page turn itself and then releases it, so no earlier drag call is needed.
void BookPro::OnMouseRelease() {
    if (!interactable) return;
    if (!tweening) {
        OnMouseDragRightPage();
        if (!interactable) return;
    }
    ReleasePage();
}

void BookPro::ReleasePage() {
    if (!pageDragging) return;
    // Cleared first, so that Update no longer pulls the point toward its starting corner while the
    // tween moves it.
    pageDragging = false;
    TweenForward();
}

Vector3 BookPro::CornerFor(const Vector3& followLocation) {
    f = followLocation;
    Vector3 corner = followLocation;
    // Paper does not stretch, so the corner stays within a page width of the spine's foot and,
    // below, within a page diagonal of its top. On an 800 by 600 panel (600, -300) is pulled in to
    // (400, -300).
    if (!(Distance2D(followLocation, sb) < radius1)) {
        const float a = std::atan2(followLocation.y - sb.y, followLocation.x - sb.x);
        corner = sb + Vector3{radius1 * std::cos(a), radius1 * std::sin(a), 0};
    }
    // Tested on the result of the first limit, which can still be too far from the top. On the
    // same panel (300, -500) passes the first limit but is 854.4 from the top, and ends near
    // (253.2, -375.2).
    if (Distance2D(corner, st) > radius2) {
        const float b = std::atan2(corner.y - st.y, corner.x - st.x);
        corner = st + Vector3{radius2 * std::cos(b), radius2 * std::sin(b), 0};
    }
    return corner;
}

// The crease is the line halfway between the dragged corner c and the corner's resting place, at
// right angles to the line joining them; t1 is where it meets the bottom edge. On an 800 by 600
// panel with c at (0, -100) and turning at (400, -300), the midpoint is (200, -200), x1 is 200 -
// 50 = 150 and the angle about -116.6 degrees. The point (150, -300) is 250 from both corners. c
// must be set before the call.
void BookPro::Fold(const Vector3& turning, Vector3& t1, float& angle) const {
    const Vector3 t0 = (c + turning) * 0.5f;
    const float dy = turning.y - t0.y, dx = turning.x - t0.x;
    float x1 = t0.x - dy * std::tan(std::atan2(dy, dx));
    // Holds the crease at the spine when it would cross to the other half, which does not belong
    // to the turning page.
    if ((turning.x < sb.x && sb.x < x1) || (x1 < sb.x && sb.x < turning.x)) x1 = sb.x;
    t1 = {x1, sb.y, 0};
    angle = std::atan2(sb.y - t0.y, x1 - t0.x) * kRad2Deg;
}

void BookPro::UpdateBookRTLToPoint(const Vector3& followLocation) {
    mode = FlipMode::RightToLeft;
    f = followLocation;
    auto plane = TransformOf(ClippingPlane);
    auto left = TransformOf(Left), right = TransformOf(Right);
    auto panel = std::static_pointer_cast<engine::Transform>(BookPanel);
    if (enableShadowEffect) {
        if (auto shadow = TransformOf(Shadow); shadow && plane) {
            shadow->SetParent(plane, true);
            shadow->SetLocalPosition({});
            shadow->SetLocalRotation(engine::Quaternion::identity());
        }
        PinTo(ShadowLTR, left);
    }
    SetParent(right, plane);
    // The left page stays under the panel while the plane is moved and turned, so it is not
    // carried along. It joins the plane further down, once the plane is in place.
    SetParent(left, panel);
    // Fold reads c, so it is set first.
    c = CornerFor(followLocation);
    Vector3 t1;
    float angle = 0;
    Fold(ebr, t1, angle);
    // Turns the crease's direction into the plane's rotation. The -116.6 degrees from a corner
    // dragged to (0, -100) on an 800 by 600 panel become -26.6.
    const float turned = (angle >= -90 ? angle - 180 : angle) + 90;
    SetPivot(ClippingPlane, 1, 0.35f);
    SetWorldZ(plane, turned);
    if (plane) plane->SetPosition(PanelPoint(t1));
    if (auto shadow = TransformOf(RightPageShadow)) {
        SetWorldZ(shadow, turned);
        shadow->SetPosition(PanelPoint(t1));
    }
    if (right) {
        right->SetPosition(PanelPoint(c));
        SetWorldZ(right, std::atan2(t1.y - c.y, t1.x - c.x) * kRad2Deg - turned);
    }
    if (left && plane) {
        left->SetParent(plane, true);
        left->SetAsFirstSibling();
    }
    SetParent(TransformOf(Shadow), right);
}

// Mirrors UpdateBookRTLToPoint with the pages' parts swapped: the left page follows the corner,
// and the right one waits under the panel until the plane has been placed.
void BookPro::UpdateBookLTRToPoint(const Vector3& followLocation) {
    mode = FlipMode::LeftToRight;
    f = followLocation;
    auto plane = TransformOf(ClippingPlane);
    auto left = TransformOf(Left), right = TransformOf(Right);
    auto panel = std::static_pointer_cast<engine::Transform>(BookPanel);
    if (enableShadowEffect) {
        if (auto shadow = TransformOf(ShadowLTR); shadow && plane) {
            shadow->SetParent(plane, true);
            shadow->SetLocalPosition({});
            shadow->SetLocalRotation(engine::Quaternion::identity());
        }
        PinTo(Shadow, right);
    }
    SetParent(left, plane);
    SetParent(right, panel);
    c = CornerFor(followLocation);
    Vector3 t1;
    float angle = 0;
    Fold(ebl, t1, angle);
    // The same corner (0, -100) dragged from the left gives an angle of about -63.4, hence 116.6 -
    // 90 = 26.6, the mirror of the forward turn.
    const float turned = (angle < 0 ? angle + 180 : angle) - 90;
    SetWorldZ(plane, turned);
    if (plane) plane->SetPosition(PanelPoint(t1));
    if (auto shadow = TransformOf(LeftPageShadow)) {
        SetWorldZ(shadow, turned);
        shadow->SetPosition(PanelPoint(t1));
    }
    if (left) {
        left->SetPosition(PanelPoint(c));
        // The extra 180 degrees comes from this page hinging at its lower right corner, from where
        // its bottom edge runs to the left.
        SetWorldZ(left, std::atan2(t1.y - c.y, t1.x - c.x) * kRad2Deg - 180 - turned);
    }
    if (right && plane) {
        right->SetParent(plane, true);
        right->SetAsFirstSibling();
    }
    SetParent(TransformOf(ShadowLTR), left);
}

void BookPro::UpdateBook() {
    if (!BookPanel) return;
    // Closes a share of the remaining distance per frame, a sixth at 60 frames per second. The cap
    // of 1 keeps frames over 0.1 s from overshooting.
    const float k = std::clamp(10 * engine::Time::deltaTime(), 0.0f, 1.0f);
    const auto r = BookPanel->rect();
    // The target is the corner the turn began from, so an unreleased page eases back to it.
    const Vector3 target = mode == FlipMode::RightToLeft ? Vector3{r.width / 2, -r.height / 2, 0}
                                                         : Vector3{-r.width / 2, -r.height / 2, 0};
    f = f + (target - f) * k;
    if (mode == FlipMode::RightToLeft) UpdateBookRTLToPoint(f);
    else UpdateBookLTRToPoint(f);
}

void BookPro::StartTween(const Vector3& target, std::function<void()> atEnd) {
    tweening = true;
    // The callbacks hold the book weakly, so a tween does not keep it alive. atEnd runs only while
    // the book lives, which is why the callbacks passed in use their locked pointer without a
    // test.
    std::weak_ptr<BookPro> weak = std::static_pointer_cast<BookPro>(shared_from_this());
    PageTween::ValueTo(
        gameObject(), f, target, 0.3f,
        [weak](Vector3 v) {
            auto self = weak.lock();
            if (!engine::IsAlive(self)) return;
            if (self->mode == FlipMode::RightToLeft) self->UpdateBookRTLToPoint(v);
            else self->UpdateBookLTRToPoint(v);
        },
        [weak, atEnd = std::move(atEnd)] {
            if (engine::IsAlive(weak.lock())) atEnd();
        });
}

void BookPro::TweenForward() {
    std::weak_ptr<BookPro> weak = std::static_pointer_cast<BookPro>(shared_from_this());
    // Goes to the opposite corner, drawn 2 percent toward the panel's origin: (-392, -294) for a
    // forward turn on an 800 by 600 panel.
    StartTween((mode == FlipMode::RightToLeft ? ebl : ebr) * 0.98f, [weak] {
        auto self = weak.lock();
        // Flip fires OnFlip while tweening is still true, so a handler that calls TabEntry starts
        // no turn from inside this one.
        self->Flip();
        self->tweening = false;
    });
}

void BookPro::TweenBack() {
    std::weak_ptr<BookPro> weak = std::static_pointer_cast<BookPro>(shared_from_this());
    // Heads for the corner the turn started from, the opposite of TweenForward's target, and does
    // not fire OnFlip.
    StartTween((mode == FlipMode::RightToLeft ? ebr : ebl) * 0.98f, [weak] {
        auto self = weak.lock();
        if (self->mode == FlipMode::RightToLeft) --self->currentPaper;
        auto panel = std::static_pointer_cast<engine::Transform>(self->BookPanel);
        SetParent(TransformOf(self->Right), panel);
        SetParent(TransformOf(self->Left), panel);
        self->tweening = false;
        SetActive(self->Shadow, false);
        SetActive(self->ShadowLTR, false);
        self->UpdatePages();
    });
}

void BookPro::Flip() {
    // Cleared before UpdatePages, which would otherwise still take the left page from the index
    // before the turn.
    pageDragging = false;
    // A forward turn set currentPaper when its drag began; a backward one takes it over here.
    if (mode == FlipMode::LeftToRight) currentPaper = goPageIndex;
    auto panel = std::static_pointer_cast<engine::Transform>(BookPanel);
    // The pages leave the clipping plane before it is switched off below, or they would vanish
    // with it.
    SetParent(TransformOf(Left), panel);
    SetPivot(Left, 0, 0);
    SetParent(TransformOf(Right), panel);
    UpdatePages();
    SetActive(Shadow, false);
    SetActive(ShadowLTR, false);
    SetActive(ClippingPlane, false);
    // Comes last, so handlers find the new paper and the pages already in place.
    if (OnFlip) OnFlip->Invoke();
}

Vector3 BookPro::transformPoint(const Vector3& world) const {
    Vector3 local = BookPanel ? BookPanel->InverseTransformPoint(world) : world;
    // The fold is worked out in the panel's plane, so depth is dropped.
    local.z = 0;
    return local;
}

// Finds the world point under a screen position according to the canvas's render mode, then hands
// it to transformPoint. In world space the point is where the camera's ray meets the plane through
// three of the book's corners; without a main camera, or when the ray misses, the result is the
// zero vector.
Vector3 BookPro::transformPointMousePosition(const Vector3& screen) const {
    using engine::RenderMode;
    Vector3 world = screen;  // a screen overlay, or no canvas above the book
    if (canvas && canvas->renderMode == RenderMode::ScreenSpaceCamera && engine::IsAlive(canvas->worldCamera)) {
        world = canvas->worldCamera->ScreenToWorldPoint({screen.x, screen.y, canvas->planeDistance});
    } else if (canvas && canvas->renderMode == RenderMode::WorldSpace) {
        auto camera = engine::Camera::main();
        if (!camera) return {};
        const Vector3 a = transform()->TransformPoint(ebr), b = transform()->TransformPoint(ebl),
                      top = transform()->TransformPoint(st);
        const engine::Plane plane(Vector3::Cross(b - a, top - a), a);
        const engine::Ray ray = camera->ScreenPointToRay(screen);
        float enter = 0;
        if (!plane.Raycast(ray, enter)) return {};
        world = ray.GetPoint(enter);
    }
    return transformPoint(world);
}

void BookPro::SetCurrentPaper(int32_t value) {
    if (value == currentPaper) return;
    // The upper bound is one past the last paper, the state with that paper turned: limits of 0
    // and 4 allow 0 to 5. std::clamp needs its bounds in order, which std::max ensures when the
    // end lies before the start.
    currentPaper = std::clamp(value, StartFlippingPaper, std::max(StartFlippingPaper, EndFlippingPaper + 1));
    UpdatePages();
}

// ---- AutoFlip -------------------------------------------------------------------------------

void AutoFlip::Start() {
    if (!ControledBook) ControledBook = GetComponent<BookPro>();
    // Stops BookPro::Update from pulling the point back to its corner, so PageFlipper alone moves
    // the page. It also shuts off tabs and mouse drags.
    if (ControledBook) ControledBook->interactable = false;
    if (AutoStartFlip) StartFlipping();
}

void AutoFlip::StartFlipping() {
    flippingStarted = true;
    elapsedTime = 0;
    nextPageCountDown = 0;
}

void AutoFlip::FlipIn(FlipMode direction) {
    if (!engine::IsAlive(ControledBook)) return;
    // Set before the call, because a refused flip runs the callback at once; setting it afterwards
    // would leave the flag stuck on true.
    isPageFlipping = true;
    std::weak_ptr<AutoFlip> weak = std::static_pointer_cast<AutoFlip>(shared_from_this());
    PageFlipper::FlipPage(ControledBook, PageFlipTime, direction, [weak] {
        if (auto self = weak.lock()) self->isPageFlipping = false;
    });
}

void AutoFlip::Update() {
    if (!flippingStarted) return;
    const float dt = engine::Time::deltaTime();
    elapsedTime += dt;
    if (!(elapsedTime > DelayBeforeStart)) return;
    // The countdown starts at 0 and is not yet below it, so the first flip comes one frame after
    // the delay has passed.
    if (nextPageCountDown < 0) {
        const auto& book = ControledBook;
        if (engine::IsAlive(book) && Mode == FlipMode::RightToLeft && book->currentPaper <= book->EndFlippingPaper) {
            FlipIn(FlipMode::RightToLeft);
        } else if (engine::IsAlive(book) && Mode == FlipMode::LeftToRight && book->currentPaper > book->StartFlippingPaper) {
            FlipIn(FlipMode::LeftToRight);
        } else {
            flippingStarted = false;
            SetEnabled(false);
        }
        // dt is added because it is taken off again just below in the same frame. With a flip time
        // and a pause of 1 s each, 2 s remain.
        nextPageCountDown = PageFlipTime + TimeBetweenPages + dt;
    }
    nextPageCountDown -= dt;
}

void AutoFlip::FlipRightPage() {
    if (isPageFlipping || !engine::IsAlive(ControledBook)) return;
    // Tests the length of the list; the book's own flipping limits are applied by the drag call,
    // and a refusal there clears isPageFlipping at once.
    if (ControledBook->currentPaper < static_cast<int32_t>(ControledBook->papers.size())) FlipIn(FlipMode::RightToLeft);
}

void AutoFlip::FlipLeftPage() {
    if (isPageFlipping || !engine::IsAlive(ControledBook)) return;
    if (ControledBook->currentPaper >= 1) FlipIn(FlipMode::LeftToRight);
}

// ---- PageFlipper ----------------------------------------------------------------------------

float PageFlipper::ParabolaY(float x) const {
    return pageWidth != 0 ? -(pageHeight / (pageWidth * pageWidth)) * (x - xc) * (x - xc) : 0;
}

void PageFlipper::FlipPage(const std::shared_ptr<BookPro>& book, float duration, FlipMode mode, std::function<void()> onComplete) {
    if (!engine::IsAlive(book) || !book->gameObject()) return;
    auto flipper = book->GetComponent<PageFlipper>();
    if (!flipper) flipper = book->gameObject()->AddComponent<PageFlipper>();
    flipper->SetEnabled(true);
    flipper->book = book;
    flipper->isFlipping = true;
    // Shortened by one frame, since the drag call below already shows the first position. A result
    // of 0 or less ends the flip at the next Update.
    flipper->duration = duration - engine::Time::deltaTime();
    flipper->finish = std::move(onComplete);
    flipper->flipMode = mode;
    flipper->elapsedTime = 0;
    flipper->xc = (book->ebl.x + book->ebr.x) / 2;
    flipper->pageWidth = (book->ebr.x - book->ebl.x) / 2;
    flipper->pageHeight = std::fabs(book->ebr.y);
    const bool forward = mode == FlipMode::RightToLeft;
    // Starts just inside the outer corner: x = 396 for a page width of 400.
    const float x = flipper->xc + (forward ? 0.99f : -0.99f) * flipper->pageWidth;
    // The automatic turn goes to the next or the previous paper.
    book->oriCurrentPage = book->currentPaper;
    book->goPageIndex = book->currentPaper + (forward ? 1 : -1);
    if (forward) book->DragRightPageToPoint({x, flipper->ParabolaY(x), 0});
    else book->DragLeftPageToPoint({x, flipper->ParabolaY(x), 0});
    if (!book->pageDragging) {
        // Refused (past the limits or the list): no turn to animate.
        flipper->isFlipping = false;
        flipper->SetEnabled(false);
        auto done = std::move(flipper->finish);
        flipper->finish = nullptr;
        if (done) done();
    }
}

void PageFlipper::Update() {
    if (!isFlipping) return;
    auto target = book.lock();
    // The book has gone, so the flipper stops without calling the completion callback.
    if (!engine::IsAlive(target)) {
        isFlipping = false;
        SetEnabled(false);
        return;
    }
    elapsedTime += engine::Time::deltaTime();
    const bool forward = flipMode == FlipMode::RightToLeft;
    // Tested before the division by duration below, which is therefore done with a positive value.
    // Flip runs before the callback, so the callback sees the new currentPaper.
    if (elapsedTime >= duration) {
        target->Flip();
        isFlipping = false;
        SetEnabled(false);
        // Moved out before the call, because the callback may start the next flip on this same
        // component and store a new one.
        auto done = std::move(finish);
        finish = nullptr;
        if (done) done();
        return;
    }
    // Runs evenly from pageWidth down to -pageWidth: a quarter of the way through, with a width of
    // 400, it is 0.25 * 2 * 400 = 200. A backward flip mirrors it around xc.
    const float d = (0.5f - elapsedTime / duration) * 2 * pageWidth;
    const float x = forward ? xc + d : xc - d;
    if (forward) target->UpdateBookRTLToPoint({x, ParabolaY(x), 0});
    else target->UpdateBookLTRToPoint({x, ParabolaY(x), 0});
}

// ---- Content types --------------------------------------------------------------------------

void RegisterBookTypes() {
    using engine::ComponentRegistry;
    engine::RegisterEnumNames<FlipMode>({{"RightToLeft", FlipMode::RightToLeft}, {"LeftToRight", FlipMode::LeftToRight}});
    engine::RecordType<Paper>::Define("Paper").Field("Front", &Paper::Front).Field("Back", &Paper::Back);
    // The strings are registered separately from the C++ members, so renaming a member leaves its
    // content name as it is. Working state such as goPageIndex and pageDragging is not registered
    // here.
    auto book = ComponentRegistry::Register<BookPro>("BookPro")
                    .Field("BookPanel", &BookPro::BookPanel)
                    .Field("ClippingPlane", &BookPro::ClippingPlane)
                    .Field("Shadow", &BookPro::Shadow)
                    .Field("ShadowLTR", &BookPro::ShadowLTR)
                    .Field("LeftPageShadow", &BookPro::LeftPageShadow)
                    .Field("RightPageShadow", &BookPro::RightPageShadow)
                    .Field("LeftPageTransform", &BookPro::LeftPageTransform)
                    .Field("RightPageTransform", &BookPro::RightPageTransform)
                    .Field("interactable", &BookPro::interactable)
                    .Field("enableShadowEffect", &BookPro::enableShadowEffect)
                    .Field("hasTransparentPages", &BookPro::hasTransparentPages)
                    .Field("currentPaper", &BookPro::currentPaper)
                    .Field("papers", &BookPro::papers)
                    .Field("StartFlippingPaper", &BookPro::StartFlippingPaper)
                    .Field("EndFlippingPaper", &BookPro::EndFlippingPaper);
    engine::ui::EventField(book, "OnFlip", &BookPro::OnFlip);
    engine::ui::EventField(book, "oneClick", &BookPro::oneClick);
    engine::ui::EventField(book, "twoClick", &BookPro::twoClick);
    engine::ui::EventField(book, "threeClick", &BookPro::threeClick);
    engine::ui::EventField(book, "fourClick", &BookPro::fourClick);
    engine::ui::EventField(book, "fiveClick", &BookPro::fiveClick);
    ComponentRegistry::Register<AutoFlip>("AutoFlip")
        .Field("ControledBook", &AutoFlip::ControledBook)
        .Field("Mode", &AutoFlip::Mode)
        .Field("PageFlipTime", &AutoFlip::PageFlipTime)
        .Field("DelayBeforeStart", &AutoFlip::DelayBeforeStart)
        .Field("TimeBetweenPages", &AutoFlip::TimeBetweenPages)
        .Field("AutoStartFlip", &AutoFlip::AutoStartFlip);
    // These two have no fields to register: ValueTo and FlipPage add them when needed and fill in
    // their state.
    ComponentRegistry::Register<PageTween>("PageTween");
    ComponentRegistry::Register<PageFlipper>("PageFlipper");
}
