// The script surface held against one table: every member of every registered class (and of
// every module holding functions), by kind, as tests/scripting/script_surface.tsv lists it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "FrameDriver.h"
#include "LuaHarness.h"
#include "SurfaceTable.h"
#include "lua/Bind.h"
#include "lua/Surface.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Puts every line on its own indented row for the failure message; an empty list gives an empty
// string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out;
}

TEST(ScriptSurface, TheRegistryMatchesTheTable) {
    testsupport::FrameDriver frames;
    // Binds the full registry into a bare Lua state without booting the application. The frame
    // driver is declared first and so outlives the state.
    testsupport::LuaHarness lua{[](lua::State& s) {
        Orv::LuaBinder::Bind(s);
        Orv::DelegateFactory::Init();
    }};
    const std::vector<lua::SurfaceRow> live = lua::DescribeSurface(lua.L());
    // ORV_SURFACE_DUMP=<file> writes the live surface in the table's form, to compare by eye.
    if (const char* dump = std::getenv("ORV_SURFACE_DUMP")) {
        std::ofstream out(dump);
        for (const auto& r : live) out << testsupport::RowText(r.place, r.owner, r.member, r.kind) << "\n";
    }
    // Faults found while parsing the table come first and the differences are appended, so a
    // single failure shows both.
    std::vector<std::string> problems;
    const auto table = testsupport::ReadSurfaceTable(ORV_SURFACE_TABLE, problems);
    for (const std::string& p : testsupport::CompareSurface(table, live)) problems.push_back(p);
    EXPECT_THAT(problems, IsEmpty()) << "The script surface differs from tests/scripting/script_surface.tsv:\n"
                                     << Joined(problems);
}

// A small registry shows what the check reports.
struct Thing {
    // Size, Count and value give the check an instance function, a static one and a get/set
    // variable to tell apart.
    int Size() const { return 1; }
    static int Count() { return 2; }
    int value = 0;
};
// Has no members, yet its registration still yields a __tostring row, which a table has to list.
struct Other {};

// Builds the registry that the checks compare. Without withSize the name Size is left out and
// sizeStatic has no effect; with both set, the static Count is bound under the name Size, which
// changes its kind but not its name. Each Begin call needs its matching End, or the later entries
// would land in the wrong module.
void RegisterThing(lua::Registrar& r, bool withSize, bool sizeStatic) {
    r.BeginModule();
    r.BeginModule("Orv");
    r.BeginClass<Thing>("Thing");
    if (withSize) {
        if (sizeStatic) r.RegFunction("Size", lua::Function<&Thing::Count>);
        else r.RegFunction("Size", lua::Method<&Thing::Size>);
    }
    r.RegFunction("Count", lua::Function<&Thing::Count>);
    r.RegVar("value", lua::Getter<&Thing::value>, lua::Setter<&Thing::value>);
    r.RegConstant("Max", 4);
    r.EndClass();
    r.BeginClass<Other>("Other");
    r.EndClass();
    // A module with the same name as the class: its function Made is listed under the same owner,
    // Orv Thing, as the class members.
    r.BeginModule("Thing");
    // Pairs a plain function with an explicit kind, so Count can stand in for a callback.
    r.RegFunction("Made", lua::BoundFunction{lua::Function<&Thing::Count>.fn, lua::MemberKind::Callback});
    r.EndModule();
    r.EndModule();
    r.BeginModule("Std");
    r.RegFunction("Action", lua::BoundFunction{lua::Function<&Thing::Count>.fn, lua::MemberKind::Callback});
    // Passes the bare function pointer, so no kind is recorded. This is why every expectation
    // below contains a "no known kind" report.
    r.RegFunction("Raw", lua::Function<&Thing::Count>.fn);
    r.EndModule();
    r.EndModule();
}

constexpr const char* kThingTable =
    "# a comment line\n"
    "Orv\tThing\tSize\tfunction\t# trailing comment\n"
    "Orv\tThing\tCount\tstatic\n"
    "Orv\tThing\tvalue\tgetset\n"
    "Orv\tThing\tMax\tconst\n"
    "Orv\tThing\t__tostring\tfunction\n"
    "Orv\tThing\tMade\tcallback\n"
    "_G\tStd\tAction\tcallback\n";

// Runs one comparison from registration to report. The lambda may capture by reference because the
// binding is finished before DescribeSurface reads the state.
std::vector<std::string> Check(bool withSize, bool sizeStatic, const std::string& table) {
    testsupport::LuaHarness lua{[&](lua::State& s) {
        lua::Registrar r(s);
        RegisterThing(r, withSize, sizeStatic);
    }};
    std::istringstream in(table);
    std::vector<std::string> problems;
    const auto rows = testsupport::ParseSurfaceTable(in, problems);
    for (const std::string& p : testsupport::CompareSurface(rows, lua::DescribeSurface(lua.L()))) problems.push_back(p);
    return problems;
}

TEST(ScriptSurface, TheCheckNamesWhatDiffers) {
    const std::string other = "Orv\tOther\t__tostring\tfunction\n";
    // Listing Raw as static does not silence its report, since a function without a kind cannot be
    // matched to any.
    const std::string raw = "_G\tStd\tRaw\tstatic\n";
    // Everything listed: only the hand-written function without a kind is reported.
    EXPECT_THAT(Check(true, false, kThingTable + other + raw),
                ElementsAre(HasSubstr("registered with no known kind: _G Std Raw")));
    // A member removed from the binding.
    EXPECT_THAT(Check(false, false, kThingTable + other + raw),
                ElementsAre(HasSubstr("no known kind"), HasSubstr("missing: Orv Thing Size (function, line 2)")));
    // A member bound static where the table lists an instance member.
    EXPECT_THAT(Check(true, true, kThingTable + other + raw),
                UnorderedElementsAre(HasSubstr("no known kind"),
                            HasSubstr("wrong kind: Orv Thing Size is listed as function (line 2) but registered as static")));
    // A class without rows, and its members as extras with the rows to add.
    EXPECT_THAT(Check(true, false, kThingTable + raw),
                UnorderedElementsAre(HasSubstr("registered class without rows: Orv Other"),
                            HasSubstr("extra: Orv Other __tostring is registered as function but not listed; row: "
                                      "Orv\tOther\t__tostring\tfunction"),
                            HasSubstr("no known kind")));
    // Malformed rows.
    EXPECT_THAT(Check(true, false, std::string(kThingTable) + other + "Orv\tThing\tCount\tstatic\nOrv\tThing\nOrv\tX\tY\tmethod\n"),
                ::testing::IsSupersetOf({HasSubstr("is listed twice"), HasSubstr("four tab-separated cells"),
                                         HasSubstr("unknown kind 'method'")}));
}

}  // namespace
