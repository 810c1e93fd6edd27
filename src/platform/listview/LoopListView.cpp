/*
 * Shows a long list through a few reused items: just the entries that meet the viewport have one.
 * InitListView must come first; it stores the provider, listens to the scroll view and sets the
 * count. Each change of position or count ends in Fill, which recycles items that left, asks the
 * provider for missing ones, measures them and lays them out. Measured sizes go into running sums
 * that turn an index into an offset and back, with the default size standing in for unmeasured
 * entries. Each frame, Update finds the item nearest the snap point and, if enabled, glides it
 * there.
 */
#include "LoopListView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Time.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/ScrollRect.h"

namespace listview {

using engine::IsAlive;

namespace {

bool Known(float size) { return size > 0; }  // NaN is not known either

// Moves `current` toward `target` like a critically damped spring taking about `smoothTime`
// seconds, no faster than `maxSpeed`; `speed` carries the motion from call to call.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float maxSpeed, float dt) {
    // smoothTime must be above zero here; UpdateSnapMove skips the call otherwise.
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // A cheap approximation of exp(-x), which keeps the step stable for large dt.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed. Going from 0 to 100 with smoothTime 0.3 and maxSpeed
    // 200, change is held to -60, so this step aims at 60 instead of 100.
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float out = goal + (change + temp) * decay;
    if ((target - current > 0) == (out > target)) {  // overshot
        out = target;
        speed = 0;
    }
    return out;
}

// Replaces NaN, infinite and negative settings with the fallback, and zero too unless the setting
// has a meaning at zero.
float Sane(float v, float fallback, bool zeroAllowed) {
    if (!std::isfinite(v) || v < 0 || (v == 0 && !zeroAllowed)) return fallback;
    return v;
}

}  // namespace

// ---- running sums ----

void ItemLengthSums::Reset(std::size_t count) {
    // The sums form a binary indexed tree: slot j covers the j & -j entries that end at entry j -
    // 1. Slot 0 stays unused, hence one slot more than entries.
    m_length.assign(count + 1, 0.0);
    m_known.assign(count + 1, 0);
}

// Adds a difference, not a new value, to each slot that covers entry i. j & (~j + 1) is the lowest
// set bit of j, so with 8 entries, i = 2 touches slots 3, 4 and 8.
void ItemLengthSums::Add(std::size_t i, double length, int known) {
    const std::size_t n = size() - 1;
    for (std::size_t j = i + 1; j <= n; j += j & (~j + 1)) {
        m_length[j] += length;
        m_known[j] += known;
    }
}

// Sums the entries before `end` by dropping the lowest set bit each time: end = 7 reads slots 7, 6
// and 4. An end past the last entry is cut to the whole list.
void ItemLengthSums::Prefix(std::size_t end, double& length, int64_t& known) const {
    length = 0;
    known = 0;
    for (std::size_t j = std::min(end, size() - 1); j > 0; j -= j & (~j + 1)) {
        length += m_length[j];
        known += m_known[j];
    }
}

// Finds the largest count of leading entries whose value is at most `limit`, going down the tree
// in halving steps instead of calling Prefix repeatedly. `value` gets the count, the known length
// and the number of known entries, and must not fall as the count grows. With 5 entries the steps
// are 4, 2, 1; after taking 4, the step to 6 is skipped as out of range and 5 is tried.
template <class F>
std::size_t ItemLengthSums::LastEndAtMost(double limit, F value) const {
    const std::size_t n = size() - 1;
    std::size_t step = 1;
    while (step * 2 <= n) step *= 2;
    std::size_t pos = 0;
    double length = 0;
    int64_t known = 0;
    for (; n > 0 && step > 0; step /= 2) {
        const std::size_t next = pos + step;
        if (next > n) continue;
        const double l = length + m_length[next];
        const int64_t k = known + m_known[next];
        if (value(next, l, k) <= limit) {
            pos = next;
            length = l;
            known = k;
        }
    }
    return pos;
}

// ---- layout ----

std::shared_ptr<engine::RectTransform> LoopListView::Content() {
    // Looks for a live content object in the field first, then in the scroll view, and creates one
    // as a last resort. The result is kept in `content`, so later calls end here.
    if (IsAlive(content)) return content;
    if (auto sr = scrollRect(); sr && IsAlive(sr->content)) return content = sr->content;
    auto go = gameObject();
    if (!go) return nullptr;
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(engine::CreateChild(go, "Content", true)->transform());
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    return content = rt;
}

std::shared_ptr<engine::ui::ScrollRect> LoopListView::scrollRect() const {
    auto go = gameObject();
    return go ? go->GetComponent<engine::ui::ScrollRect>() : nullptr;
}

float LoopListView::ScrollVelocity() const {
    auto sr = scrollRect();
    if (!IsAlive(sr)) return 0;
    return arrangement == Arrangement::TopToBottom ? sr->velocity().y : sr->velocity().x;
}

float LoopListView::ViewportSize() const {
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(transform());
    if (!rt) return 0;
    const engine::Rect r = rt->rect();
    return arrangement == Arrangement::TopToBottom ? r.height : r.width;
}

float LoopListView::ViewportLead() const {
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(transform());
    if (!rt) return 0;
    const engine::Rect r = rt->rect();
    return arrangement == Arrangement::TopToBottom ? r.y + r.height : r.x;
}

// A negative index turns into a huge unsigned one and so fails the range check, giving the default
// size.
float LoopListView::Size(int32_t index) const {
    const auto i = static_cast<std::size_t>(index);
    return i < m_sizes.size() && Known(m_sizes[i]) ? m_sizes[i] : std::max(defaultItemSize, 0.0f);
}

void LoopListView::SetSize(int32_t index, float size) {
    const auto i = static_cast<std::size_t>(index);
    if (i >= m_sizes.size()) return;
    const float old = m_sizes[i];
    // Zero is the mark for an unmeasured entry, so zero, negative and NaN sizes are all stored as
    // 0.
    if (!Known(size)) size = 0;
    if (old == size) return;
    // The tree gets the change in length and in the known count: 0 to 80 adds 80 and 1, then 80 to
    // 100 adds 20 and 0. The old values must be read before m_sizes is overwritten.
    m_sums.Add(i, static_cast<double>(size) - old, static_cast<int>(Known(size)) - static_cast<int>(Known(old)));
    m_sizes[i] = size;
}

float LoopListView::ItemSizeOf(const LoopListViewItem& item) const {
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(item.transform());
    if (!rt) return 0;
    const engine::Rect r = rt->rect();
    return arrangement == Arrangement::TopToBottom ? r.height : r.width;
}

// Distance from the list's start to the leading edge of entry `index`. With measured sizes 50 and
// 70, a third entry at the default 60 and spacing 10, ItemOffset(3) is 120 + 60 + 30 = 210. The
// index may equal the count, which Length relies on.
float LoopListView::ItemOffset(int32_t index) const {
    const int32_t end = std::clamp(index, 0, m_itemCount);
    double length = 0;
    int64_t known = 0;
    m_sums.Prefix(static_cast<std::size_t>(end), length, known);
    const double unknownSize = std::max(defaultItemSize, 0.0f);
    return static_cast<float>(length + static_cast<double>(end - known) * unknownSize +
                              static_cast<double>(end) * itemSpacing);
}

int32_t LoopListView::FirstEndingAfter(float position) const {
    // Entry j ends at offset(j + 1) - spacing, so the entries ending at or before `position`
    // are those whose following offset is at most position + spacing.
    const double unknownSize = std::max(defaultItemSize, 0.0f);
    const double spacing = itemSpacing;
    // With sizes 50 and 70 and spacing 10, position 60 gives a limit of 70. The offset after entry
    // 0 is 60 and counts, the one after entry 1 is 140 and does not, so the answer is entry 1.
    // When all entries have ended, the result is the item count.
    const std::size_t end = m_sums.LastEndAtMost(
        static_cast<double>(position) + spacing, [&](std::size_t k, double length, int64_t known) {
            return length + static_cast<double>(static_cast<int64_t>(k) - known) * unknownSize +
                   static_cast<double>(k) * spacing;
        });
    return static_cast<int32_t>(std::min<std::size_t>(end, static_cast<std::size_t>(m_itemCount)));
}

float LoopListView::Length() const {
    if (m_itemCount <= 0) return 0;
    // The offset past the last entry includes a gap after it, which is not part of the list.
    return ItemOffset(m_itemCount) - itemSpacing;
}

float LoopListView::MaxScroll() const { return std::max(0.0f, Length() - ViewportSize()); }

// The inverse of PlaceContent: the two must change together, or SyncWithContent would take the
// list's own placement for a move by the scroll view. The signs differ because content moves up to
// scroll down but left to scroll right.
float LoopListView::ContentScroll() const {
    if (!IsAlive(content)) return m_scrollPosition;
    const engine::Vector2 p = content->anchoredPosition();
    return arrangement == Arrangement::TopToBottom ? p.y - ViewportLead() : ViewportLead() - p.x;
}

void LoopListView::PlaceContent() {
    auto box = Content();
    if (!box) return;
    engine::Vector2 p = box->anchoredPosition();
    if (arrangement == Arrangement::TopToBottom) p.y = ViewportLead() + m_scrollPosition;
    else p.x = ViewportLead() - m_scrollPosition;
    box->SetAnchoredPosition(p);
}

void LoopListView::SyncWithContent() {
    if (!m_inited || !IsAlive(content)) return;
    const float s = ContentScroll();
    // Read back from a placement of our own, the position may differ in its last bits; only a
    // move by someone else (the scroll view) counts.
    if (std::isnan(s) || std::fabs(s - m_scrollPosition) < 1e-3f) return;
    // Taken over without clamping and without moving the content back, so a scroll view may pull
    // the list past its ends.
    m_scrollPosition = s;
    Fill(false);
}

// ---- items ----

void LoopListView::InitListView(int32_t itemCount, std::shared_ptr<OnGetItemByIndex> onGetItemByIndex,
                                const std::shared_ptr<LoopListViewInitParam>& initParam) {
    // Later calls are ignored as a whole, including their provider and parameters; use
    // SetListItemCount to change the count.
    if (m_inited) return;
    m_inited = true;
    m_provider = std::move(onGetItemByIndex);
    const LoopListViewInitParam defaults;
    if (initParam) m_param = *initParam;
    // Unusable values fall back to the defaults. The speed limit may not be zero, since a snap
    // would then never move; a zero mSmoothDumpRate is allowed and means jumping straight to the
    // goal.
    m_param.mSnapVecThreshold = Sane(m_param.mSnapVecThreshold, defaults.mSnapVecThreshold, true);
    m_param.mSnapMoveDefaultMaxAbsVec =
        Sane(m_param.mSnapMoveDefaultMaxAbsVec, defaults.mSnapMoveDefaultMaxAbsVec, false);
    m_param.mSmoothDumpRate = Sane(m_param.mSmoothDumpRate, defaults.mSmoothDumpRate, true);
    m_param.mSnapFinishThreshold = Sane(m_param.mSnapFinishThreshold, defaults.mSnapFinishThreshold, true);
    if (auto sr = scrollRect()) {
        sr->content = Content();
        sr->horizontal = arrangement == Arrangement::LeftToRight;
        sr->vertical = arrangement == Arrangement::TopToBottom;
        // Follow the scroll view's moves (drags, glides) as they happen.
        std::weak_ptr<LoopListView> weak = std::static_pointer_cast<LoopListView>(shared_from_this());
        // The listener holds a weak reference, so the scroll view's event does not keep the list
        // alive.
        m_scrollListener = sr->onValueChanged->AddListener([weak](engine::Vector2) {
            if (auto self = weak.lock(); IsAlive(self)) self->SyncWithContent();
        });
        // Remembered so that OnDestroy removes the listener from this same scroll view.
        m_listenedScrollRect = sr;
    }
    // Comes after the provider and content are set, because it fills the view at once. TellStarted
    // follows so that the start hook finds the items in place.
    SetListItemCount(itemCount, true);
    TellStarted();
}

void LoopListView::SetListItemCount(int32_t itemCount, bool resetPosition) {
    m_itemCount = std::max(itemCount, 0);
    // Entries that remain keep their measured sizes; new ones start as 0, unmeasured. The sums are
    // then rebuilt from scratch for the new count.
    m_sizes.resize(static_cast<std::size_t>(m_itemCount), 0.0f);
    m_sums.Reset(m_sizes.size());
    for (std::size_t i = 0; i < m_sizes.size(); ++i)
        if (Known(m_sizes[i])) m_sums.Add(i, m_sizes[i], 1);
    if (resetPosition) m_scrollPosition = 0;
    // MaxScroll depends on the count and the sums, so both must be up to date here. A shorter list
    // pulls the position back to its new end.
    m_scrollPosition = std::clamp(m_scrollPosition, 0.0f, MaxScroll());
    if (m_snapTarget >= m_itemCount) ClearSnapData();
    if (m_nearest >= m_itemCount) m_nearest = -1;
    PlaceContent();
    Fill(true);
}

std::shared_ptr<LoopListViewItem> LoopListView::NewListViewItem(const std::string& prefabName) {
    // Reuses a pooled item made from the same prefab before creating one. It comes back with its
    // old id and contents and still inactive, so the provider has to set what it shows; Fill
    // activates it.
    for (auto it = m_pool.begin(); it != m_pool.end(); ++it)
        if (IsAlive(*it) && (*it)->m_prefabName == prefabName) {
            auto item = *it;
            m_pool.erase(it);
            return item;
        }
    std::shared_ptr<engine::GameObject> prefab;
    for (const auto& p : itemPrefabs)
        if (IsAlive(p) && p->GetName() == prefabName) {
            prefab = p;
            break;
        }
    if (!prefab) return nullptr;
    auto copy = engine::Instantiate(prefab, Content());
    if (!copy) return nullptr;
    // Laid out in the content as the template stands in its own parent, whatever lies above.
    const auto from = prefab->transform();
    const auto to = copy->transform();
    to->SetLocalPosition(from->localPosition());
    to->SetLocalRotation(from->localRotation());
    to->SetLocalScale(from->localScale());
    auto item = copy->GetComponent<LoopListViewItem>();
    if (!item) item = copy->AddComponent<LoopListViewItem>();
    // The id belongs to the created object and stays the same through recycling, unlike
    // m_itemIndex.
    item->m_itemId = m_nextId++;
    item->m_prefabName = prefabName;
    item->m_parent = std::static_pointer_cast<LoopListView>(shared_from_this());
    return item;
}

// Hides the item and puts it in the pool, at most once, so it cannot be handed out for two
// entries. It does not touch m_shown; taking the item out of there is the caller's part.
void LoopListView::Recycle(const std::shared_ptr<LoopListViewItem>& item) {
    if (!IsAlive(item)) return;
    item->m_itemIndex = -1;
    if (auto go = item->gameObject()) go->SetActive(false);
    if (std::find(m_pool.begin(), m_pool.end(), item) == m_pool.end()) m_pool.push_back(item);
}

void LoopListView::Fill(bool askAgain) {
    // The provider and the activation of items can call back into the list. A nested call returns
    // here, leaving the lists being worked on below alone.
    if (m_filling) return;
    m_filling = true;
    // Clears the flag on every way out, exceptions included; a flag left set would block all later
    // fills.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_filling};

    // m_shown stays empty until the end of the fill, so a provider that looks up shown items
    // meanwhile finds none.
    std::vector<std::shared_ptr<LoopListViewItem>> previous = std::move(m_shown);
    m_shown.clear();
    // Asking again means no entry keeps its item: all go to the pool and the provider is called
    // for each visible entry.
    if (askAgain) {
        for (const auto& item : previous) Recycle(item);
        previous.clear();
    }
    const float from = m_scrollPosition, to = m_scrollPosition + ViewportSize();
    int32_t i = FirstEndingAfter(from);
    float offset = ItemOffset(i);
    // Items of entries that leave the view go back to their pools first, so the provider can
    // take them for the entries that come in.
    int32_t last = i;
    // An estimate of the range [i, last) from the sizes known so far. The loop that places the
    // items measures again and may stop earlier or go further.
    for (float at = offset; last < m_itemCount && at < to; ++last) at += Size(last) + itemSpacing;
    for (auto it = previous.begin(); it != previous.end();) {
        if (IsAlive(*it) && (*it)->m_itemIndex >= i && (*it)->m_itemIndex < last) {
            ++it;
        } else {
            Recycle(*it);
            it = previous.erase(it);
        }
    }
    const auto self = std::static_pointer_cast<LoopListView>(shared_from_this());
    std::vector<std::shared_ptr<LoopListViewItem>> shown;
    for (; i < m_itemCount && offset < to; ++i) {
        std::shared_ptr<LoopListViewItem> item;
        for (const auto& p : previous)
            if (IsAlive(p) && p->m_itemIndex == i) item = p;
        if (!item && m_provider) item = m_provider->Invoke(self, i);
        // No item, a dead one or one already used in this fill ends the fill; the entries after it
        // stay without items.
        if (!IsAlive(item) || std::find(shown.begin(), shown.end(), item) != shown.end()) break;
        // The provider may return an item it kept itself while that item lies in the pool. Left
        // there, it could be given to another entry as well.
        m_pool.erase(std::remove(m_pool.begin(), m_pool.end(), item), m_pool.end());
        item->m_itemIndex = i;
        item->m_parent = self;
        if (auto box = Content(); box && item->transform()->parent() != box) item->transform()->SetParent(box, false);
        // Measured after the provider and the parenting, which may both affect the size. It has to
        // precede the offset step below, which reads the size back through Size.
        SetSize(i, ItemSizeOf(*item));
        if (auto rt = std::dynamic_pointer_cast<engine::RectTransform>(item->transform())) {
            // The leading edge at the offset, whatever the item's pivot.
            const engine::Rect r = rt->rect();
            // An item 100 high with r.y = -50 has its top 50 above its pivot, so offset 200 places
            // it at -200 - 50 = -250 and its top at -200.
            if (arrangement == Arrangement::TopToBottom)
                rt->SetAnchoredPosition({rt->anchoredPosition().x, -offset - (r.y + r.height)});
            else rt->SetAnchoredPosition({offset - r.x, rt->anchoredPosition().y});
        }
        if (auto go = item->gameObject()) go->SetActive(true);
        shown.push_back(item);
        offset += Size(i) + itemSpacing;
    }
    // Items kept by the estimate but not reached, for example because an earlier entry turned out
    // larger, must go to the pool too.
    for (const auto& p : previous)
        if (std::find(shown.begin(), shown.end(), p) == shown.end()) Recycle(p);
    m_shown = std::move(shown);
    // Newly measured sizes change the total length, so the content is resized after each fill.
    if (auto box = Content()) {
        if (arrangement == Arrangement::TopToBottom) box->sizeDelta.y = Length();
        else box->sizeDelta.x = Length();
    }
}

void LoopListView::RefreshAllShownItem() { Fill(true); }

void LoopListView::RefreshItemByItemIndex(int32_t index) {
    auto item = GetShownItemByItemIndex(index);
    if (!item) return;
    // Pooled before the fill so the provider can get this same item back. Fill(false) leaves the
    // other visible items in use.
    Recycle(item);
    m_shown.erase(std::remove(m_shown.begin(), m_shown.end(), item), m_shown.end());
    Fill(false);
}

std::shared_ptr<LoopListViewItem> LoopListView::GetShownItemByIndex(int32_t i) const {
    if (i < 0 || i >= ShownItemCount()) return nullptr;
    return m_shown[static_cast<std::size_t>(i)];
}

std::shared_ptr<LoopListViewItem> LoopListView::GetShownItemByItemIndex(int32_t index) const {
    for (const auto& item : m_shown)
        if (IsAlive(item) && item->m_itemIndex == index) return item;
    return nullptr;
}

void LoopListView::MovePanelToItemIndex(int32_t index, float offset) {
    if (index < 0 || index >= m_itemCount) return;
    // A positive offset leaves that much room before the entry: for an entry at 300, an offset of
    // 20 scrolls to 280. Near the ends the clamp wins.
    SetScrollPosition(ItemOffset(index) - offset);
}

void LoopListView::SetScrollPosition(float position) {
    // std::clamp passes NaN through, which would spoil every later position.
    if (std::isnan(position)) position = 0;
    m_scrollPosition = std::clamp(position, 0.0f, MaxScroll());
    PlaceContent();
    Fill(false);
}

// The corner in the viewport's local space, going through world space so that scale and rotation
// on the way count. A dead item gives the zero vector.
engine::Vector3 LoopListView::GetItemCornerPosInViewPort(const std::shared_ptr<LoopListViewItem>& item,
                                                         ItemCorner corner) const {
    if (!IsAlive(item)) return {};
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(item->transform());
    auto viewport = transform();
    if (!rt || !viewport) return {};
    const engine::Rect r = rt->rect();
    const bool left = corner == ItemCorner::LeftBottom || corner == ItemCorner::LeftTop;
    const bool top = corner == ItemCorner::LeftTop || corner == ItemCorner::RightTop;
    const engine::Vector3 local{left ? r.x : r.x + r.width, top ? r.y + r.height : r.y, 0};
    return viewport->InverseTransformPoint(rt->TransformPoint(local));
}

// ---- snapping ----

float LoopListView::SnapScroll(int32_t index) const {
    // Without a valid entry the answer is the current position, which makes the distance to the
    // snap point 0.
    if (index < 0 || index >= m_itemCount) return m_scrollPosition;
    const bool across = arrangement == Arrangement::LeftToRight;
    // Along the list: from the leading edge (left, or top) on.
    const float viewFraction = across ? viewPortSnapPivot.x : 1.0f - viewPortSnapPivot.y;
    const float itemFraction = across ? itemSnapPivot.x : 1.0f - itemSnapPivot.y;
    // The position at which the item's pivot point meets the viewport's. An entry at 300 of size
    // 100 in a view of 400, both pivots at 0.5, gives 300 + 50 - 200 = 150. Pivots count from the
    // bottom, hence the 1 - y for vertical lists.
    return ItemOffset(index) + itemFraction * Size(index) - viewFraction * ViewportSize();
}

float LoopListView::DistanceToSnapCenter(int32_t index) const { return SnapScroll(index) - m_scrollPosition; }

// Brings the position up to date first, then stores each shown item's signed distance and picks
// the smallest. On a tie the earlier item wins.
void LoopListView::UpdateAllShownItemSnapData() {
    SyncWithContent();
    std::shared_ptr<LoopListViewItem> nearest;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& item : m_shown) {
        if (!IsAlive(item)) continue;
        const float d = DistanceToSnapCenter(item->m_itemIndex);
        item->m_distanceWithViewPortSnapCenter = d;
        if (std::fabs(d) < best) {
            best = std::fabs(d);
            nearest = item;
        }
    }
    if (!nearest) {
        m_nearest = -1;
        return;
    }
    if (nearest->m_itemIndex == m_nearest) return;
    // Set before the hook runs, so a handler that calls back in sees the new nearest item and is
    // not told again. The hook is copied first because a handler may replace it.
    m_nearest = nearest->m_itemIndex;
    if (auto hook = onSnapNearestChanged)
        hook->Invoke(std::static_pointer_cast<LoopListView>(shared_from_this()), nearest);
}

void LoopListView::SetSnapTargetItemIndex(int32_t itemIndex, float moveMaxAbsVec) {
    if (itemIndex < 0 || itemIndex >= m_itemCount) return;
    m_snapTarget = itemIndex;
    // Zero, negative, NaN or infinite speeds select the default limit.
    m_snapMaxSpeed = std::isfinite(moveMaxAbsVec) && moveMaxAbsVec > 0 ? moveMaxAbsVec : m_param.mSnapMoveDefaultMaxAbsVec;
    m_snapStatus = SnapStatus::TargetHasSet;
}

void LoopListView::ClearSnapData() {
    m_snapStatus = SnapStatus::NoTargetSet;
    m_snapTarget = -1;
    m_snapSpeed = 0;
}

int32_t LoopListView::CurSnapTargetItemIndex() const {
    return m_snapStatus == SnapStatus::TargetHasSet || m_snapStatus == SnapStatus::SnapMoving ? m_snapTarget : -1;
}

// One step of the snap: NoTargetSet waits for the list to slow down, TargetHasSet begins a move,
// SnapMoving glides, and SnapMoveFinish rests. Drags suspend it. A target from
// SetSnapTargetItemIndex skips the wait.
void LoopListView::UpdateSnapMove(float dt) {
    if (m_dragging || m_itemCount <= 0) return;
    const float finish = m_param.mSnapFinishThreshold;
    // Clamped like SetScrollPosition, since entries near the ends cannot reach the snap point and
    // the move would otherwise never count as finished.
    auto goalOf = [this](int32_t index) { return std::clamp(SnapScroll(index), 0.0f, MaxScroll()); };
    if (m_snapStatus == SnapStatus::SnapMoveFinish) {
        // Rests while the target is still the nearest item and in place; otherwise it starts over
        // and picks a new target.
        if (m_snapTarget == m_nearest && std::fabs(goalOf(m_snapTarget) - m_scrollPosition) <= finish) return;
        m_snapStatus = SnapStatus::NoTargetSet;
    }
    if (m_snapStatus == SnapStatus::NoTargetSet) {
        // The negated test also waits when the velocity is NaN.
        if (!(std::fabs(ScrollVelocity()) < m_param.mSnapVecThreshold) || m_nearest < 0) return;
        m_snapTarget = m_nearest;
        m_snapMaxSpeed = m_param.mSnapMoveDefaultMaxAbsVec;
        m_snapStatus = SnapStatus::TargetHasSet;
    }
    if (m_snapStatus == SnapStatus::TargetHasSet) {
        m_snapStatus = SnapStatus::SnapMoving;
        m_snapSpeed = 0;
    }
    // Ends the scroll view's own glide, which would move the content against the snap.
    if (auto sr = scrollRect()) sr->StopMovement();
    const float goal = goalOf(m_snapTarget);
    if (std::fabs(goal - m_scrollPosition) > finish && m_param.mSmoothDumpRate > 0) {
        // No time has passed, so wait for the next frame with the target kept.
        if (!(dt > 0)) return;
        SetScrollPosition(SmoothDamp(m_scrollPosition, goal, m_snapSpeed, m_param.mSmoothDumpRate, m_snapMaxSpeed, dt));
        if (std::fabs(goal - m_scrollPosition) > finish) return;
    }
    // Within the threshold, or with no smoothing time, the position is set to the goal itself so
    // no remainder is left.
    SetScrollPosition(goal);
    m_snapStatus = SnapStatus::SnapMoveFinish;
    m_snapSpeed = 0;
}

// ---- frames, drags and hooks ----

void LoopListView::TellStarted() {
    // Start and InitListView can come in either order; both call this, and the second of them
    // fires the hook, once.
    if (!m_started || !m_inited || m_toldStart) return;
    m_toldStart = true;
    if (auto hook = onListViewStart) hook->Invoke(std::static_pointer_cast<LoopListView>(shared_from_this()));
}

void LoopListView::Start() {
    m_started = true;
    TellStarted();
}

void LoopListView::Update() {
    if (!m_inited) return;
    // Must precede the snap step, which takes its target from m_nearest. The snap uses unscaled
    // time, so it keeps moving while game time is slowed or paused.
    UpdateAllShownItemSnapData();
    if (itemSnapEnable) UpdateSnapMove(engine::Time::unscaledDeltaTime());
}

void LoopListView::OnBeginDrag(const engine::ui::PointerEventPtr& e) {
    if (e && e->button != engine::PointerEventData::InputButton::Left) return;
    m_dragging = true;
    // A drag drops any snap target, even one set by code.
    ClearSnapData();
    if (auto hook = onBeginDrag) hook->Invoke(std::static_pointer_cast<LoopListView>(shared_from_this()));
}

void LoopListView::OnDrag(const engine::ui::PointerEventPtr&) {
    if (m_dragging) SyncWithContent();
}

void LoopListView::OnEndDrag(const engine::ui::PointerEventPtr&) {
    if (!m_dragging) return;
    m_dragging = false;
    // Refreshed before the hook, so its handler reads distances and the nearest item as of the
    // release.
    UpdateAllShownItemSnapData();
    if (auto hook = onEndDrag) hook->Invoke(std::static_pointer_cast<LoopListView>(shared_from_this()));
}

void LoopListView::OnDestroy() {
    // The scroll view may outlive the list, so the listener is taken off; if the scroll view is
    // already gone, the lock yields null.
    if (auto sr = m_listenedScrollRect.lock()) sr->onValueChanged->RemoveListener(m_scrollListener);
    m_scrollListener = nullptr;
    m_shown.clear();
    m_pool.clear();
    m_provider = nullptr;
    content = nullptr;
    // Hooks, provider and items may hold references back to this list; letting go of them keeps
    // such cycles from holding it in memory.
    onListViewStart = onBeginDrag = onEndDrag = nullptr;
    onSnapNearestChanged = nullptr;
}

}  // namespace listview
