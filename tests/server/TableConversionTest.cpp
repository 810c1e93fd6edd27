// Script tables to typed objects and back, through the real runtime: each script value's typed
// form, each typed value's table form, the refusals (cycles, depth, numbers without a 32-bit
// form, odd keys) that leave SendData as it was, and stacks left as found.
#include "ChannelFixture.h"
#include "lua/Stack.h"
#include "lua/State.h"
#include "server/RPCData.h"
#include "server/RPCDataLuaExtension.h"
#include "sfs/Data.h"

using servertest::ChannelTest;
using sfs::SFSDataType;

namespace {

// Fixture with a helper for each direction: From runs FromTable on a script table and returns the
// object made, To gives an object to ToTable and evaluates an expression over the result. The
// first fills SendData and the second reads RecvData, so neither needs a connection.
class TableConversion : public ChannelTest {
protected:
    // The object FromTable makes of the script expression.
    std::shared_ptr<sfs::SFSObject> From(const std::string& table) {
        app->Run("d = Orv.RPCData.New() d:FromTable(" + table + ")");
        return app->Eval<std::shared_ptr<Orv::RPCData>>("d")->m_sendData;
    }
    // The script's value of `expr` over the table ToTable makes of the object.
    template <class T>
    T To(std::shared_ptr<sfs::SFSObject> object, const std::string& expr) {
        auto data = std::make_shared<Orv::RPCData>();
        data->m_recvData = std::move(object);
        SetGlobal("r", data);
        // The expression becomes the body of a function whose parameter is t, so a check can name
        // the table several times while ToTable runs once.
        return app->Eval<T>("(function(t) return " + expr + " end)(r:ToTable())");
    }
    lua_State* L() { return app->State().L(); }
    void SetGlobal(const char* name, const std::shared_ptr<Orv::RPCData>& data) {
        lua::Push(L(), data);
        lua_setglobal(L(), name);
    }
};

TEST_F(TableConversion, ScriptValuesTakeTheirTypedForms) {
    // Twelve fields go in. Lua does not fix the length of a table with gaps, so hole is built full
    // and then opened, and the assert pins the case where #t is still 4.
    const auto o = From(R"({b = true, n = 1.75, neg = -2.5, s = 'hi', seq = {1, 2, 3}, empty = {},
                           obj = {k = 'v'}, mixed = {10, 20, x = 1}, hole = (function() local t = {1, 2, 3, 4} t[2] = nil assert(#t == 4) return t end)(),
                           strs = {'a'}, big = int64.new('9007199254740993'), f = print})");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Size(), 11u);  // the function has no entry
    EXPECT_EQ(o->Get("b")->type, SFSDataType::BOOL);
    EXPECT_EQ(o->Get("n")->type, SFSDataType::INT);
    EXPECT_EQ(o->GetInteger("n"), 1);
    // Fractions are cut toward zero: -2.5 gives -2, where rounding down would give -3.
    EXPECT_EQ(o->GetInteger("neg"), -2);
    EXPECT_EQ(o->Get("s")->type, SFSDataType::UTF_STRING);
    auto seq = o->GetSFSArray("seq");
    ASSERT_TRUE(seq);
    ASSERT_EQ(seq->Size(), 3u);
    EXPECT_EQ(seq->GetElementAt(2).type, SFSDataType::INT);
    // An empty table has no element to mark it as a sequence, so it becomes an object.
    EXPECT_EQ(o->Get("empty")->type, SFSDataType::SFS_OBJECT);
    EXPECT_EQ(*o->GetSFSObject("obj")->GetUtfString("k"), "v");
    EXPECT_EQ(o->GetSFSArray("mixed")->Size(), 2u);  // the named key is lost
    const auto hole = o->GetSFSArray("hole");
    ASSERT_EQ(hole->Size(), 3u);  // the hole adds nothing, later elements move up
    // This index counts from zero: with t[2] gone the elements are 1, 3 and 4. INT elements are
    // stored as int64_t, so that type is asked for.
    EXPECT_EQ(*hole->GetElementAt(1).As<int64_t>(), 3);
    EXPECT_EQ(o->GetSFSArray("strs")->GetElementAt(0).type, SFSDataType::TEXT);  // text type in arrays
    EXPECT_EQ(o->Get("big")->type, SFSDataType::LONG);
    // The value is 2^53 + 1, the first positive whole number a double cannot hold; a detour
    // through one would end in 992.
    EXPECT_EQ(o->GetInteger("big"), 9007199254740993);
}

TEST_F(TableConversion, UserdataThatIsNoInt64IsAnErrorInObjectsAndSkippedInArrays) {
    EXPECT_EQ(From("{list = {1, Orv.RPCData.New(), int64.new(5), 2}}")->GetSFSArray("list")->Size(), 3u);
    app->Run("d = Orv.RPCData.New() d:FromTable({x = 1}) before = d.SendData");
    EXPECT_THROW(app->Run("d:FromTable({u = Orv.RPCData.New()})"), std::exception);
    app->Run("assert(d.SendData == before)");
}

TEST_F(TableConversion, RefusedTablesLeaveSendDataAsItWas) {
    struct Case {
        const char* what;
        const char* table;
        const char* error;
    };
    // 2^31 is one above the largest 32-bit integer and -2^31 - 1 is one below the smallest. A
    // cycle nests on until the depth limit stops it, hence the same error as for deep tables. The
    // two depth rows build 71 and 72 nested tables, against the 64 that are accepted.
    const Case cases[] = {
        {"beyond 32 bits", "{x = 2^31}", "number has no integer representation"},
        {"below 32 bits", "{x = -2^31 - 1}", "number has no integer representation"},
        {"NaN", "{x = 0/0}", "number has no integer representation"},
        {"infinity in an array", "{x = {1, 1/0}}", "number has no integer representation"},
        {"a cycle", "(function() local t = {} t.me = t return t end)()", "nested deeper"},
        {"deep nesting", "(function() local t = {} for i = 1, 70 do t = {n = t} end return t end)()", "nested deeper"},
        {"deep arrays", "(function() local t = {} for i = 1, 70 do t = {t} end return {a = t} end)()", "nested deeper"},
        {"a boolean key", "{[true] = 1}", "boolean key"},
        {"a table key", "{[{}] = 1}", "table key"},
        {"a string too long", "{s = string.rep('x', 32768)}", "exceeds"},
        {"no table", "nil", "table expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->Run("d = Orv.RPCData.New() d:FromTable({keep = 1}) before = d.SendData");
        const std::string err = app->Eval<std::string>(
            "select(2, pcall(function() d:FromTable(" + std::string(c.table) + ") end))");
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        // Comparing with before tests identity: a refused table must not even replace the object
        // by an equal one.
        app->Run("assert(d.SendData == before)");
    }
    // 2^31 - 1 and -2^31 still fit; 64 levels are accepted.
    EXPECT_EQ(From("{x = 2^31 - 1, y = -2^31}")->GetInteger("y"), INT32_MIN);
    // The loop wraps the innermost table 63 times, which makes 64 levels.
    EXPECT_TRUE(From("(function() local t = {} for i = 1, 63 do t = {n = t} end return t end)()"));
}

TEST_F(TableConversion, ATopLevelSequenceIsRefusedWithAWarningAndNumberKeysBecomeText) {
    // Element 1 marks the table as a sequence, so it is refused as a whole, x included, with a log
    // line and no exception.
    app->Run("d = Orv.RPCData.New() d:FromTable({1, 2, x = 3})");
    EXPECT_TRUE(log.Contains("The send data can not array"));
    app->Run("assert(d.SendData == nil)");
    // Without an element 1 the keys 5 and 2.5 do not make a sequence, and each is turned into its
    // text.
    const auto o = From("{[5] = 'five', [2.5] = 'half', name = 'n'}");
    EXPECT_EQ(*o->GetUtfString("5"), "five");
    EXPECT_EQ(*o->GetUtfString("2.5"), "half");
    EXPECT_EQ(o->Size(), 3u);
}

TEST_F(TableConversion, TypedValuesTakeTheirTableForms) {
    auto o = sfs::SFSObject::NewInstance();
    // A null becomes an empty table; nil would make the key vanish from the script's table.
    o->PutNull("null");
    o->PutBool("bool", true);
    // 200 is above the signed byte range, so this shows that bytes come back unsigned.
    o->PutByte("byte", 200);
    o->PutShort("short", -300);
    o->PutInt("int", -70000);
    o->PutLong("long", -5000000000);
    o->PutFloat("float", 1.5f);
    o->PutDouble("double", 0.25);
    o->PutUtfString("utf", "h\xc3\xa9llo");
    o->PutText("text", "long text");
    // The zero in the middle shows that the Lua string is made from the byte count and does not
    // end at a terminator.
    o->PutByteArray("bytes", {'a', 0, 0xff});
    o->PutBoolArray("bools", {true, false});
    o->PutShortArray("shorts", {1, -2});
    o->PutIntArray("ints", {3, -4});
    o->PutLongArray("longs", {5, -6});
    o->PutFloatArray("floats", {0.5f});
    o->PutDoubleArray("doubles", {2.5, -0.125});
    o->PutUtfStringArray("strs", {"x", "y"});
    auto arr = sfs::SFSArray::NewInstance();
    arr->AddInt(7);
    // The empty table made for the null also keeps the array free of a gap, so #t.arr can be 4.
    arr->AddNull();
    arr->Add({SFSDataType::BYTE_ARRAY, std::vector<uint8_t>{'z'}});
    arr->AddSFSObject(sfs::SFSObject::NewInstance());
    o->PutSFSArray("arr", arr);
    const char* checks[] = {
        "type(t.null) == 'table' and next(t.null) == nil",
        "t.bool == true and t.byte == 200 and t.short == -300 and t.int == -70000",
        "t.long == -5000000000 and type(t.long) == 'number'",
        "t.float == 1.5 and t.double == 0.25 and t.utf == 'h\\195\\169llo' and t.text == 'long text'",
        "t.bytes == 'a\\0\\255'",
        "t.bools[1] == true and t.bools[2] == false and t.shorts[2] == -2 and t.floats[1] == 0.5",
        "t.ints[1] == 3 and t.ints[2] == -4 and t.longs[2] == -6 and t.doubles[2] == -0.125",
        "t.strs[1] == 'x' and t.strs[2] == 'y' and #t.strs == 2",
        "t.arr[1] == 7 and type(t.arr[2]) == 'table' and t.arr[3] == 'z' and type(t.arr[4]) == 'table' and #t.arr == 4",
    };
    for (const char* check : checks) EXPECT_TRUE(To<bool>(o, check)) << check;
}

TEST_F(TableConversion, StacksAreLeftAsFoundOnSuccessAndOnFailure) {
    auto data = std::make_shared<Orv::RPCData>();
    auto deep = sfs::SFSObject::NewInstance();
    deep->PutSFSObject("me", deep);  // only C++ can build this: caught by the depth limit
    const int top = lua_gettop(L());
    data->m_recvData = sfs::SFSObject::NewInstance();
    data->m_recvData->PutInt("a", 1);
    auto ref = Orv::RPCDataLuaExtension::ToTable(*data);
    EXPECT_TRUE(ref.IsValid());
    EXPECT_EQ(ref.Get<int>("a"), 1);
    EXPECT_EQ(lua_gettop(L()), top);
    data->m_recvData = deep;
    EXPECT_THROW(Orv::RPCDataLuaExtension::ToTable(*data), std::runtime_error);
    EXPECT_EQ(lua_gettop(L()), top);
    // The object owns itself through a shared_ptr, so its memory would not be freed unless this
    // link is cut. The cut has to wait until the throwing call is done.
    deep->RemoveElement("me");

    lua_newtable(L());
    lua_pushinteger(L(), 5);
    lua_setfield(L(), -2, "x");
    sfs::SFSObject filled;
    // ToSFSObject reads the table on top of the stack and leaves it there, while SFSObjectToTable
    // below pushes one new table. A caller has to pop accordingly.
    Orv::RPCDataLuaExtension::ToSFSObject(data.get(), L(), 0, filled);
    EXPECT_EQ(lua_gettop(L()), top + 1);
    EXPECT_EQ(filled.GetInteger("x"), 5);
    Orv::RPCDataLuaExtension::SFSObjectToTable(data.get(), L(), filled);
    EXPECT_EQ(lua_gettop(L()), top + 2);
    lua_getfield(L(), -1, "x");
    EXPECT_EQ(lua_tointeger(L(), -1), 5);
    lua_settop(L(), top);
}

// Called from a script, the steps that build tables ignore their first argument and give back no
// values: select('#', ...) counts zero results.
TEST_F(TableConversion, TheRecursiveStepsTakeAnyStateValueAndRefuseAMissingTable) {
    app->Run(R"(
        d = Orv.RPCData.New()
        d:FromTable({inner = {a = 1}, list = {1, 2}})
        local o = d.SendData
        assert(select('#', d:SFSObjectToTable('any state', o)) == 0)
        assert(select('#', d:Int32ArrayToTable(nil, {1, 2, 3})) == 0)
        assert(select('#', d:StringArrayToTable(nil, {'a'})) == 0)
        d:ToSFSObject(nil, {b = 2}, o)
        assert(d:ToTable() ~= nil)
    )");
    // The script's o is the very object SendData holds, so ToSFSObject added b in place and it
    // shows up here.
    const auto o = app->Eval<std::shared_ptr<Orv::RPCData>>("d")->m_sendData;
    EXPECT_EQ(o->GetInteger("b"), 2);
    EXPECT_THROW(app->Run("d:ToSFSObject(nil, nil, d.SendData)"), std::exception);
    EXPECT_THROW(app->Run("d:ToSFSArray(nil, 2, nil)"), std::exception);
    EXPECT_THROW(app->Run("d:SFSObjectToTable(nil, nil)"), std::exception);
    // Typed objects are opaque values to scripts: identity kept, no members.
    app->Run(R"(
        local o = d.SendData
        assert(o == d.SendData and tostring(o):find('SFSObject'))
        assert(not pcall(function() return o.Size end) or o.Size == nil)
    )");
}

TEST_F(TableConversion, RecvDataRoundTripsThroughTheScriptsTables) {
    auto data = std::make_shared<Orv::RPCData>();
    data->m_cmd = "empty";
    SetGlobal("r", data);
    // With no received data ToTable gives an empty table and logs the command name, so a script
    // can index the result without a nil check.
    EXPECT_TRUE(app->Eval<bool>("next(r:ToTable()) == nil"));
    EXPECT_TRUE(log.Contains("RPCData recvData is null, cmd=empty"));
    app->Run(R"(
        d = Orv.RPCData.New()
        d:FromTable({name = 'sword', lvl = 7, tags = {'a', 'b'}, stats = {hp = 10}})
        d.RecvData = d.SendData
        local t = d:ToTable()
        assert(t.name == 'sword' and t.lvl == 7 and t.tags[2] == 'b' and t.stats.hp == 10)
    )");
}

}  // namespace
