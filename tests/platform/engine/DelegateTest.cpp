/*
 * Checks callback objects that hold a list of entries and can be joined, cut and compared. Entries
 * wrap either a plain callable or a member function bound to a shared target. Most tests let the
 * targets append to a string vector, so the order of calls and the entries left after an operation
 * can be read from it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Delegate.h"

namespace {

// OnValue and OnOther share a signature on purpose, to show that they are still separate types.
// Ask returns a value, for the test of which entry's result is kept.
struct Owner {
    ORV_CALLBACK_TYPE(OnValue, "Test.Owner.OnValue", void(int));
    ORV_CALLBACK_TYPE(OnOther, "Test.Owner.OnOther", void(int));
    ORV_CALLBACK_TYPE(Ask, "Test.Owner.Ask", bool(int));
};

// Holds a plain pointer to the test's vector, which must outlive every Invoke. Tag "a" called with
// 1 appends "a1".
struct Target {
    std::vector<std::string>* out;
    std::string tag;
    void Hit(int v) { out->push_back(tag + std::to_string(v)); }
};

using D = Owner::OnValue;

}  // namespace

TEST(Delegate, TypesOfOneSignatureAreDistinctAndNamed) {
    static_assert(!std::is_same_v<Owner::OnValue, Owner::OnOther>);
    auto d = D::FromFunction([](int) {});
    EXPECT_STREQ(d->TypeName(), "Test.Owner.OnValue");
}

TEST(Delegate, InvokesInOrderAndAThrowingEntryStopsTheRest) {
    std::vector<std::string> out;
    auto a = std::make_shared<Target>(Target{&out, "a"});
    auto b = std::make_shared<Target>(Target{&out, "b"});
    auto both = D::Combine(D::FromMember<&Target::Hit>(a), D::FromMember<&Target::Hit>(b));
    both->Invoke(1);
    EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1"}));
    // The entries are a, the thrower, b. The exception reaches the caller after "a2" is written,
    // and b is never called.
    auto failing = D::Combine(D::Combine(D::FromMember<&Target::Hit>(a), D::FromFunction([](int) {
                                  throw std::runtime_error("stop");
                              })),
                              D::FromMember<&Target::Hit>(b));
    out.clear();
    EXPECT_THROW(failing->Invoke(2), std::runtime_error);
    EXPECT_EQ(out, (std::vector<std::string>{"a2"}));
}

TEST(Delegate, ResultIsTheLastEntrysResult) {
    auto yes = Owner::Ask::FromFunction([](int) { return true; });
    auto no = Owner::Ask::FromFunction([](int) { return false; });
    // Trying both orders rules out a logical combination: "and" would give false twice, "or" true
    // twice.
    EXPECT_FALSE(Owner::Ask::Combine(yes, no)->Invoke(0));
    EXPECT_TRUE(Owner::Ask::Combine(no, yes)->Invoke(0));
}

TEST(Delegate, RemoveTakesTheLastEqualRun) {
    std::vector<std::string> out;
    auto t = std::make_shared<Target>(Target{&out, "f"});
    auto u = std::make_shared<Target>(Target{&out, "g"});
    auto f = D::FromMember<&Target::Hit>(t);
    auto g = D::FromMember<&Target::Hit>(u);
    // The last entry is built anew from t, so removing f from it only works if entries are
    // compared by target and method, not by address.
    auto fgf = D::Combine(D::Combine(f, g), D::FromMember<&Target::Hit>(t));
    EXPECT_TRUE(D::Equals(f, D::FromMember<&Target::Hit>(t)));  // same target and entry point

    // With f g f, removing f leaves f g and not g f, since the search takes the last match. The
    // run g,f is not found in f,g because order counts.
    struct Case {
        const char* what;
        D::Ptr from, remove;
        std::vector<std::string> left;  // invocation after removal; empty with null result
        bool null;
    } cases[] = {
        {"last f goes", fgf, f, {"f1", "g1"}, false},
        {"run f,g", fgf, D::Combine(f, g), {"f1"}, false},
        {"absent run", D::Combine(f, g), D::Combine(g, f), {"f1", "g1"}, false},
        {"only entry", f, f, {}, true},
        {"null operand", fgf, nullptr, {"f1", "g1", "f1"}, false},
    };
    for (auto& c : cases) {
        auto r = D::Remove(c.from, c.remove);
        out.clear();
        if (c.null) {
            EXPECT_EQ(r, nullptr) << c.what;
            continue;
        }
        ASSERT_TRUE(r) << c.what;
        r->Invoke(1);
        EXPECT_EQ(out, c.left) << c.what;
    }
    EXPECT_EQ(D::Remove(D::Combine(f, g), D::Combine(g, f)).get() != nullptr, true);
}

TEST(Delegate, CombineWithNullAndEqualityByEntries) {
    auto f = D::FromFunction([](int) {});
    // These compare pointers: the other operand itself comes back, not a copy.
    EXPECT_EQ(D::Combine(nullptr, f), f);
    EXPECT_EQ(D::Combine(f, nullptr), f);
    EXPECT_FALSE(D::Equals(f, D::FromFunction([](int) {})));  // separate callables never compare equal
    EXPECT_TRUE(D::Equals(D::Combine(f, f), D::Combine(f, f)));
    EXPECT_TRUE(D::Equals(nullptr, nullptr));
    EXPECT_FALSE(D::Equals(f, nullptr));
}
