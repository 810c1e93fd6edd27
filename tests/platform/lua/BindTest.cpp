// The class registration convention as scripts see it: the fixed error texts, overload choice,
// New, __eq, __tostring, variables, constants, extension methods, the module tree, the identity
// of script objects and destroyed engine objects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "lua/Bind.h"
#include "LuaHarness.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// BindFixtures registers a set of small C++ fixture classes and free functions with a Lua state,
// and the tests then drive them from script snippets and compare results or error texts. Widget is
// the engine object among them. Its instances live in the static map behind Live(), keyed by name,
// so a script can fetch one object repeatedly and C++ can inspect it afterwards. Destroying a
// widget only marks it, which lets scripts go on holding a dead object. The map outlives a single
// test, so the fixture empties it in TearDown.
class Widget : public engine::Object {
public:
    explicit Widget(std::string name = "widget") : engine::Object(std::move(name)) {}
    using engine::Object::MarkDestroyed;
    std::string GetTypeName() const override { return "Widget"; }

    int Count() const { return m_count; }
    void Add(int n) { m_count += n; }
    void SetVisible(bool v) { m_visible = v; }
    bool Visible() const { return m_visible; }
    // Throws once the widget is destroyed, yet the scripts expect "attempt to index Label on a nil
    // value" in that case. The binding's own text has to reach them, not this one.
    std::string Label() const {
        if (IsDestroyed()) throw std::runtime_error("widget is destroyed");
        return m_label;
    }
    void SetLabel(const std::string& s) {
        if (IsDestroyed()) throw std::runtime_error("widget is destroyed");
        m_label = s;
    }
    void SetSecret(int s) { m_secret = s; }
    std::shared_ptr<Widget> Child() const { return m_child; }
    // A reference cannot be null, so nil and a destroyed widget must both be refused before the
    // call. Scripts then see "Fx.Widget expected, got nil".
    bool Same(const Widget& other) const { return &other == this; }
    // Takes a shared pointer, so unlike Same it can receive null. Adopting null drops the child
    // held before.
    void Adopt(const std::shared_ptr<Widget>& child) { m_child = child; }
    // The text of a C++ exception has to come out as the text of the script error.
    int Throwing() { throw std::runtime_error("widget failed"); }

    // Three of the four Pick forms take one argument and are told apart by its type. PickTwo is
    // the only form with two, so the argument count alone selects it.
    std::string PickNumber(int) { return "number"; }
    std::string PickBool(bool) { return "bool"; }
    std::string PickText(const std::string&) { return "text"; }
    std::string PickTwo(int, int) { return "two"; }
    // Both Load forms share the leading string, so only the second argument can decide between
    // them.
    std::string LoadWithCount(const std::string&, int) { return "count"; }
    std::string LoadWithFlag(const std::string&, bool) { return "flag"; }

    static std::shared_ptr<Widget> Make(const std::string& name);
    // Sets the mark and nothing more: the shared pointers in Live() and in script objects keep the
    // memory valid. A null argument is ignored.
    static void Destroy(Widget* w) {
        if (w) w->MarkDestroyed();
    }

    struct Info {
        std::string Kind() const { return "info"; }
    };

    int m_count = 0;
    bool m_visible = false;
    int m_secret = 0;
    std::string m_label;
    std::shared_ptr<Widget> m_child;
    // Counts the widgets created by Make, not the buttons from MakeButton. TearDown does not reset
    // it, so a test can only compare it with a value read earlier in the same test.
    static int s_made;
};
int Widget::s_made = 0;

class Button : public Widget {
public:
    using Widget::Widget;
    std::string GetTypeName() const override { return "Button"; }
    std::string Press() { return "pressed " + GetName(); }
};

// Indexing this map with an unknown name inserts an empty pointer, and the callers below rely on
// that when they take a reference to the slot.
std::map<std::string, std::shared_ptr<Widget>>& Live() {
    static std::map<std::string, std::shared_ptr<Widget>> widgets;
    return widgets;
}

std::shared_ptr<Widget> Widget::Make(const std::string& name) {
    // Taken by reference so that the assignment below fills the map's own slot.
    auto& w = Live()[name];
    // A destroyed widget is replaced as well as a missing one. After Destroy, Make('a') therefore
    // yields a fresh widget, which lets consecutive error cases reuse the name 'a'.
    if (!engine::IsAlive(w)) {
        w = std::make_shared<Widget>(name);
        ++s_made;
    }
    return w;
}

// Pushed through the base class: scripts see the most derived registered class.
std::shared_ptr<Widget> MakeButton(const std::string& name) {
    auto& w = Live()[name];
    // Fills only an empty slot. A destroyed button, or a plain Widget already stored under the
    // name, comes back unchanged.
    if (!w) w = std::make_shared<Button>(name);
    return w;
}

// Gives null when the name is unknown or its object is not a Button. An unknown name also leaves
// an empty slot behind.
std::shared_ptr<Button> AsButton(const std::string& name) { return std::dynamic_pointer_cast<Button>(Live()[name]); }

// The first parameter plays the part of self once this is registered as a method, so b:Shout('!')
// returns 'b!' for a widget named b.
std::string Shout(Widget& w, const std::string& suffix) { return w.GetName() + suffix; }

// A plain framework object (not an engine object), like an error record.
struct Record {
    Record() = default;
    // Together with the default constructor this allows zero or two arguments. Record.New(1) fits
    // neither and is an error.
    Record(int c, std::string m) : code(c), message(std::move(m)) {}
    int code = 0;
    std::string message;
};

struct Counter {
    int value = 0;
};

struct Base2 {
    virtual ~Base2() = default;
    std::string Hello() const { return "hello from base"; }
};
struct Derived2 : Base2 {};

struct Lazy {
    std::string Name() const { return "lazy"; }
};

int Twice(int x) { return 2 * x; }

// Natives that push their own results, take the state, take all remaining arguments.
lua::Returns Pair(lua_State* L, int a) {
    // The two pushed values must agree with the count returned below. Pair(3) leaves 3 and 4, in
    // that order.
    lua_pushnumber(L, a);
    lua_pushnumber(L, a + 1);
    return {2};
}
// Accepts any number of arguments including none, where the sum stays 0. Each must convert to int,
// so a bad one later in the list still raises an error.
int SumAll(lua::Rest<int> rest) {
    int sum = 0;
    for (int v : rest.values) sum += v;
    return sum;
}
// Registered through lua::New as a factory, so a call that does not fit reports the constructor
// error text although no constructor is named.
std::shared_ptr<Record> RecordFromCode(int code) { return std::make_shared<Record>(code, "from code"); }
int Version() { return 3; }
// As a getter, a free function taking a widget reads through an object, as in w.loud. One taking
// nothing, like Version, reads through the class table.
std::string Loud(const Widget& w) { return w.GetName() + "!"; }

// Opens no module itself. The path "Fx.Lazy" given to AddPreload decides where the class lands,
// and the body must not run until the class is first needed.
void RegisterLazy(lua::Registrar& r) {
    r.BeginClass<Lazy>("Lazy");
    r.RegFunction("New", lua::New<lua::Ctor<Lazy>>);
    r.RegFunction("Name", lua::Method<&Lazy::Name>);
    r.EndClass();
}

// Begin and End calls must pair up, since what is registered goes into whatever was opened last.
// The harness receives this function as its bind callback.
void BindFixtures(lua::State& state) {
    lua::Registrar r(state);
    // The unnamed module stands for the global table, which makes Fx a global. A class cannot be
    // opened before some module is.
    r.BeginModule();
    r.BeginModule("Fx");

    // A derived class before its base: the base's table is reserved and filled later.
    r.BeginClass<Derived2, Base2>("Derived2");
    r.RegFunction("New", lua::New<lua::Ctor<Derived2>>);
    r.EndClass();

    r.BeginClass<Widget, lua::NoBase>("Widget");
    r.RegFunction("Make", lua::Function<&Widget::Make>);
    r.RegFunction("MakeButton", lua::Function<&MakeButton>);
    r.RegFunction("Destroy", lua::Function<&Widget::Destroy>);
    r.RegFunction("Count", lua::Method<&Widget::Count>);
    r.RegFunction("Add", lua::Method<&Widget::Add>);
    r.RegFunction("SetVisible", lua::Method<&Widget::SetVisible>);
    r.RegFunction("Visible", lua::Method<&Widget::Visible>);
    r.RegFunction("SetLabel", lua::Method<&Widget::SetLabel>);
    r.RegFunction("Child", lua::Method<&Widget::Child>);
    r.RegFunction("Adopt", lua::Method<&Widget::Adopt>);
    r.RegFunction("Same", lua::Method<&Widget::Same>);
    r.RegFunction("Throwing", lua::Method<&Widget::Throwing>);
    // GetName belongs to engine::Object, which has no registration here, so it is registered on
    // Widget to be callable from scripts.
    r.RegFunction("Name", lua::Method<&engine::Object::GetName>);
    r.RegFunction("Pick", lua::Overloads<&Widget::PickNumber, &Widget::PickBool, &Widget::PickText, &Widget::PickTwo>);
    r.RegFunction("Load", lua::Overloads<&Widget::LoadWithCount, &Widget::LoadWithFlag>);
    // Readable through the class and through objects. Assigning to it fails with the read-only
    // text.
    r.RegConstant("MaxCount", 16);
    r.RegVar("Label", lua::Getter<&Widget::Label>, lua::Setter<&Widget::SetLabel>);
    // A null setter makes the variable read-only, and a null getter, as for Secret below, makes it
    // write-only. Each direction has its own error text.
    r.RegVar("CountVar", lua::Getter<&Widget::Count>, nullptr);
    r.RegVar("Secret", nullptr, lua::Setter<&Widget::SetSecret>);
    // Points at the field directly, with no member function in between. It shares m_count with
    // Count and CountVar, so w.plain = 5 makes Count() return 5, and it still reads after the
    // widget is destroyed.
    r.RegVar("plain", lua::Getter<&Widget::m_count>, lua::Setter<&Widget::m_count>);
    // Static data needs no object: scripts read and write it as Fx.Widget.made.
    r.RegVar("made", lua::Getter<&Widget::s_made>, lua::Setter<&Widget::s_made>);
    r.RegVar("version", lua::Getter<&Version>, nullptr);
    r.RegVar("loud", lua::Getter<&Loud>, nullptr);
    r.EndClass();

    r.BeginModule("Widget");  // the class table serves as the module
    // The owner becomes part of the full name, so errors speak of Fx.Widget.Info.
    r.BeginClass<Widget::Info>("Info");
    r.RegFunction("New", lua::New<lua::Ctor<Widget::Info>>);
    r.RegFunction("Kind", lua::Method<&Widget::Info::Kind>);
    r.EndClass();
    r.EndModule();

    // Naming Widget as base is what lets a button answer Count and Shout, neither of which is
    // registered on Button.
    r.BeginClass<Button, Widget>("Button");
    r.RegFunction("Press", lua::Method<&Button::Press>);
    r.RegFunction("AsButton", lua::Function<&AsButton>);
    r.EndClass();

    r.BeginClass<Record>("Record");
    // The argument count chooses the form: none or two. Counter below has only the empty form, so
    // New(5) on it is refused.
    r.RegFunction("New", lua::New<lua::Ctor<Record>, lua::Ctor<Record, int, std::string>>);
    r.RegVar("code", lua::Getter<&Record::code>, lua::Setter<&Record::code>);
    r.RegVar("message", lua::Getter<&Record::message>, nullptr);
    r.RegFunction("FromCode", lua::New<lua::Factory<&RecordFromCode>>);
    r.EndClass();

    r.BeginClass<Counter>("Counter");
    r.RegFunction("New", lua::New<lua::Ctor<Counter>>);
    r.EndClass();

    // Derived2 named this class as its base at the top of the function, before it had any members.
    // Hello must still be found through a Derived2 object.
    r.BeginClass<Base2>("Base2");
    r.RegFunction("Hello", lua::Method<&Base2::Hello>);
    r.EndClass();

    // Gives a plain table without a metatable, unlike a class.
    r.BeginStaticLib("Util");
    r.RegFunction("Twice", lua::Function<&Twice>);
    r.RegFunction("Pair", lua::Function<&Pair>);
    r.RegFunction("SumAll", lua::Function<&SumAll>);
    r.EndStaticLib();

    // Two ends: the first closes Fx, the second the unnamed module.
    r.EndModule();
    r.EndModule();

    // Extension methods land on the extended class.
    r.ExtendClass<Widget>();
    // No module is open any more; ExtendClass finds Widget by its C++ type. Button objects see the
    // addition too, through their base.
    r.RegFunction("Shout", lua::Method<&Shout>);
    r.EndClass();

    r.BeginPreload();
    // Indexing Fx.Lazy, requiring 'Fx.Lazy' and pushing a Lazy object from C++ must each trigger
    // RegisterLazy. Until then a raw read of Fx finds nothing.
    r.AddPreload<Lazy, &RegisterLazy>("Fx.Lazy");
    r.EndPreload();
}

class LuaConventionTest : public ::testing::Test {
protected:
    // Runs before the harness member is destroyed. Widgets that script objects still hold
    // therefore outlive the map entries until the Lua state lets go of them.
    void TearDown() override { Live().clear(); }
    testsupport::LuaHarness lua{{.bind = &BindFixtures}};
};

// The text is a fragment to look for, not the whole message, so two cases can check different
// parts of one error.
struct ErrorCase {
    const char* what;
    const char* code;
    const char* text;
};

TEST_F(LuaConventionTest, ScriptErrorsCarryTheFixedTexts) {
    // All cases run in one state and share Live(), so a case must not depend on what an earlier
    // one left. Counts include self: w.Add(1) passes one argument where two are needed. Argument
    // numbers leave self out, so Add('x') blames #1. For int, 2^31 is one above the largest value
    // and -2^31 - 1 is one below the smallest.
    const ErrorCase cases[] = {
        {"dot instead of colon", "local w = Fx.Widget.Make('a') w.Add(1)", "no overload for method takes '1' arguments"},
        {"static with too few", "Fx.Widget.Make()", "no overload for method takes '0' arguments"},
        {"no form matches", "Fx.Widget.Make('a'):Pick({})", "invalid arguments to method: Fx.Widget.Pick"},
        {"no form matches has a trace", "Fx.Widget.Make('a'):Pick({})", "stack traceback:"},
        {"no form for the count", "Fx.Widget.Make('a'):Pick(1, 2, 3)", "invalid arguments to method: Fx.Widget.Pick"},
        {"no ctor form", "Fx.Record.New(1)", "invalid arguments to ctor method: Fx.Record.New"},
        {"ctor without arguments given some", "Fx.Counter.New(5)", "invalid arguments to ctor method: Fx.Counter.New"},
        {"nested class ctor", "Fx.Widget.Info.New(1)", "invalid arguments to ctor method: Fx.Widget.Info.New"},
        {"wrong argument type", "Fx.Widget.Make('a'):Add('x')", "number expected, got string"},
        {"standard argument error", "Fx.Widget.Make('a'):Add('x')", "bad argument #1 to 'Add'"},
        {"boolean is strict", "Fx.Widget.Make('a'):SetVisible(1)", "boolean expected, got number"},
        {"object of another class", "Fx.Widget.Make('a'):Adopt(Fx.Record.New())", "Fx.Widget expected, got Fx.Record"},
        {"self of another class", "Fx.Widget.Count(Fx.Record.New())", "Fx.Widget expected, got Fx.Record"},
        {"self not an object", "Fx.Widget.Count(5)", "Fx.Widget expected, got number"},
        {"self nil", "Fx.Widget.Count(nil)", "attempt to call Fx.Widget.Count on a nil object"},
        {"nil for a reference parameter", "local w = Fx.Widget.Make('a') w:Same(nil)", "Fx.Widget expected, got nil"},
        {"destroyed for a reference parameter",
         "local w, d = Fx.Widget.Make('a'), Fx.Widget.Make('d') Fx.Widget.Destroy(d) w:Same(d)", "Fx.Widget expected, got nil"},
        {"no integer: NaN", "Fx.Widget.Make('a'):Add(0/0)", "number has no integer representation"},
        {"no integer: infinity", "Fx.Widget.Make('a'):Add(math.huge)", "number has no integer representation"},
        {"no integer: out of range", "Fx.Widget.Make('a'):Add(2^31)", "number has no integer representation"},
        {"no integer: below range", "Fx.Widget.Make('a'):Add(-2^31 - 1)", "number has no integer representation"},
        {"variable on a destroyed object", "local w = Fx.Widget.Make('a') Fx.Widget.Destroy(w) local x = w.Label",
         "attempt to index Label on a nil value"},
        {"variable set on a destroyed object", "local w = Fx.Widget.Make('a') Fx.Widget.Destroy(w) w.Label = 3",
         "attempt to index Label on a nil value"},
        {"instance variable through the class", "local x = Fx.Widget.Label", "attempt to index Label on a nil value"},
        {"read-only variable", "Fx.Widget.Make('a').CountVar = 3", "variable Fx.Widget.CountVar is read-only"},
        {"write-only variable", "local x = Fx.Widget.Make('a').Secret", "variable Fx.Widget.Secret is write-only"},
        {"constant", "Fx.Widget.MaxCount = 1", "variable Fx.Widget.MaxCount is read-only"},
        {"unknown member", "Fx.Widget.Make('a').nope = 1", "attempt to set unknown member 'nope' of Fx.Widget"},
        {"the member's own failure", "Fx.Widget.Make('a'):Throwing()", "widget failed"},
        {"__eq with one argument", "getmetatable(Fx.Widget.Make('a')).__eq(Fx.Widget.Make('a'))",
         "no overload for method takes '1' arguments"},
        {"__eq on a plain object", "getmetatable(Fx.Widget.Make('a')).__eq(Fx.Widget.Make('a'), Fx.Record.New())",
         "engine object expected, got Fx.Record"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(lua.ErrorOf(c.code), HasSubstr(c.text));
    }
}

TEST_F(LuaConventionTest, ArgumentsConvertAsTheConventionSays) {
    // Add accumulates, so each expected count depends on the lines before it: 2.9 adds 2, -2.9
    // takes 2 away to give 0, and '3' brings it to 3.
    lua.Run(R"(
        local w = Fx.Widget.Make('a')
        w:Add(2.9)   expect_eq(w:Count(), 2, 'truncated toward zero')
        w:Add(-2.9)  expect_eq(w:Count(), 0, 'negative truncated toward zero')
        w:Add('3')   expect_eq(w:Count(), 3, 'numeric text for a number')
        w:SetLabel(12) expect_eq(w.Label, '12', 'number for a string')
        w:SetLabel(nil) expect_eq(w.Label, '', 'nil for a string')
        w:SetVisible(true) expect_eq(w:Visible(), true)
    )");
}

TEST_F(LuaConventionTest, OverloadsChooseByCountThenType) {
    // Choosing a form is stricter than reading an argument. Add accepts '3' as a number, but
    // Pick('1') must go to the text form because the choice looks at the actual type.
    lua.Run(R"(
        local w = Fx.Widget.Make('a')
        expect_eq(w:Pick(1), 'number')
        expect_eq(w:Pick(true), 'bool')
        expect_eq(w:Pick('s'), 'text')
        expect_eq(w:Pick('1'), 'text', 'numeric text is a string in a type test')
        expect_eq(w:Pick(nil), 'text', 'nil passes the string test')
        expect_eq(w:Pick(1, 2), 'two', 'the only form of its count is not tested')
        expect_eq(w:Load('p', 1), 'count')
        expect_eq(w:Load('p', false), 'flag')
    )");
    // The common leading part is not tested: a bad path fails in the read, not in the choice.
    EXPECT_THAT(lua.ErrorOf("Fx.Widget.Make('a'):Load({}, 1)"), HasSubstr("string expected, got table"));
}

TEST_F(LuaConventionTest, NewMakesObjectsOfEachForm) {
    lua.Run(R"(
        local e = Fx.Record.New()
        expect_eq(e.code, 0)
        local f = Fx.Record.New(3, 'bad')
        expect_eq(f.code, 3) expect_eq(f.message, 'bad')
        f.code = 7 expect_eq(f.code, 7)
        expect_eq(Fx.Widget.Info.New():Kind(), 'info')
    )");
}

TEST_F(LuaConventionTest, EqualityIsTheEnginesAndTextIsTheObjects) {
    // Lua consults __eq only when both values have the same type, so b == nil is false without
    // asking the binding. Two destroyed widgets both count as null, which makes them equal to each
    // other but not to a live one.
    lua.Run(R"(
        local a, b, c = Fx.Widget.Make('a'), Fx.Widget.Make('b'), Fx.Widget.Make('c')
        expect_eq(a == Fx.Widget.Make('a'), true, 'same object')
        expect_eq(a == b, false, 'two live objects')
        Fx.Widget.Destroy(b) Fx.Widget.Destroy(c)
        expect_eq(b == c, true, 'two destroyed objects are equal')
        expect_eq(b == nil, false, 'a destroyed object is not nil')
        expect_eq(b == a, false)
        local btn = Fx.Widget.MakeButton('btn')
        Fx.Widget.Destroy(btn)
        expect_eq(btn == b, true, 'objects of a class and its base compare')
        expect_eq(tostring(a), 'a (Widget)', "the class's own text")
        expect_eq(tostring(Fx.Record.New()), 'Fx.Record', 'the full class name')
        expect_eq(getmetatable(b).__tostring(b), nil, 'a null object has no text')
    )");
}

TEST_F(LuaConventionTest, VariablesConstantsAndStatics) {
    // The order matters in places: plain = 5 overwrites the count of 4 just checked, and the field
    // is read again after Destroy to show that the 5 survived.
    lua.Run(R"(
        local w = Fx.Widget.Make('a')
        w.Label = 'hi'        expect_eq(w.Label, 'hi')
        w:Add(4)              expect_eq(w.CountVar, 4)
        w.Secret = 9
        w.plain = 5           expect_eq(w:Count(), 5)
        expect_eq(Fx.Widget.MaxCount, 16)
        expect_eq(w.MaxCount, 16, 'constants read through objects too')
        local made = Fx.Widget.made
        expect_eq(type(made), 'number', 'static variable')
        Fx.Widget.made = made + 10   expect_eq(Fx.Widget.made, made + 10)
        Fx.Widget.Helper = function() return 'added by script' end
        expect_eq(Fx.Widget.Helper(), 'added by script', 'class tables take new fields')
        expect_eq(w.nothing, nil, 'an unknown member reads as nil')
        Fx.Widget.Destroy(w)
        expect_eq(w.plain, 5, 'a plain field of a destroyed object still reads')
    )");
    // Secret has no getter, so the value is checked from C++. The widget is still in the map
    // although the script destroyed it.
    EXPECT_EQ(Live()["a"]->m_secret, 9);
}

TEST_F(LuaConventionTest, NativesTakeTheStateAndTheRestOfTheArguments) {
    lua.Run(R"(
        local a, b = Fx.Util.Pair(3)
        expect_eq(a, 3) expect_eq(b, 4)
        expect_eq(Fx.Util.SumAll(), 0)
        expect_eq(Fx.Util.SumAll(1, 2, 3), 6)
        expect_eq(Fx.Record.FromCode(5).message, 'from code')
        expect_eq(Fx.Widget.version, 3, 'a static getter function')
        expect_eq(Fx.Widget.Make('w').loud, 'w!', 'an extension getter')
    )");
    // The lua_State parameter is left out of the count, so the text must say '0' and not '1'.
    EXPECT_THAT(lua.ErrorOf("Fx.Util.Pair()"), HasSubstr("no overload for method takes '0' arguments"))
        << "the state parameter takes no argument";
    EXPECT_THAT(lua.ErrorOf("Fx.Util.SumAll(1, 'x')"), HasSubstr("number expected, got string"));
    EXPECT_THAT(lua.ErrorOf("Fx.Record.FromCode()"), HasSubstr("invalid arguments to ctor method: Fx.Record.FromCode"));
}

TEST_F(LuaConventionTest, ScriptObjectsKeepOneIdentityPerObject) {
    // Uses rawequal because == would go through __eq and could hold for two separate script
    // objects. MakeButton returns a Widget pointer and AsButton a Button pointer, yet both must
    // arrive as the same script object.
    lua.Run(R"(
        local a = Fx.Widget.Make('a')
        expect_eq(rawequal(a, Fx.Widget.Make('a')), true, 'one script object per object')
        local b = Fx.Widget.MakeButton('b')
        expect_eq(b:Press(), 'pressed b', 'pushed as the most derived class')
        expect_eq(rawequal(b, Fx.Button.AsButton('b')), true, 'the same through another static class')
        expect_eq(b:Count(), 0, 'base members through the derived class')
        expect_eq(b:Shout('!'), 'b!', 'extension methods of the base')
    )");
}

TEST_F(LuaConventionTest, DestroyedEngineObjectsCrossAsNil) {
    // Made through Make so that the script finds the same widget by name. The kid is absent from
    // the map and is reached only through its parent.
    auto parent = Widget::Make("parent");
    parent->Adopt(std::make_shared<Widget>("kid"));
    // The local kid still refers to the destroyed widget after p:Child() has started returning
    // nil. Passing it to Adopt hands over null, which replaces the child.
    lua.Run(R"(
        local p = Fx.Widget.Make('parent')
        local kid = p:Child()
        expect_eq(kid:Name(), 'kid')
        Fx.Widget.Destroy(kid)
        expect_eq(p:Child(), nil, 'a destroyed object returned by a call is nil')
        p:Adopt(kid)
    )");
    EXPECT_EQ(parent->Child(), nullptr) << "a destroyed object passed in reads as null";
}

TEST_F(LuaConventionTest, CollectingTheScriptObjectDropsItsHold) {
    std::weak_ptr<Widget> watch;
    {
        // Built outside Live() on purpose: once this scope ends, the script object is the only
        // owner left, so the weak pointer shows exactly when its hold is dropped.
        auto w = std::make_shared<Widget>("temp");
        watch = w;
        lua::Push(lua.L(), w);
        // Pops the pushed object, so afterwards only the global refers to it.
        lua_setglobal(lua.L(), "temp");
    }
    EXPECT_FALSE(watch.expired());
    // The first full collection runs the finaliser of the unreachable object, and the second can
    // free its memory.
    lua.Run("temp = nil collectgarbage() collectgarbage()");
    EXPECT_TRUE(watch.expired());
}

TEST_F(LuaConventionTest, CallingTheCollectionHookByHandLeavesANilObject) {
    // The C++ widget stays alive in Live(), so only the script object w is emptied. Make('a')
    // returns the same widget but has to wrap it anew.
    lua.Run(R"(
        local w = Fx.Widget.Make('a')
        getmetatable(w).__gc(w)
        expect_error(function() return w:Count() end, 'on a nil object')
        expect_eq(rawequal(w, Fx.Widget.Make('a')), false, 'the next push makes a new script object')
    )");
}

TEST_F(LuaConventionTest, ModuleTreeClassesAsModulesBasesAndLibraries) {
    lua.Run(R"(
        expect_eq(type(Fx.Widget.Info), 'table', 'nested class reached through its owner')
        expect_eq(Fx.Derived2.New():Hello(), 'hello from base', 'a base registered after its derived class')
        expect_eq(Fx.Util.Twice(4), 8)
        expect_eq(getmetatable(Fx.Util), nil, 'a static library is a plain table')
    )");
}

TEST_F(LuaConventionTest, PreloadedClassAppearsOnFirstUse) {
    // The raw read must come first, and must be raw, because an ordinary Fx.Lazy is itself the
    // first use.
    lua.Run(R"(
        expect_eq(rawget(Fx, 'Lazy'), nil, 'absent before first use')
        expect_eq(Fx.Lazy.New():Name(), 'lazy')
        expect_eq(rawget(Fx, 'Lazy') ~= nil, true, 'present afterwards')
        expect_eq(require('Fx.Lazy'), Fx.Lazy)
    )");
}

TEST_F(LuaConventionTest, PushingAnObjectOpensItsClassPreload) {
    // No script has mentioned Fx.Lazy in this state, so the push alone has to run the registration
    // before Name can be called.
    lua::Push(lua.L(), std::make_shared<Lazy>());
    lua_setglobal(lua.L(), "lazy");
    lua.Run("expect_eq(lazy:Name(), 'lazy') expect_eq(rawget(Fx, 'Lazy') ~= nil, true)");
}

TEST_F(LuaConventionTest, RegistrationFailuresAreReported) {
    // A second registrar on a state whose fixtures are already bound. It starts with no module
    // open, whatever the first one did.
    lua::Registrar r(lua.State());
    EXPECT_THROW(r.BeginClass<Counter>("Orphan"), lua::Error) << "a class while no module is open";
    r.BeginModule();
    // Stored as a global, which is where the unnamed module opened above looks for its names.
    lua.Run("NotATable = 5");
    try {
        r.BeginModule("NotATable");
        FAIL() << "a module name held by a number";
    } catch (const lua::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("holds a number"));
    }
    // The failed BeginModule opened nothing, so this closes the unnamed module and the next end
    // has nothing left to close.
    r.EndModule();
    EXPECT_THROW(r.EndModule(), lua::Error) << "an end without its begin";
}

TEST_F(LuaConventionTest, ErrorsLeaveTheStateUsable) {
    // An error raised from C++ must not leave stray values behind, so the stack height is compared
    // before and after.
    const int top = lua_gettop(lua.L());
    EXPECT_THAT(lua.ErrorOf("Fx.Widget.Make('a'):Throwing()"), HasSubstr("widget failed"));
    EXPECT_EQ(lua_gettop(lua.L()), top);
    EXPECT_EQ(lua.ErrorOf("Fx.Widget.Make('a'):Add(1)"), "");
}

}  // namespace
