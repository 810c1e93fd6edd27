// The content manifest: its line format, the comparison of two manifests, and the live entry
// table and path list as scripts reach them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../files/FilesFixture.h"
#include "LuaHarness.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"
#include "update/Manifest.h"
#include "update/UpdateManager.h"

using namespace Orv;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// A flat copy of one table entry, so that whole tables compare by value and not by shared pointer.
struct Entry {
    std::string hash, path;
    int32_t size;
    bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Entry& e) { return o << e.hash << ":" << e.path << ":" << e.size; }

// Copies the table in its own order. The hash comes from the table's key, not from the info
// object, and a null entry shows as "<null>" with size -1, so that it stays distinct from an entry
// without a path.
std::vector<Entry> Entries(const Manifest& m) {
    std::vector<Entry> out;
    m.List->ForEach([&](const std::string& key, const Manifest::InfoPtr& info) {
        out.push_back({key, info ? info->Path.value_or("<none>") : "<null>", info ? info->Size : -1});
    });
    return out;
}

Manifest Parsed(const std::string& text) {
    Manifest m;
    // The string_view overload parses the text itself, while a std::string is taken as the path of
    // a file. Without the conversion the manifest text would be looked up as a file name.
    m.Parse(std::string_view(text));
    return m;
}

// One text and the complete manifest expected from it; entries are in table order, paths in line
// order, and the two can differ in length when a hash repeats.
struct LinesCase {
    const char* what;
    std::string text;
    int32_t version;
    std::string dev, force;
    std::vector<Entry> entries;
    std::vector<std::string> paths;
};

TEST(ManifestLines, Table) {
    const std::vector<LinesCase> cases = {
        {"the documented example", "v=12\ndev=1.4.0\nforce=1.3.0\nui/atlas/main.png|4f1c2e|20480\nscripts/main.lua|9a0b77|3137",
         12, "1.4.0", "1.3.0", {{"4f1c2e", "ui/atlas/main.png", 20480}, {"9a0b77", "scripts/main.lua", 3137}},
         {"ui/atlas/main.png", "scripts/main.lua"}},
        {"a final LF gives an empty line, skipped", "v=1\nd=a\nf=b\nx|h|1\n", 1, "a", "b", {{"h", "x", 1}}, {"x"}},
        {"CR LF: texts keep the CR, numbers do not mind it", "v=3\r\nd=1.0\r\nf=0.9\r\na|b|7\r\n", 3, "1.0\r", "0.9\r",
         {{"b", "a", 7}}, {"a"}},
        {"a first line that is an entry; later headers still tried", "a/b.txt|c0ffee|12\ndev=2\nforce=3", 0, "2", "3",
         {{"c0ffee", "a/b.txt", 12}}, {"a/b.txt"}},
        {"v=1=2 is an entry line without fields", "v=1=2\nd=x\nf=y\np|h|1", 0, "x", "y", {{"h", "p", 1}}, {"p"}},
        {"extra fields are ignored, short lines skipped", "v=1\nd=\nf=\na|h|10|x|y\na|h\n\nb||2", 1, "", "",
         {{"h", "a", 10}, {"", "b", 2}}, {"a", "b"}},
        {"headers only on the first three lines", "v=1\nd=1\nf=1\nv=9\nk|h|3", 1, "1", "1", {{"h", "k", 3}}, {"k"}},
        {"white space and signs around numbers", "v= +5 \t\nd=a\nf=b\nx|h|\t-3 \v\f", 5, "a", "b", {{"h", "x", -3}}, {"x"}},
        {"paths and hashes taken as written", "v=1\nd=a\nf=b\n a b | h h |1", 1, "a", "b", {{" h h ", " a b ", 1}}, {" a b "}},
        {"a repeated hash replaces the entry in its first place, both paths listed",
         "v=1\nd=a\nf=b\nx|h1|1\ny|h2|2\nz|h1|3", 1, "a", "b", {{"h1", "z", 3}, {"h2", "y", 2}}, {"x", "y", "z"}},
        {"a line whose path is an existing hash is skipped whole", "v=1\nd=a\nf=b\nx|h1|1\nh1|h9|2", 1, "a", "b",
         {{"h1", "x", 1}}, {"x"}},
        {"bytes that are not UTF-8 pass unchanged", "v=1\nd=\xff\xfe\nf=b\n\xc3\x28|\x80|1", 1, "\xff\xfe", "b",
         {{"\x80", "\xc3\x28", 1}}, {"\xc3\x28"}},
        {"an empty text", "", 0, "", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manifest for each case, because Parse adds to what is already there.
        Manifest m = Parsed(c.text);
        EXPECT_EQ(m.Version, c.version);
        EXPECT_EQ(m.DevVersion, c.dev);
        EXPECT_EQ(m.ForceVersion, c.force);
        EXPECT_THAT(Entries(m), ElementsAreArray(c.entries));
        EXPECT_THAT(m.PathList->Items, ElementsAreArray(c.paths));
        // Parsing a text leaves Path unset; parsing by path sets it.
        EXPECT_FALSE(m.Path.has_value());
    }
}

TEST(ManifestLines, FormatErrorsNameTheLineAndValueAndKeepEarlierLines) {
    struct Case {
        std::string text;
        std::string says;
        // Good entry lines ahead of the bad one; the table and the path list must both hold this
        // many.
        size_t entriesBefore;
    };
    const std::vector<Case> cases = {
        {"v=abc", "line 1: the version \"abc\"", 0},
        {"v=", "line 1: the version \"\"", 0},
        {"v=1 2", "line 1: the version \"1 2\"", 0},
        {"v=1\nd=a\nf=b\nok|h0|1\na|h|", "line 5: the size \"\"", 1},
        {"v=1\nd=a\nf=b\na|h|1x", "line 4: the size \"1x\"", 0},
        {"v=1\nd=a\nf=b\nok|h0|1\nok2|h1|2\na|h|2147483648", "line 6: the size \"2147483648\"", 2},
        {"v=-2147483649", "line 1: the version \"-2147483649\"", 0},
        {"v=1\nd=a\nf=b\na|h|+", "line 4: the size \"+\"", 0},
        {"v=1\nd=a\nf=b\na|h|0x10", "line 4: the size \"0x10\"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Manifest m;
        m.Version = 77;
        try {
            m.Parse(std::string_view(c.text));
            ADD_FAILURE() << "no error";
        } catch (const ManifestFormatError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.says));
            EXPECT_THAT(e.what(), HasSubstr("is not a 32-bit integer"));
        }
        // Equal counts in both containers show that the failing line was added to neither of them.
        EXPECT_EQ(m.List->Count(), static_cast<int32_t>(c.entriesBefore));
        EXPECT_EQ(m.PathList->Count(), static_cast<int32_t>(c.entriesBefore));
        // rfind with position 0 tests for a prefix. The line end is part of it, so "v=1 2" does
        // not match.
        if (c.text.rfind("v=1\n", 0) == 0) {
            EXPECT_EQ(m.Version, 1);  // the header before it stays
        }
    }
    // Both ends of the 32-bit range are accepted, surrounding white space is dropped and leading
    // zeros stay decimal. Overflow gives nullopt, not a clamped value, and so does a space between
    // sign and digits.
    EXPECT_EQ(manifest::ParseInt("2147483647"), INT32_MAX);
    EXPECT_EQ(manifest::ParseInt(" -2147483648\r"), INT32_MIN);
    EXPECT_EQ(manifest::ParseInt("00012"), 12);
    EXPECT_EQ(manifest::ParseInt("99999999999999999999"), std::nullopt);
    EXPECT_EQ(manifest::ParseInt("- 1"), std::nullopt);
}

TEST(ManifestLines, ParsingAddsAndCleanKeepsPathsAndTexts) {
    Manifest m = Parsed("v=4\nd=dev\nf=force\na|h1|1\nb|h2|2");
    // Clean resets the version and empties the table, but the path list and the header texts stay.
    // A manifest that is cleaned and parsed again therefore lists the old paths ahead of the new
    // ones.
    m.Clean();
    EXPECT_EQ(m.Version, 0);
    EXPECT_EQ(m.List->Count(), 0);
    EXPECT_EQ(m.DevVersion, "dev");
    // The second line is an entry, not a header, so DevVersion keeps the text of the first parse.
    m.Parse(std::string_view("v=5\nc|h3|3"));
    EXPECT_EQ(m.Version, 5);
    EXPECT_EQ(m.DevVersion, "dev");
    EXPECT_THAT(Entries(m), ElementsAre(Entry{"h3", "c", 3}));
    EXPECT_THAT(m.PathList->Items, ElementsAre("a", "b", "c"));
    m.List = nullptr;
    m.Clean();  // an entry table set to nil comes back empty
    ASSERT_TRUE(m.List);
    // Parse does not create a missing path list as Clean does a missing table; the first entry
    // line then throws.
    m.PathList = nullptr;
    EXPECT_THROW(m.Parse(std::string_view("a|b|1")), std::runtime_error);
}

class ManifestFiles : public filestest::PackageTest {};

TEST_F(ManifestFiles, ParseByPathReadsThroughTheFileAccessWithLayersRemoved) {
    // The packaged manifest starts with a byte order mark and the one on disk is LZ4-compressed;
    // Parse must see plain text in both cases.
    WritePackage({{"assets/manifest.txt", filestest::S(filestest::Bom(filestest::B("v=9\nd=a\nf=b\nx|h|1")))}});
    Manifest m;
    m.Parse(PackageFolder() + "/manifest.txt");
    EXPECT_EQ(m.Version, 9);
    EXPECT_EQ(m.Path, PackageFolder() + "/manifest.txt");
    const auto onDisk = WriteFile("data/Update/manifest.txt", filestest::S(filestest::Lz4(filestest::B("v=3\nq|k|2"))));
    m.Parse(onDisk.string());
    EXPECT_EQ(m.Version, 3);
    // The second file adds to the first one's entries, so h from the package still stands before k
    // from the disk.
    EXPECT_THAT(Entries(m), ElementsAre(Entry{"h", "x", 1}, Entry{"k", "q", 2}));

    // A missing file and an empty path set Path and change nothing else.
    for (const std::string& path : {Writable() + "/none.txt", std::string()}) {
        m.Parse(path);
        EXPECT_EQ(m.Path, path);
        EXPECT_EQ(m.Version, 3);
        EXPECT_EQ(m.List->Count(), 2);
    }
    // A format error of a file names it.
    WriteFile("data/bad.txt", "v=x");
    // The same message as for a text, with the file's path put before the line number.
    try {
        m.Parse(Writable() + "/bad.txt");
        ADD_FAILURE();
    } catch (const ManifestFormatError& e) {
        EXPECT_THAT(e.what(), HasSubstr(Writable() + "/bad.txt line 1: the version \"x\""));
    }
    // DeleteFile works on whatever Path holds. The failed parse above left another file's path
    // there, so it is set back by hand.
    m.Path = onDisk.string();
    m.DeleteFile();
    EXPECT_FALSE(std::filesystem::exists(onDisk));
    m.DeleteFile();  // nothing there any more: nothing happens
    m.Path.reset();
    m.DeleteFile();
}

// Lists the entries of the second manifest whose hash the first one lacks. Paths play no part:
// "moved" has the hash h2 that the first manifest knows as "old", so it is not a difference.
TEST(ManifestDiff, ComparesByHashInTheOtherManifestsOrder) {
    auto updates = UpdateManager::New();
    auto main = std::make_shared<Manifest>(Parsed("v=1\nd=a\nf=b\nsame|h1|10\nold|h2|20"));
    auto other = std::make_shared<Manifest>(Parsed("v=2\nd=a\nf=b\nnew|h9|5\nmoved|h2|20\nsame|h1|10\nz|h0|7"));

    auto self = updates->DifferentInfo(other, other);
    EXPECT_EQ(self->Count(), 0);
    EXPECT_EQ(self->TotalBytes(), 0);

    // h9 with 5 bytes and h0 with 7 remain, 12 in total, in the second manifest's order and not
    // sorted by hash.
    auto diff = updates->DifferentInfo(main, other);
    ASSERT_EQ(diff->Count(), 2);
    EXPECT_EQ(diff->Get(0), other->List->Get("h9"));  // the manifest's own entries
    EXPECT_EQ(diff->Get(1)->Path, "z");
    EXPECT_EQ(diff->TotalBytes(), 12);
    // An index past the end gives null, but a negative one throws.
    EXPECT_EQ(diff->Get(2), nullptr);
    EXPECT_THROW(diff->Get(-1), std::out_of_range);

    // Against an empty manifest the whole of the other is listed: 5 + 20 + 10 + 7 = 42.
    auto all = updates->DifferentInfo(std::make_shared<Manifest>(), other);
    EXPECT_EQ(all->Count(), 4);
    EXPECT_EQ(all->TotalBytes(), 42);

    other->List->Set("h9", nullptr);  // an entry set to nil is skipped
    EXPECT_EQ(updates->DifferentInfo(main, other)->Count(), 1);

    main->List = nullptr;
    // A missing table in the first manifest throws once there is an entry to look up. With an
    // empty second manifest nothing is looked up and the result is an empty diff.
    EXPECT_THROW(updates->DifferentInfo(main, other), std::runtime_error);
    EXPECT_EQ(updates->DifferentInfo(main, std::make_shared<Manifest>())->Count(), 0);
    other->List = nullptr;
    // Both tables are null here, and the result is null instead of an exception: the second
    // manifest's table is checked first.
    EXPECT_EQ(updates->DifferentInfo(main, other), nullptr);
}

// The 64-bit total stays exact, 4294967294 for two entries of 2147483647 bytes, while the 32-bit
// one stops at the limit of its range instead of wrapping. The same holds at the negative end. One
// info object added twice counts twice.
TEST(ManifestDiff, TotalsBeyond32BitsClamp) {
    DiffResult d;
    auto big = std::make_shared<Manifest::Info>();
    big->Size = INT32_MAX;
    d.AddInfo(big);
    d.AddInfo(big);
    EXPECT_EQ(d.TotalBytes(), INT32_MAX);
    EXPECT_EQ(d.TotalBytes64(), 2LL * INT32_MAX);
    DiffResult n;
    auto neg = std::make_shared<Manifest::Info>();
    neg->Size = INT32_MIN;
    n.AddInfo(neg);
    n.AddInfo(neg);
    EXPECT_EQ(n.TotalBytes(), INT32_MIN);
}

// A key keeps the place of its first insertion while it stays in the table. Replacing k1's value
// does not move it, but k0 was removed and so returns as a new key behind k99.
TEST(ManifestInfoTable, KeepsFirstInsertionOrderThroughRemovals) {
    Manifest::InfoTable t;
    for (int i = 0; i < 100; ++i) t.Set("k" + std::to_string(i), nullptr);
    for (int i = 0; i < 100; i += 3) EXPECT_TRUE(t.Remove("k" + std::to_string(i)));
    EXPECT_FALSE(t.Remove("k0"));
    t.Set("k1", std::make_shared<Manifest::Info>());  // stays in its place
    t.Set("k0", nullptr);                             // back, at the end
    std::vector<std::string> want;
    for (int i = 0; i < 100; ++i)
        if (i % 3) want.push_back("k" + std::to_string(i));
    want.push_back("k0");
    EXPECT_EQ(t.Keys(), want);
    EXPECT_EQ(t.Count(), static_cast<int32_t>(want.size()));
    // A key may hold null, and Get returns null for it as it does for a missing key. ContainsKey
    // is what tells the two apart.
    EXPECT_TRUE(t.ContainsKey("k0"));
    EXPECT_TRUE(t.Get("k1"));
    EXPECT_FALSE(t.Get("k0"));
}

TEST(ManifestInfoTable, CompactionAndGrowthKeepOrderAndLookups) {
    Manifest::InfoTable t;
    std::vector<std::string> want;
    for (int i = 0; i < 3000; ++i) {
        auto info = std::make_shared<Manifest::Info>();
        // The size repeats the number in the key, so a lookup that lands on the wrong entry after
        // the table has moved its entries shows up below.
        info->Size = i;
        t.Set("k" + std::to_string(i), info);
    }
    for (int i = 0; i < 3000; ++i) {
        if (i % 3 != 2) {
            // Two keys in three go, 2000 of 3000. The 500 keys added next must come after the 1000
            // survivors, whatever the table did to close the gaps.
            ASSERT_TRUE(t.Remove("k" + std::to_string(i)));  // enough gaps to compact
        }
    }
    for (int i = 0; i < 500; ++i) t.Set("n" + std::to_string(i), nullptr);
    for (int i = 0; i < 3000; ++i)
        if (i % 3 == 2) want.push_back("k" + std::to_string(i));
    for (int i = 0; i < 500; ++i) want.push_back("n" + std::to_string(i));
    EXPECT_EQ(t.Keys(), want);
    for (int i = 2; i < 3000; i += 3) ASSERT_EQ(t.Get("k" + std::to_string(i))->Size, i);
    EXPECT_FALSE(t.ContainsKey("k0"));
    EXPECT_TRUE(t.ContainsKey("n499"));
    // The table must be usable after Clear, with no trace of the old keys in its order.
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    t.Set("again", nullptr);
    EXPECT_EQ(t.Keys(), std::vector<std::string>{"again"});
}

class ManifestScript : public filestest::PackageTest {
protected:
    // The bindings and the delegate factory are set up in the harness's callback, so that they are
    // in place before a test runs its first script.
    testsupport::LuaHarness lua{[](lua::State& s) {
        LuaBinder::Bind(s);
        DelegateFactory::Init();
    }};
    // Puts a C++ value into a Lua global by way of a small Lua function, so that it passes through
    // the same argument conversion as other values handed to scripts.
    template <class T>
    void Global(const std::string& name, const T& v) {
        lua.Run("function __set(k, v) _G[k] = v end");
        lua.State().CallGlobal("__set", name, v);
    }
};

TEST_F(ManifestScript, ParseTakesAPathTextOrAByteArray) {
    WritePackage({{"assets/other.txt", "x"}});
    WriteFile("data/m.txt", "v=6\nd=a\nf=b\np|h|1");
    Global("path", Writable() + "/m.txt");
    Global("bytes", filestest::B("v=8\nd=x\nf=y\nq|k|2"));
    // For scripts the type of the argument picks the overload: a string is a path, a byte array is
    // the content. Bytes leave Path as it was; the string "v=99" replaces it, finds no such file
    // and leaves version 8 standing. A missing file's data arrives as nil, and that is an error,
    // not an empty manifest.
    lua.Run(R"lua(
        local m = Orv.Manifest.New()
        expect_eq(m.Version, 0); expect_eq(m.Path, nil); expect_eq(m.DevVersion, "")
        m:Parse(path)
        expect_eq(m.Version, 6); expect_eq(m.Path, path)
        m:Parse(bytes)
        expect_eq(m.Version, 8); expect_eq(m.DevVersion, "x"); expect_eq(m.Path, path)
        expect_eq(m.List.Count, 2)
        -- a text is always a path, even one that reads like a manifest
        m:Parse("v=99")
        expect_eq(m.Version, 8); expect_eq(m.Path, "v=99")
        expect_error(function() m:Parse(nil) end, "Manifest.Parse: no path or data (nil)")
        expect_error(function() m:Parse({}) end, "string or byte[] expected, got table")
        local bad = Orv.Manifest.New()
        expect_error(function() bad:Parse(Orv.FileUtils.Instance:GetDataFromFile(path .. "x")) end, "(nil)")
        local info = Orv.Manifest.Info.New()
        expect_eq(info.Path, nil); expect_eq(info.Hash, nil); expect_eq(info.Size, 0)
    )lua");
    WriteFile("data/bad.txt", "v=1\nd=a\nf=b\na|h|ten");
    // The extra parentheses around gsub cut its two results down to the new string; the
    // replacement count would otherwise be passed on as a second argument. The format error
    // reaches the script with its line number, and version 1 from the first line stays.
    lua.Run(R"lua(
        local m = Orv.Manifest.New()
        expect_error(function() m:Parse(Orv.FileUtils.Instance:GetDataFromFile((path:gsub("m.txt", "bad.txt")))) end,
                     "manifest line 4: the size \"ten\" is not a 32-bit integer")
        expect_eq(m.Version, 1)
    )lua");
}

TEST_F(ManifestScript, ListAndPathListAreTheManifestsOwn) {
    Global("bytes", filestest::B("v=2\nd=a\nf=b\nnew|h9|5\nsame|h1|10\nz|h0|7"));
    // Scripts get the manifest's own containers and entries, not copies: a size set through the
    // diff shows in the table, and paths added to the list show in PathList. Setting a key to nil
    // keeps it, so Count stays 3, whereas Remove takes it out. After both containers have been set
    // to nil, new ones are assigned before Parse, which needs a path list to add to.
    lua.Run(R"lua(
        local updates = Orv.UpdateManager.Instance
        local main, other = Orv.Manifest.New(), Orv.Manifest.New()
        other:Parse(bytes)
        local list = other.List
        expect_eq(list.Count, 3)
        local keys = list.Keys
        expect_eq(keys[0] .. keys[1] .. keys[2], "h9h1h0")
        local e = list:Get("h1")
        expect_eq(e.Path, "same"); expect_eq(e.Size, 10)
        expect_eq(list:Get("nope"), nil)
        expect_eq(list:ContainsKey("h0"), true)
        main.List:Set("h1", e)     -- main now has h1: not listed

        local diff = updates:DifferentInfo(main, other)
        expect_eq(diff.Count, 2); expect_eq(diff.TotalBytes, 12)
        expect_eq(diff:Get(0) == list:Get("h9"), true)   -- the same entry object
        expect_eq(diff.GetInfo[1] == list:Get("h0"), true)
        diff:Get(0).Size = 50                             -- and changes show in the manifest
        expect_eq(list:Get("h9").Size, 50)
        expect_eq(diff:Get(2), nil)
        expect_error(function() diff:Get(-1) end, "negative")

        list:Set("h9", nil)                               -- the diff's nil cases
        expect_eq(list.Count, 3)
        expect_eq(updates:DifferentInfo(main, other).Count, 1)
        expect_eq(list:Remove("h0"), true)
        expect_eq(list:Remove("h0"), false)
        expect_eq(updates:DifferentInfo(main, other).Count, 0)
        main.List = nil
        expect_error(function() updates:DifferentInfo(main, other) end, "List is nil")
        other.List = nil
        expect_eq(updates:DifferentInfo(main, other), nil)

        local paths = other.PathList
        expect_eq(paths.Count, 3)
        expect_eq(paths:Get(0), "new")
        paths:Add("extra")
        paths:Set(0, "renamed")
        expect_eq(other.PathList.Count, 4)
        expect_eq(other.PathList:Get(0), "renamed")
        expect_error(function() paths:Get(4) end, "outside the list")
        paths:RemoveAt(3)
        expect_eq(paths.Count, 3)
        other.PathList = nil
        expect_eq(other.PathList, nil)
        other.PathList = Orv.Manifest.PathArray.New()
        other.List = Orv.Manifest.InfoTable.New()
        other:Parse(bytes)
        expect_eq(other.PathList.Count, 3)

        local r = Orv.DiffResult.New()
        expect_eq(r.Count, 0); expect_eq(r.TotalBytes, 0)
        local i = Orv.Manifest.Info.New(); i.Size = 4; i.Path = "p"; i.Hash = "h"
        r:AddInfo(i); r:AddInfo(i)
        expect_eq(r.Count, 2); expect_eq(r.TotalBytes, 8)
        expect_eq(r:Get(1) == i, true)
        expect_eq(tostring(r), "Orv.DiffResult")
    )lua");
}

}  // namespace
