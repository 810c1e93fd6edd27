#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "app/ObjectPool.h"
#include "engine/GameObject.h"

using Orv::ObjectPool;
using Item = std::shared_ptr<int>;

namespace {

// A factory handing out the given items in turn (null ones included), then fresh numbers.
struct Sequence {
    std::vector<Item> items;
    std::size_t next = 0;
    int fresh = 100;
    Item operator()() { return next < items.size() ? items[next++] : std::make_shared<int>(fresh++); }
};

std::vector<int> Values(const ObjectPool<Item>& pool) {
    std::vector<int> out;
    for (const auto& slot : pool.GetObjPoolContainerList()) out.push_back(slot->Item() ? *slot->Item() : -1);
    return out;
}

}  // namespace

TEST(ObjectPool, HandsOutFreeSlotsInRotationStartingAfterTheFirst) {
    Sequence seq{{std::make_shared<int>(0), std::make_shared<int>(1), std::make_shared<int>(2)}};
    ObjectPool<Item> pool(seq, 3);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) {
        Item item = pool.GetItem();
        got.push_back(*item);
        pool.ReleaseItem(item);
    }
    EXPECT_EQ(got, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_EQ(pool.CountUsedItems(), 0);
}

TEST(ObjectPool, AllSlotsInUseGrowsByOneSlotPerCall) {
    ObjectPool<Item> pool(Sequence{}, 2);
    std::vector<Item> held{pool.GetItem(), pool.GetItem()};
    const int32_t last = pool.LastIndex();
    held.push_back(pool.GetItem());
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_EQ(pool.LastIndex(), last);  // the new slot's index is not recorded
    held.push_back(pool.GetItem());
    EXPECT_EQ(pool.Count(), 4);
    EXPECT_EQ(pool.CountUsedItems(), 4);
    EXPECT_EQ(Values(pool), (std::vector<int>{100, 101, 102, 103}));
}

TEST(ObjectPool, SlotsWithoutAnItemAreDroppedOnTheWay) {
    Sequence seq{{std::make_shared<int>(0), nullptr, std::make_shared<int>(2), nullptr}};
    ObjectPool<Item> pool(seq, 4);
    // Visits slot 1 (null, dropped), then slot 2: taken.
    EXPECT_EQ(*pool.GetItem(), 2);
    EXPECT_EQ(Values(pool), (std::vector<int>{0, 2, -1}));
    // The index stayed at 2, past the end now: the scan wraps to slot 0.
    EXPECT_EQ(*pool.GetItem(), 0);
    EXPECT_EQ(Values(pool), (std::vector<int>{0, 2, -1}));
    Item third = pool.GetItem();  // visits 1 (used), 2 (null, dropped), 0 (used): a new slot
    EXPECT_EQ(*third, 100);
    EXPECT_EQ(Values(pool), (std::vector<int>{0, 2, 100}));
}

TEST(ObjectPool, GivingBackWhatItDidNotHandOutWarnsAndChangesNothing) {
    testsupport::FrameDriver f;
    testsupport::LogCapture log;
    ObjectPool<Item> ints(Sequence{}, 1);
    Item stranger = std::make_shared<int>(7);
    ints.ReleaseItem(stranger);
    ints.ReleaseItem(nullptr);
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "This object pool does not contain the item provided: "));

    auto go = engine::GameObject::Create("Loose");
    ObjectPool<std::shared_ptr<engine::GameObject>> objects([] { return engine::GameObject::Create("Pooled"); }, 1);
    auto item = objects.GetItem();
    objects.ReleaseItem(go);
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "This object pool does not contain the item provided: Loose (GameObject)"));
    EXPECT_EQ(objects.CountUsedItems(), 1);
    EXPECT_TRUE(objects.GetObjPoolContainerList().front()->Used());

    // The untyped form: a scene object is given back, any other object is an invalid cast.
    EXPECT_THROW(objects.ReleaseItem(std::shared_ptr<engine::Object>(go->transform())), std::bad_cast);
    objects.ReleaseItem(std::shared_ptr<engine::Object>(item));
    EXPECT_EQ(objects.CountUsedItems(), 0);
    EXPECT_FALSE(objects.GetObjPoolContainerList().front()->Used());
}

TEST(ObjectPool, ClearForgetsWhatWasHandedOutButKeepsTheSlotsUsed) {
    ObjectPool<Item> pool(Sequence{}, 2);
    Item a = pool.GetItem();
    pool.Clear();
    EXPECT_EQ(pool.CountUsedItems(), 0);
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_TRUE(pool.GetObjPoolContainerList()[1]->Used());
    Item b = pool.GetItem();
    Item c = pool.GetItem();  // slot 1 is still marked used: a new slot
    EXPECT_NE(b, a);
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_EQ(*c, 102);
}
