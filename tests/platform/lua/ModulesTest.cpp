// The runtime modules, each used from Lua, opened the way the script host opens them.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LuaHarness.h"

namespace {

using ::testing::HasSubstr;

// Scripts exercise the runtime library modules in a started LuaHarness with no class bindings,
// mixing expected results with tables of calls that must fail. The protobuf tests extend this
// fixture: before each of them a schema is parsed from text, and protobuf itself serialises a
// reference message. Both byte strings become Lua globals, so the pb module can load the schema
// and have its output compared byte for byte with protobuf's.
class LuaModulesTest : public ::testing::Test {
protected:
    testsupport::LuaHarness lua{{.bind = {}, .openModules = true, .start = true}};
};

TEST_F(LuaModulesTest, EachModuleIsOpenedAsTheHostOpensIt) {
    // Three states are told apart. Modules such as pb are globals and loaded, the socket and mime
    // cores only have an opener in package.preload until required, and cjson is loaded without
    // being a global. Nothing may require the cores before these checks.
    lua.Run(R"(
        expect_eq(type(pb), 'table', 'pb opened')
        expect_eq(type(struct), 'table', 'struct opened')
        expect_eq(type(lpeg), 'table', 'lpeg opened')
        expect_eq(package.loaded.pb, pb) expect_eq(package.loaded.struct, struct)
        expect_eq(type(package.preload['socket.core']), 'function', 'socket.core waits in preload')
        expect_eq(package.loaded['socket.core'], nil)
        expect_eq(type(package.preload['mime.core']), 'function', 'mime.core waits in preload')
        expect_eq(type(package.loaded.cjson), 'table', 'cjson is loaded already')
        expect_eq(type(package.loaded['cjson.safe']), 'table')
        expect_eq(rawget(_G, 'cjson'), nil, 'but not a global')
    )");
}

TEST_F(LuaModulesTest, Lpeg) {
    // A match is anchored at its start position, so the 4 is needed to reach the digits in
    // 'abc123'. In the list pattern each number makes one capture, giving three entries for
    // '1,22,333'.
    lua.Run(R"(
        local digits = lpeg.C(lpeg.R('09') ^ 1)
        expect_eq(lpeg.match(digits, 'abc123', 4), '123')
        local list = lpeg.Ct(digits * (',' * digits) ^ 0)
        expect_eq(#lpeg.match(list, '1,22,333'), 3)
    )");
}

TEST_F(LuaModulesTest, Cjson) {
    // The two variants differ in how they fail: cjson raises an error, while cjson.safe returns
    // nil and a message.
    lua.Run(R"(
        local cjson = require('cjson')
        expect_eq(cjson.encode({a = 1}), '{"a":1}')
        local t = cjson.decode('{"list":[1,2,3],"name":"orv"}')
        expect_eq(t.list[2], 2) expect_eq(t.name, 'orv')
        expect_error(function() cjson.decode('{bad') end, 'Expected')
        local safe = require('cjson.safe')
        local v, err = safe.decode('{bad')
        expect_eq(v, nil) expect_eq(type(err), 'string')
    )");
}

TEST_F(LuaModulesTest, SocketCoreOverLoopback) {
    // Binding to port 0 lets the system pick a free port, which getsockname then reports. One
    // thread can play both ends because the listening socket queues the connection before accept
    // is called. The timeouts turn a lost connection into a failure instead of a hang. Reading
    // with '*l' drops the newline that was sent.
    lua.Run(R"(
        local socket = require('socket.core')
        expect_eq(package.loaded['socket.core'], socket)
        local server = assert(socket.tcp())
        assert(server:bind('127.0.0.1', 0))
        assert(server:listen(1))
        local _, port = server:getsockname()
        local client = assert(socket.tcp())
        client:settimeout(5)
        assert(client:connect('127.0.0.1', port))
        server:settimeout(5)
        local conn = assert(server:accept())
        conn:settimeout(5)
        assert(client:send('ping\n'))
        expect_eq(conn:receive('*l'), 'ping')
        client:close() conn:close() server:close()
        expect_eq(type(socket.gettime()), 'number')
    )");
}

TEST_F(LuaModulesTest, MimeCore) {
    // The extra parentheses keep only the first result, since these functions return a second
    // value as well.
    lua.Run(R"(
        local mime = require('mime.core')
        expect_eq((mime.b64('hello')), 'aGVsbG8=')
        expect_eq((mime.unb64('aGVsbG8=')), 'hello')
    )");
}

TEST_F(LuaModulesTest, StructPacksAndUnpacks) {
    // Each case is packed, compared as hex and unpacked again. Unpacking also returns the next
    // position, hence one value more than was packed; four bytes read by '<hH' give 5. '!' writes
    // the high byte first, so 258 becomes 0102. Text under 's' follows a four-byte length, while
    // '5s' pads with zeros that stay when read back. Sizes add up without padding: '<i h 3b d' is
    // 4 + 2 + 3 + 8 = 17.
    lua.Run(R"(
        local function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
        local cases = {
          {'<i', {1}, '01000000'}, {'>h', {-2}, 'fffe'}, {'!H', {258}, '0102'},
          {'<i3', {0x010203}, '030201'}, {'3B', {1, 2, 3}, '010203'}, {'<I2 B', {1, 2}, '010002'},
          {'<f', {0.5}, '0000003f'}, {'>d', {1}, '3ff0000000000000'},
          {'5s', {'ab'}, '6162000000'}, {'<s', {'hi'}, '020000006869'}, {'z', {'ok'}, '6f6b00'},
          {'bxb', {1, 2}, '010002'}, {'2x', {}, '0000'}, {'<l', {-1}, 'ffffffffffffffff'},
          {'<L', {uint64.max}, 'ffffffffffffffff'}, {'b', {1.9}, '01'},
        }
        for _, c in ipairs(cases) do
          expect_eq(hex(struct.pack(c[1], unpack(c[2]))), c[3], c[1])
          local back = {struct.unpack(c[1], struct.pack(c[1], unpack(c[2])))}
          expect_eq(#back, #c[2] + 1, c[1] .. ' values and next position')
        end
        local a, b, nextPos = struct.unpack('<hH', '\255\255\255\255')
        expect_eq(a, -1) expect_eq(b, 65535) expect_eq(nextPos, 5)
        local second, after = struct.unpack('B', '\1\2', 2)
        expect_eq(second, 2) expect_eq(after, 3)
        expect_eq(tostring(struct.unpack('<l', struct.pack('<l', int64.max))), '9223372036854775807')
        expect_eq(struct.unpack('<l', struct.pack('<l', 2^40)), 2^40, 'exact 64-bit values are numbers')
        expect_eq(struct.unpack('5s', 'ab\0\0\0'), 'ab\0\0\0')
        expect_eq(struct.unpack('z', 'ok\0rest'), 'ok')
        expect_eq(struct.size('<i h 3b d'), 17)
    )");
    // The values sit just outside what a format can take: 200 is above the signed byte limit of
    // 127, and 'ab' has two of the four bytes 'i' needs. The doubled backslash in 'a\\0b' leaves
    // the escape for Lua to read; a real zero byte would end the C string there.
    const struct {
        const char* code;
        const char* text;
    } errors[] = {
        {"struct.pack('b', 200)", "integer overflow for 'b'"},
        {"struct.pack('B', -1)", "integer overflow for 'B'"},
        {"struct.pack('i', 0/0)", "number has no integer representation"},
        {"struct.pack('q', 1)", "invalid format option 'q'"},
        {"struct.pack('i9', 1)", "out of limits [1,8]"},
        {"struct.pack('i')", "number expected, got no value"},
        {"struct.pack('z', 'a\\0b')", "string contains zeros"},
        {"struct.pack('2s', 'abc')", "longer than its 2-byte field"},
        {"struct.unpack('i', 'ab')", "data string too short"},
        {"struct.unpack('z', 'ab')", "unfinished string"},
        {"struct.unpack('b', 'a', 3)", "initial position out of string"},
        {"struct.size('s')", "variable-length format option 's'"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.code);
        EXPECT_THAT(lua.ErrorOf(e.code), HasSubstr(e.text));
    }
}

// A descriptor set in protobuf's text format, so no schema compiler is needed. Node contains
// itself, which lets a test nest without end. CountsEntry with map_entry set is how a map from
// string to int32 appears in a descriptor. Type names start with a dot because they are fully
// qualified.
constexpr const char* kDescriptorText = R"(
file {
  name: "demo.proto" package: "demo" syntax: "proto3"
  enum_type { name: "Kind" value { name: "NONE" number: 0 } value { name: "BOX" number: 1 } }
  message_type {
    name: "Item"
    field { name: "id" number: 1 label: LABEL_OPTIONAL type: TYPE_INT32 }
    field { name: "name" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
  }
  message_type {
    name: "Node"
    field { name: "child" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".demo.Node" }
  }
  message_type {
    name: "Bag"
    field { name: "owner" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "items" number: 2 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".demo.Item" }
    field { name: "tags" number: 3 label: LABEL_REPEATED type: TYPE_STRING }
    field { name: "counts" number: 4 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".demo.Bag.CountsEntry" }
    field { name: "kind" number: 5 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".demo.Kind" }
    field { name: "big" number: 6 label: LABEL_OPTIONAL type: TYPE_INT64 }
    field { name: "ratio" number: 7 label: LABEL_OPTIONAL type: TYPE_DOUBLE }
    field { name: "on" number: 8 label: LABEL_OPTIONAL type: TYPE_BOOL }
    field { name: "scores" number: 9 label: LABEL_REPEATED type: TYPE_SINT32 }
    field { name: "blob" number: 10 label: LABEL_OPTIONAL type: TYPE_BYTES }
    nested_type {
      name: "CountsEntry" options { map_entry: true }
      field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
      field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 }
    }
  }
}
)";

class LuaPbTest : public LuaModulesTest {
protected:
    // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so no script runs
    // without its globals.
    void SetUp() override {
        google::protobuf::FileDescriptorSet set;
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(kDescriptorText, &set));
        Give("descriptors", set.SerializeAsString());
        // The wire bytes protobuf itself makes for one message, to check our encoder against.
        google::protobuf::DescriptorPool pool;
        // Building the file also resolves the type names between messages; null means the schema
        // was rejected.
        ASSERT_NE(pool.BuildFile(set.file(0)), nullptr);
        // The pool must outlive the factory, and the factory the message made from it. Declaring
        // them in this order makes them go away in reverse.
        google::protobuf::DynamicMessageFactory factory(&pool);
        // The prototype belongs to the factory, but New() returns a message the caller owns, hence
        // the unique_ptr.
        std::unique_ptr<google::protobuf::Message> m(factory.GetPrototype(pool.FindMessageTypeByName("demo.Bag"))->New());
        // These values must match the bag table in the encoding test, or the byte comparison
        // fails. The counts map is not set here: protobuf promises no order for map entries, so
        // the scripts check it by a round trip.
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
            R"(owner: "me" items { id: 1 name: "a" } items { id: 2 } tags: "x" kind: BOX big: -5 ratio: 0.5 on: true scores: [-1, 2])",
            m.get()));
        Give("expected", m->SerializeAsString());
    }
    void Give(const char* name, const std::string& bytes) {
        // The length is passed explicitly because serialised bytes may contain zeros.
        lua_pushlstring(lua.L(), bytes.data(), bytes.size());
        lua_setglobal(lua.L(), name);
    }
};

TEST_F(LuaPbTest, EncodesAsProtobufDoesAndDecodesBack) {
    // An enum may be given by name but comes back as its number, so 'BOX' returns as 1.
    // 9007199254740993 is 2^53 + 1, which a Lua number cannot hold, so it must come back as an
    // int64 value. In '\255\255\255' every byte announces another, so the data ends inside a
    // number and decode returns nil with a message instead of raising.
    lua.Run(R"(
        expect_eq(pb.load(descriptors), true)
        expect_eq(pb.load(descriptors), true, 'loading the same files again')
        local bag = {owner = 'me', items = {{id = 1, name = 'a'}, {id = 2}}, tags = {'x'}, kind = 'BOX',
                     big = -5, ratio = 0.5, on = true, scores = {-1, 2}}
        expect_eq(pb.encode('demo.Bag', bag), expected)
        local back = pb.decode('demo.Bag', expected)
        expect_eq(back.owner, 'me') expect_eq(#back.items, 2) expect_eq(back.items[2].id, 2)
        expect_eq(back.items[2].name, nil, 'unset fields are absent')
        expect_eq(back.kind, 1) expect_eq(back.big, -5) expect_eq(back.on, true) expect_eq(back.scores[1], -1)
        local wide = pb.decode('demo.Bag', pb.encode('demo.Bag', {big = int64.new('9007199254740993'), blob = '\0\1',
                                                                   counts = {a = 1, b = 2}}))
        expect_eq(tostring(wide.big), '9007199254740993', 'beyond 2^53 as an int64 value')
        expect_eq(wide.blob, '\0\1') expect_eq(wide.counts.a, 1) expect_eq(wide.counts.b, 2)
        local none, why = pb.decode('demo.Bag', '\255\255\255')
        expect_eq(none, nil) expect_eq(why, "cannot decode message 'demo.Bag'")
    )");
    // Encoding raises errors, unlike decoding bad bytes. 2^40 is a whole number but too large for
    // the int32 field. The last case is a table that is its own child, and only the depth limit
    // stops the recursion.
    const struct {
        const char* code;
        const char* text;
    } errors[] = {
        {"pb.encode('demo.Nope', {})", "unknown message type 'demo.Nope'"},
        {"pb.encode('demo.Item', {id = 'x'})", "field 'demo.Item.id': number expected, got string"},
        {"pb.encode('demo.Item', {id = 2^40})", "number has no integer representation"},
        {"pb.encode('demo.Bag', {items = 5})", "table expected, got number"},
        {"pb.encode('demo.Bag', {kind = 'SPHERE'})", "no value 'SPHERE' in enum demo.Kind"},
        {"pb.encode('demo.Bag', {on = 1})", "boolean expected, got number"},
        {"local t = {} t.child = t pb.encode('demo.Node', t)", "message nesting deeper than 64"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.code);
        EXPECT_THAT(lua.ErrorOf(e.code), HasSubstr(e.text));
    }
}

TEST_F(LuaPbTest, LoadFailuresAndClear) {
    // A bad descriptor set gives false and a reason, not an error. After clear, even an empty Item
    // fails because its type is looked up by name. Once reloaded, id = 1 takes two bytes: one for
    // the field tag and one for the value.
    lua.Run(R"(
        local ok, why = pb.load('not a descriptor set \255')
        expect_eq(ok, false) expect_eq(type(why), 'string')
        expect_eq(pb.load(descriptors), true)
        pb.clear()
        expect_error(function() pb.encode('demo.Item', {}) end, "unknown message type 'demo.Item'")
        expect_eq(pb.load(descriptors), true, 'loads again after a clear')
        expect_eq(#pb.encode('demo.Item', {id = 1}), 2)
    )");
}

}  // namespace
