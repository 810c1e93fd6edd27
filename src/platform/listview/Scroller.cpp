/*
 * Turns the data source's cell count and sizes into a table of start offsets and keeps views only
 * for the stretch of cells the viewport reaches. ReloadData rebuilds the table; each later move
 * ends in RefreshActive, which recycles views that left that stretch and asks the source for
 * missing ones. Moves made by code pass through ApplyPosition, which shifts the scroll view's
 * content, while the scroll view's own moves arrive through the listener added in OnEnable. Two
 * flags guard re-entry: m_settingPosition mutes the listener during a move made here, and
 * m_inDelegate puts off a reload requested from inside a source call.
 */
#include "Scroller.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/ScrollRect.h"

namespace listview {

using engine::IsAlive;

namespace {

// Sets a flag for the length of a scope.
class FlagScope {
public:
    // Remembers the old value instead of assuming false, so a nested scope on the same flag, as
    // when the source scrolls the list from GetCellView, leaves the outer one set.
    explicit FlagScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

}  // namespace

std::shared_ptr<Scroller> Scroller::Self() { return std::static_pointer_cast<Scroller>(shared_from_this()); }

std::shared_ptr<IScrollerDelegate> Scroller::Delegate() const {
    if (!m_selfDelegate) return m_delegate;
    // Built anew on each call: a pointer to itself stored in m_delegate would keep the scroller
    // alive for good. A subclass that does not implement the interface yields null, which a reload
    // treats as no cells.
    auto* self = dynamic_cast<IScrollerDelegate*>(const_cast<Scroller*>(this));
    // Shares ownership with the scroller itself rather than holding it.
    return self ? std::shared_ptr<IScrollerDelegate>(std::const_pointer_cast<engine::Object>(shared_from_this()), self)
                : nullptr;
}

void Scroller::SetDelegate(std::shared_ptr<IScrollerDelegate> source) {
    m_selfDelegate = false;
    m_delegate = std::move(source);
    m_reloadPending = true;
}

void Scroller::SetDelegateToSelf() {
    m_delegate = nullptr;
    m_selfDelegate = true;
    m_reloadPending = true;
}

std::shared_ptr<engine::ui::ScrollRect> Scroller::scrollRect() const { return GetComponent<engine::ui::ScrollRect>(); }

std::shared_ptr<engine::RectTransform> Scroller::Container() {
    if (IsAlive(container)) return container;
    // The result is stored because ApplyPosition moves the scroll view only when its content is
    // this same container.
    if (auto sr = scrollRect(); sr && IsAlive(sr->content)) return container = sr->content;
    auto go = gameObject();
    if (!go) return nullptr;
    auto child = engine::CreateChild(go, "Container", true);
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(child->transform());
    // The container's top left corner sits at the scroller's.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    return container = rt;
}

float Scroller::ViewportSize() const {
    engine::Vector2 size;
    if (auto sr = scrollRect()) {
        size = sr->viewportSize();
    } else if (auto rt = std::dynamic_pointer_cast<engine::RectTransform>(transform())) {
        const engine::Rect r = rt->rect();
        size = {r.width, r.height};
    }
    return scrollDirection == ScrollDirection::Vertical ? size.y : size.x;
}

float Scroller::ScrollSize() const { return std::max(0.0f, m_length - ViewportSize()); }

float Scroller::NormalizedScrollPosition() const {
    const float size = ScrollSize();
    // The clamp matters because the listener stores the scroll view's position as it comes, which
    // may lie outside 0..ScrollSize.
    return size > 0 ? std::clamp(m_scrollPosition / size, 0.0f, 1.0f) : 0.0f;
}

float Scroller::GetCellOffset(int32_t cellIndex) const {
    if (cellIndex < 0 || cellIndex >= static_cast<int32_t>(m_offsets.size())) return 0;
    return m_offsets[static_cast<std::size_t>(cellIndex)];
}

std::shared_ptr<ScrollerCellView> Scroller::GetCellViewAtDataIndex(int32_t dataIndex) const {
    for (const auto& v : m_active)
        if (IsAlive(v) && v->dataIndex == dataIndex) return v;
    return nullptr;
}

void Scroller::ReloadData(float scrollPositionFactor) {
    // RefreshActive walks cell positions taken from the current tables while it calls the source,
    // so rebuilding them in the middle of that walk would leave its indices pointing at other
    // cells or past the end.
    if (m_inDelegate) {
        m_reloadPending = true;
        return;
    }
    m_reloadPending = false;
    // Recycling comes before the new cells are requested, so the old views can be handed out again
    // by GetCellView.
    ClearActive();
    const auto source = Delegate();
    const auto self = Self();
    int32_t count = 0;
    std::vector<float> sizes;
    {
        FlagScope calling(m_inDelegate);
        count = source ? std::max(0, source->GetNumberOfCells(self)) : 0;
        sizes.reserve(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            // Negative and non-finite sizes become 0. With spacing of 0 or more the offsets then
            // never fall, which the binary searches in VisibleRange rely on.
            const float s = source->GetCellViewSize(self, i);
            sizes.push_back(std::isfinite(s) && s > 0 ? s : 0.0f);
        }
    }
    m_numberOfCells = count;
    const int copies = loop && count > 0 ? 3 : 1;
    m_sizes.clear();
    for (int c = 0; c < copies; ++c) m_sizes.insert(m_sizes.end(), sizes.begin(), sizes.end());
    m_offsets.assign(m_sizes.size(), 0.0f);
    // With paddingStart 10, spacing 5, sizes 20 and 30 and paddingEnd 10, the offsets are 10 and
    // 35 and the length is 75.
    float at = paddingStart;
    for (std::size_t i = 0; i < m_sizes.size(); ++i) {
        if (i > 0) at += spacing;
        m_offsets[i] = at;
        at += m_sizes[i];
    }
    m_length = at + paddingEnd;

    if (auto box = Container()) {
        if (scrollDirection == ScrollDirection::Vertical) box->sizeDelta.y = m_length;
        else box->sizeDelta.x = m_length;
    }
    // Clamping does not remove a NaN, so it is replaced first.
    if (std::isnan(scrollPositionFactor)) scrollPositionFactor = 0;
    scrollPositionFactor = std::clamp(scrollPositionFactor, 0.0f, 1.0f);
    float position = scrollPositionFactor * ScrollSize();
    if (copies == 3) {
        // The middle copy, from its first cell.
        const float begin = m_offsets[static_cast<std::size_t>(count)];
        // The factor spans exactly one copy. With the sizes above looped, the copies start at 10,
        // 70 and 130, so 0.5 gives 100, while 1 gives 130, which wraps back to 70.
        position = begin + scrollPositionFactor * (m_offsets[static_cast<std::size_t>(2 * count)] - begin);
    }
    m_scrollPosition = -1;  // so the position is applied even when it did not change
    SetScrollPosition(position);
}

// Keeps the position within half a copy either side of the middle copy's start. With that start at
// 70 and a copy 60 long, the range is 40..100, and 110 becomes 50, where the same data shows. The
// offsets must hold three copies, as a reload with loop set builds them.
float Scroller::Wrap(float position) const {
    if (!loop || m_numberOfCells <= 0) return position;
    const float begin = m_offsets[static_cast<std::size_t>(m_numberOfCells)];
    const float copy = m_offsets[static_cast<std::size_t>(2 * m_numberOfCells)] - begin;
    // A copy of no length would keep the loops below from ever ending.
    if (!(copy > 0)) return position;
    while (position < begin - copy * 0.5f) position += copy;
    while (position > begin + copy * 0.5f) position -= copy;
    return position;
}

void Scroller::SetScrollPosition(float position) {
    if (std::isnan(position)) position = 0;
    position = std::clamp(Wrap(position), 0.0f, ScrollSize());
    ApplyPosition(position);
}

void Scroller::ApplyPosition(float position) {
    auto sr = scrollRect();
    if (sr && IsAlive(sr->content) && sr->content == container) {
        // The scroll view moves its content; its change notice comes back here.
        FlagScope setting(m_settingPosition);
        engine::Vector2 p = sr->content->anchoredPosition();
        // Content moves up to scroll down and left to scroll right, hence the opposite signs; the
        // listener reads the position back the same way.
        if (scrollDirection == ScrollDirection::Vertical) p.y = position;
        else p.x = -position;
        sr->SetContentPosition(p);
    }
    m_scrollPosition = position;
    RefreshActive();
}

void Scroller::VisibleRange(int32_t& start, int32_t& end) const {
    start = end = -1;
    const float from = m_scrollPosition, to = m_scrollPosition + ViewportSize();
    // A cell of no size counts as in view when it starts inside the viewport.
    const auto visible = [&](std::size_t i) {
        const float a = m_offsets[i], b = a + m_sizes[i];
        // Touching an edge is not enough: for a viewport of 30..70, a cell at 10..30 and one
        // starting at 70 are both out.
        return m_sizes[i] > 0 ? a < to && b > from : a >= from && a < to;
    };
    const std::size_t n = m_offsets.size();
    if (spacing < 0) {
        // Cells may overlap, so their starts and ends need not grow: look at every one.
        for (std::size_t i = 0; i < n; ++i) {
            if (!visible(i)) continue;
            if (start < 0) start = static_cast<int32_t>(i);
            // The result is a span, so a cell between two visible ones gets a view even if it is
            // out of sight itself.
            end = static_cast<int32_t>(i);
        }
        return;
    }
    // Starts and ends grow with the position: the first cell that does not end before the
    // viewport and the last that starts inside it bound the cells in view.
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const float a = m_offsets[mid], b = a + m_sizes[mid];
        if (b > from || (m_sizes[mid] <= 0 && a >= from)) hi = mid;
        else lo = mid + 1;
    }
    const std::size_t first = lo;
    const std::size_t past = static_cast<std::size_t>(std::lower_bound(m_offsets.begin(), m_offsets.end(), to) - m_offsets.begin());
    // When the viewport lies wholly in a gap or a padding, first equals past and the range stays
    // -1, -1.
    if (first < past) {
        start = static_cast<int32_t>(first);
        end = static_cast<int32_t>(past - 1);
    }
}

void Scroller::RefreshActive() {
    // The cell positions in view.
    int32_t start = -1, end = -1;
    VisibleRange(start, end);
    m_start = start;
    m_end = end;

    // Views out of range are recycled before any cell is requested, so one that scrolls out can
    // serve a cell that scrolls in. Destroyed views drop out here too, and their cells are
    // requested again.
    std::vector<std::shared_ptr<ScrollerCellView>> keep;
    for (const auto& v : std::vector<std::shared_ptr<ScrollerCellView>>(m_active)) {
        if (IsAlive(v) && v->cellIndex >= start && v->cellIndex <= end && start >= 0) keep.push_back(v);
        else Recycle(v);
    }
    m_active = keep;
    if (start < 0) return;

    const auto source = Delegate();
    if (!source) return;
    const auto self = Self();
    for (int32_t i = start; i <= end; ++i) {
        const bool shown = std::any_of(m_active.begin(), m_active.end(), [i](const auto& v) { return v->cellIndex == i; });
        // A cell that stays in view keeps its view and the source is not asked again, so changed
        // data shows only after RefreshActiveCellViews or a reload.
        if (shown) continue;
        const int32_t dataIndex = m_numberOfCells > 0 ? i % m_numberOfCells : i;
        std::shared_ptr<ScrollerCellView> view;
        {
            FlagScope calling(m_inDelegate);
            view = source->GetCellView(self, dataIndex, i);
        }
        // A null answer leaves the cell empty; it is requested again at the next refresh.
        if (!IsAlive(view)) continue;
        // A view handed out twice in one pass stays with its first cell.
        if (std::find(m_active.begin(), m_active.end(), view) != m_active.end()) continue;
        // The source may return a kept view without going through GetCellView; it must not be both
        // shown and kept.
        m_recycled.erase(std::remove(m_recycled.begin(), m_recycled.end(), view), m_recycled.end());
        view->dataIndex = dataIndex;
        view->cellIndex = i;
        view->active = true;
        if (auto box = Container(); box && view->transform()->parent() != box) view->transform()->SetParent(box, false);
        Place(*view, i);
        m_active.push_back(view);
        // Activated last, so whatever runs on activation finds the indices set and the view in
        // place.
        if (auto go = view->gameObject()) go->SetActive(true);
    }
    // Scrolling back appends lower cells after higher ones; sorting restores the order by cell
    // position.
    std::sort(m_active.begin(), m_active.end(), [](const auto& a, const auto& b) { return a->cellIndex < b->cellIndex; });
}

// Changes only the list's axis; the view's position and size across it stay as they were.
void Scroller::Place(ScrollerCellView& view, int32_t cellIndex) {
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(view.transform());
    if (!rt) return;
    const float offset = m_offsets[static_cast<std::size_t>(cellIndex)];
    const float size = m_sizes[static_cast<std::size_t>(cellIndex)];
    if (scrollDirection == ScrollDirection::Vertical) {
        rt->SetAnchoredPosition({rt->anchoredPosition().x, -offset});
        rt->sizeDelta.y = size;
    } else {
        rt->SetAnchoredPosition({offset, rt->anchoredPosition().y});
        rt->sizeDelta.x = size;
    }
}

void Scroller::Recycle(const std::shared_ptr<ScrollerCellView>& view) {
    if (!view) return;
    view->active = false;
    if (IsAlive(view)) {
        if (auto go = view->gameObject()) go->SetActive(false);
        // The check keeps a view from entering the pool twice, which could hand it to two cells.
        if (std::find(m_recycled.begin(), m_recycled.end(), view) == m_recycled.end()) m_recycled.push_back(view);
    }
}

void Scroller::ClearActive() {
    auto active = std::move(m_active);
    m_active.clear();
    for (const auto& v : active) Recycle(v);
    m_start = m_end = -1;
}

void Scroller::RefreshActiveCellViews() {
    // Iterates over a copy because a RefreshCellView override may scroll or reload, changing
    // m_active.
    const auto active = m_active;
    for (const auto& v : active)
        if (IsAlive(v)) v->RefreshCellView();
}

std::shared_ptr<ScrollerCellView> Scroller::GetCellView(const std::shared_ptr<ScrollerCellView>& cellTemplate) {
    if (!IsAlive(cellTemplate)) return nullptr;
    m_recycled.erase(std::remove_if(m_recycled.begin(), m_recycled.end(), [](const auto& v) { return !IsAlive(v); }),
                     m_recycled.end());
    // Matching goes by identifier alone, so templates that share one also share views. A match
    // leaves the pool at once, so the next request cannot receive it too.
    for (auto it = m_recycled.begin(); it != m_recycled.end(); ++it)
        if ((*it)->cellIdentifier == cellTemplate->cellIdentifier) {
            auto view = *it;
            m_recycled.erase(it);
            return view;
        }
    return engine::Instantiate(cellTemplate, Container());
}

void Scroller::JumpToDataIndex(int32_t dataIndex, float scrollerOffset, float cellOffset, bool useSpacing) {
    if (dataIndex < 0 || dataIndex >= m_numberOfCells) return;
    int32_t cell = dataIndex;
    if (loop) {
        // The copy whose cell lies nearest to where the list is now.
        float best = -1;
        for (int c = 0; c < 3; ++c) {
            const int32_t candidate = dataIndex + c * m_numberOfCells;
            const float d = std::fabs(m_offsets[static_cast<std::size_t>(candidate)] - m_scrollPosition);
            // The strict comparison keeps the earlier copy on a tie.
            if (best < 0 || d < best) {
                best = d;
                cell = candidate;
            }
        }
    }
    // Offsets of 0.5 and 0.5 centre the cell: one at 35 with size 30 in a viewport of 40 gives 35
    // - 20 + 15 = 30, and both middles fall at 50. Spacing, when used, is then subtracted.
    float position = m_offsets[static_cast<std::size_t>(cell)] - scrollerOffset * ViewportSize() +
                     cellOffset * m_sizes[static_cast<std::size_t>(cell)];
    if (useSpacing && cell > 0) position -= spacing;
    // A looping list keeps the chosen copy here: wrapping comes with the next move.
    position = std::clamp(position, 0.0f, ScrollSize());
    ApplyPosition(position);
}

void Scroller::OnEnable() {
    auto sr = scrollRect();
    if (!sr) return;
    // The listener holds the scroller weakly, so being subscribed does not keep it alive.
    std::weak_ptr<Scroller> weak = Self();
    m_scrollListener = sr->onValueChanged->AddListener([weak](engine::Vector2) {
        auto self = weak.lock();
        if (!self || self->m_settingPosition) return;
        auto rect = self->scrollRect();
        if (!rect || !IsAlive(rect->content)) return;
        const engine::Vector2 p = rect->content->anchoredPosition();
        const float position = self->scrollDirection == ScrollDirection::Vertical ? p.y : -p.x;
        const float wrapped = self->Wrap(position);
        // Wrap returns its input untouched when no shift is needed, so exact comparison works.
        // Only a wrapped position has to be written back to the content; otherwise the content is
        // already there.
        if (wrapped != position) self->ApplyPosition(wrapped);
        else {
            self->m_scrollPosition = position;
            self->RefreshActive();
        }
    });
}

void Scroller::OnDisable() {
    if (auto sr = scrollRect()) sr->onValueChanged->RemoveListener(m_scrollListener);
    m_scrollListener = nullptr;
}

void Scroller::Update() {
    // A reload run from here uses the default factor, so the list goes back to its start.
    if (m_reloadPending) ReloadData();
}

void Scroller::OnDestroy() {
    m_active.clear();
    m_recycled.clear();
    m_delegate = nullptr;
    container = nullptr;
}

}  // namespace listview
