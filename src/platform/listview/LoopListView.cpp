#include "LoopListView.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ObjectTemplate.h"

namespace listview {

using engine::IsAlive;

std::shared_ptr<engine::RectTransform> LoopListView::Content() {
    if (IsAlive(content)) return content;
    auto go = gameObject();
    if (!go) return nullptr;
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(engine::CreateChild(go, "Content", true)->transform());
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    return content = rt;
}

float LoopListView::ViewportSize() const {
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(transform());
    if (!rt) return 0;
    const engine::Rect r = rt->rect();
    return arrangement == Arrangement::TopToBottom ? r.height : r.width;
}

float LoopListView::Size(int32_t index) const {
    const auto i = static_cast<std::size_t>(index);
    return i < m_sizes.size() && m_sizes[i] > 0 ? m_sizes[i] : std::max(defaultItemSize, 0.0f);
}

float LoopListView::ItemSizeOf(const LoopListViewItem& item) const {
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(item.transform());
    if (!rt) return 0;
    const engine::Rect r = rt->rect();
    return arrangement == Arrangement::TopToBottom ? r.height : r.width;
}

float LoopListView::ItemOffset(int32_t index) const {
    float at = 0;
    for (int32_t i = 0; i < index && i < m_itemCount; ++i) at += Size(i) + itemSpacing;
    return at;
}

float LoopListView::Length() const {
    if (m_itemCount <= 0) return 0;
    return ItemOffset(m_itemCount - 1) + Size(m_itemCount - 1);
}

void LoopListView::InitListView(int32_t itemCount, std::shared_ptr<OnGetItemByIndex> onGetItemByIndex) {
    if (m_inited) return;
    m_inited = true;
    m_provider = std::move(onGetItemByIndex);
    SetListItemCount(itemCount, true);
}

void LoopListView::SetListItemCount(int32_t itemCount, bool resetPosition) {
    m_itemCount = std::max(itemCount, 0);
    m_sizes.resize(static_cast<std::size_t>(m_itemCount), 0.0f);
    if (resetPosition) m_scrollPosition = 0;
    m_scrollPosition = std::clamp(m_scrollPosition, 0.0f, std::max(0.0f, Length() - ViewportSize()));
    Fill(true);
}

std::shared_ptr<LoopListViewItem> LoopListView::NewListViewItem(const std::string& prefabName) {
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
    auto item = copy->GetComponent<LoopListViewItem>();
    if (!item) item = copy->AddComponent<LoopListViewItem>();
    item->m_itemId = m_nextId++;
    item->m_prefabName = prefabName;
    item->m_parent = std::static_pointer_cast<LoopListView>(shared_from_this());
    return item;
}

void LoopListView::Recycle(const std::shared_ptr<LoopListViewItem>& item) {
    if (!IsAlive(item)) return;
    item->m_itemIndex = -1;
    if (auto go = item->gameObject()) go->SetActive(false);
    if (std::find(m_pool.begin(), m_pool.end(), item) == m_pool.end()) m_pool.push_back(item);
}

void LoopListView::Fill(bool askAgain) {
    if (m_filling) return;
    m_filling = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_filling};

    std::vector<std::shared_ptr<LoopListViewItem>> previous = std::move(m_shown);
    m_shown.clear();
    if (askAgain) {
        for (const auto& item : previous) Recycle(item);
        previous.clear();
    }
    const float from = m_scrollPosition, to = m_scrollPosition + ViewportSize();
    int32_t i = 0;
    float offset = 0;
    while (i < m_itemCount && offset + Size(i) <= from) {
        offset += Size(i) + itemSpacing;
        ++i;
    }
    // Items of entries that leave the view go back to their pools first, so the provider can
    // take them for the entries that come in.
    int32_t last = i;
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
        if (!IsAlive(item) || std::find(shown.begin(), shown.end(), item) != shown.end()) break;
        m_pool.erase(std::remove(m_pool.begin(), m_pool.end(), item), m_pool.end());
        item->m_itemIndex = i;
        item->m_parent = self;
        if (auto box = Content(); box && item->transform()->parent() != box) item->transform()->SetParent(box, false);
        m_sizes[static_cast<std::size_t>(i)] = ItemSizeOf(*item);
        if (auto rt = std::dynamic_pointer_cast<engine::RectTransform>(item->transform())) {
            if (arrangement == Arrangement::TopToBottom) rt->SetAnchoredPosition({rt->anchoredPosition().x, -offset});
            else rt->SetAnchoredPosition({offset, rt->anchoredPosition().y});
        }
        if (auto go = item->gameObject()) go->SetActive(true);
        shown.push_back(item);
        offset += Size(i) + itemSpacing;
    }
    for (const auto& p : previous)
        if (std::find(shown.begin(), shown.end(), p) == shown.end()) Recycle(p);
    m_shown = std::move(shown);
    if (auto box = Content()) {
        if (arrangement == Arrangement::TopToBottom) box->sizeDelta.y = Length();
        else box->sizeDelta.x = Length();
    }
}

void LoopListView::RefreshAllShownItem() { Fill(true); }

void LoopListView::RefreshItemByItemIndex(int32_t index) {
    auto item = GetShownItemByItemIndex(index);
    if (!item) return;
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
    SetScrollPosition(ItemOffset(index) - offset);
}

void LoopListView::SetScrollPosition(float position) {
    if (std::isnan(position)) position = 0;
    m_scrollPosition = std::clamp(position, 0.0f, std::max(0.0f, Length() - ViewportSize()));
    Fill(false);
}

void LoopListView::OnDestroy() {
    m_shown.clear();
    m_pool.clear();
    m_provider = nullptr;
    content = nullptr;
}

}  // namespace listview
