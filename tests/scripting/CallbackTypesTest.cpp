/*
 * Checks the framework's list of callback types as data, without a Lua runtime. The list macro is
 * expanded once into a table of rows, and the tests walk that table to verify counts, names,
 * grouping and result types. Full names and constructor paths must be unique because scripts find
 * types by path and error messages name them. Types with equal signatures must still be different
 * C++ types, since they are told apart by type alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "scripting/FrameworkCallbackTypes.h"

namespace {

// No expectation uses Other, so a callback whose result is outside the first three kinds fails the
// result test instead of passing unnoticed.
enum class Result { Nothing, Bool, ListItem, Other };

struct Row {
    std::string typeName;  // the type's own full name
    std::string owner;     // where its script constructor lives
    std::string simple;    // the constructor's name there
    // Identifies the callback class itself, while `signature` below is equal for all classes that
    // take and return the same things.
    std::type_index type;
    std::type_index signature;
    Result result;
};

template <class T>
Result ResultOf() {
    using R = typename T::Result;
    // At most one of these conditions holds for a given type, so their order does not matter; a
    // type that meets none falls through to the last return.
    if constexpr (std::is_void_v<R>) return Result::Nothing;
    if constexpr (std::is_same_v<R, bool>) return Result::Bool;
    if constexpr (std::is_same_v<R, std::shared_ptr<listview::LoopListViewItem>>) return Result::ListItem;
    return Result::Other;
}

template <class T>
Row MakeRow(const char* owner, const char* simple) {
    // TypeName is called on an object, and one with no entries is enough because it is never
    // invoked.
    const T empty(std::vector<typename T::Entry>{});
    // The entry type is fixed by the signature alone, so it stands for the signature.
    return {empty.TypeName(), owner, simple, typeid(T), typeid(typename T::Entry), ResultOf<T>()};
}

const std::vector<Row>& Rows() {
// Each expansion ends in a comma, so the list macro can fill the braces of the initializer
// directly. The macro is undefined again right after its one use.
#define ORV_ROW(T, owner, simple) MakeRow<T>(owner, simple),
    // Built on the first call and then shared by the tests, so the returned reference stays valid.
    static const std::vector<Row> rows{ORV_FRAMEWORK_CALLBACK_TYPES(ORV_ROW)};
#undef ORV_ROW
    return rows;
}

// The types that are not nested in a framework class, by constructor name, with their full names.
const std::map<std::string, std::string> kGenericNames{
    {"MapObjectFinder", "Tessmap.MapObjectFinder"},
    {"Action_Tessmap_Map", "Std.Action<Tessmap.Map>"},
    {"EventAction_Orv_GridCell", "Engine.Events.EventAction<Orv.GridCell>"},
    {"EventAction_Orv_LuaEnhancedScrollerCellView", "Engine.Events.EventAction<Orv.LuaEnhancedScrollerCellView>"},
    {"EventAction_Orv_LuaBehaviour", "Engine.Events.EventAction<Orv.LuaBehaviour>"},
    {"EventAction_Orv_LuaViewBehaviour", "Engine.Events.EventAction<Orv.LuaViewBehaviour>"},
    {"EventAction_Orv_LuaGridCell", "Engine.Events.EventAction<Orv.LuaGridCell>"},
};

}  // namespace

TEST(CallbackTypes, NinetyTypesOfWhichEightyThreeAreNestedInThirtyOneOwners) {
    ASSERT_EQ(Rows().size(), 90u);
    std::set<std::string> owners;
    int nested = 0;
    for (const Row& r : Rows()) {
        // The seven types listed by generic name are skipped, which leaves 90 - 7 = 83 nested
        // ones. The lookup goes by constructor name alone, so a nested type must not reuse one of
        // those seven names.
        if (kGenericNames.count(r.simple)) continue;
        ++nested;
        owners.insert(r.owner);
    }
    EXPECT_EQ(nested, 83);
    EXPECT_EQ(owners.size(), 31u);
}

TEST(CallbackTypes, EachFullNameIsItsConstructorPathOrItsGenericName) {
    for (const Row& r : Rows()) {
        auto generic = kGenericNames.find(r.simple);
        // A nested type is expected at owner, dot, name: owner "Orv.PageScroller" with
        // "GetItemByIndex" gives "Orv.PageScroller.GetItemByIndex".
        const std::string expected = generic != kGenericNames.end() ? generic->second : r.owner + "." + r.simple;
        EXPECT_EQ(r.typeName, expected) << r.owner << " " << r.simple;
    }
}

TEST(CallbackTypes, FullNamesAndConstructorPathsAreUnique) {
    std::set<std::string> names, paths;
    for (const Row& r : Rows()) {
        // insert reports false in `second` for a value already present. Names and paths get
        // separate sets because a generic type's full name differs from its constructor path.
        EXPECT_TRUE(names.insert(r.typeName).second) << r.typeName;
        EXPECT_TRUE(paths.insert(r.owner + "." + r.simple).second) << r.owner << "." << r.simple;
    }
}

TEST(CallbackTypes, AnOwnersTypesAreListedTogether) {
    // An owner is closed as soon as a row of another owner follows it. For the order A, A, B, A
    // the set holds A once B is reached, so the last row fails; A, A, B passes.
    std::set<std::string> closed;
    std::string current;
    for (const Row& r : Rows()) {
        if (r.owner == current) continue;
        EXPECT_FALSE(closed.count(r.owner)) << r.owner << " listed apart";
        if (!current.empty()) closed.insert(current);
        current = r.owner;
    }
}

TEST(CallbackTypes, FourTypesAnswerABoolOneAListItemTheRestNothing) {
    const std::map<std::string, Result> answering{
        {"Orv.GestureScrollRect.OnPositionChangeDelegate", Result::Bool},
        {"SilentUpdateMgr.OpenWaitCallBack", Result::Bool},
        {"Slide3DComponent.DelegateIsCanJump", Result::Bool},
        {"Tessmap.MapObjectFinder", Result::Bool},
        {"Orv.PageScroller.GetItemByIndex", Result::ListItem},
    };
    int nothing = 0;
    for (const Row& r : Rows()) {
        auto it = answering.find(r.typeName);
        // A type missing from the map is expected to return nothing, so a misspelled key fails as
        // well: the real type then shows Bool or ListItem where Nothing is expected.
        const Result expected = it != answering.end() ? it->second : Result::Nothing;
        EXPECT_EQ(r.result, expected) << r.typeName;
        // The comparison adds 1 or 0. With five answering types the total has to be 90 - 5 = 85.
        nothing += r.result == Result::Nothing;
    }
    EXPECT_EQ(nothing, 85);
}

TEST(CallbackTypes, TypesOfOneSignatureAreDistinctTypes) {
    std::map<std::type_index, std::set<std::type_index>> bySignature;
    std::map<std::type_index, int> rowsBySignature;
    for (const Row& r : Rows()) {
        // The set keeps distinct classes while the counter counts rows. If two of three rows were
        // aliases of one class, the set would hold 2 against a count of 3 and the test would fail.
        bySignature[r.signature].insert(r.type);
        ++rowsBySignature[r.signature];
    }
    std::size_t largest = 0;
    for (const auto& [signature, types] : bySignature) {
        EXPECT_EQ(types.size(), static_cast<std::size_t>(rowsBySignature[signature]));
        largest = std::max(largest, types.size());
    }
    // Without at least one shared signature the comparison above would hold trivially and prove
    // nothing.
    EXPECT_GT(largest, 1u) << "no two types share a signature";
}

TEST(CallbackTypes, TheDropTargetAndDraggableVoidDelegatesDifferOnlyInType) {
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((std::is_same_v<Orv::UIDropable::VoidDelegate::Entry, Orv::UIDragable::VoidDelegate::Entry>));
    EXPECT_FALSE((std::is_same_v<Orv::UIDropable::VoidDelegate, Orv::UIDragable::VoidDelegate>));
}
