// Unzip: the worker extraction and its reports, the step mode, the ignore list, the errors
// raised to callers, and what a hostile or corrupt archive can and cannot do.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdlib>

#include "UnzipFixture.h"
#include "files/ApkReader.h"
#include "update/Unzip.h"

namespace unziptest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testsupport::RawEntry;
using testsupport::ZipEntry;

// The worker only queues its reports, so the log is read after Settle has waited for the pool and
// run the main thread's steps. Before that the callbacks may not have run.
TEST_F(UnzipTest, FourFilesReportRisingProgressEndingAtFourOfFourThenOneFinish) {
    Archive({{"a.txt", "alpha"}, {"sub/", ""}, {"sub/b.txt", "beta"}, {"sub/deep/c.txt", std::string(20000, 'c')}});
    app->Run("U:AsynUnzip()");
    Settle();
    const std::string log = LogText();
    // The folder entry "sub/" is one of the four, so the total counts entries and not just files.
    // Only the tail is compared, because how many of the earlier counts get delivered depends on
    // timing.
    EXPECT_THAT(log, ::testing::EndsWith("p4/4,f:nil")) << log;
    EXPECT_EQ(log.find("other"), std::string::npos);
    // The share is count over total, here 4/4, and it keeps its last value after the finish.
    EXPECT_FLOAT_EQ(app->Eval<float>("U.CurProcess"), 1.0f);
    EXPECT_EQ(Read("out/a.txt"), "alpha");
    EXPECT_EQ(Read("out/sub/b.txt"), "beta");
    EXPECT_EQ(Read("out/sub/deep/c.txt"), std::string(20000, 'c'));
    EXPECT_TRUE(app->Eval<bool>("U.Error == nil"));
    // The worker mode closes the archive at the finish.
    EXPECT_THAT(app->Eval<std::string>("select(2, pcall(U.EntryCount, U))"), HasSubstr("the archive is not open"));
}

// Events are built and operated by hand here, with no extraction running, so each change to
// CurProcess or the log comes from the delivery just made.
TEST_F(UnzipTest, ProgressDeliveryAndTheEventClass) {
    Archive({{"a.txt", "a"}});
    app->Run(R"(
      E = Orv.UnzipEvent.New(U)
      assert(Orv.UnzipEvent.UnzipProgress == 1 and Orv.UnzipEvent.UnzipFinish == 2)
      E.EventType = Orv.UnzipEvent.UnzipProgress; E.CurCount = 1; E.TotalCount = 4
      E:Operate()
      P1 = U.CurProcess
      E.TotalCount = 0; E.CurCount = 3; E:Operate()          -- no total: nothing happens
      E.EventType = 7; E.TotalCount = 4; U:Operate(E)         -- another type: nothing happens
      assert(E.Unzip == U and E.Error == nil)
      E:Reset()
      assert(E.Unzip == nil and E.CurCount == 0 and E.TotalCount == 0 and E.EventType == 0)
    )");
    // 1 of 4 gives 0.25. P1 saves it before the two ignored deliveries that follow.
    EXPECT_FLOAT_EQ(app->Eval<float>("P1"), 0.25f);
    // Still 0.25: the delivery with total 0 did not divide 3 by 0, and the one of type 7 did not
    // store 3/4 = 0.75.
    EXPECT_FLOAT_EQ(app->Eval<float>("U.CurProcess"), 0.25f);
    EXPECT_EQ(LogText(), "p1/4");
    // A finish made by hand closes the archive and calls the callback with its error.
    app->Run(R"(
      F = Orv.UnzipEvent.New(U); F.EventType = Orv.UnzipEvent.UnzipFinish
      F.Error = U:CreateError(-1, 'by hand'); F:Operate()
      assert(not pcall(U.EntryCount, U))
      assert(F.Error.Domain == -2000 and F.Error.Code == -1 and F.Error.NativeCode == 0)
      assert(tostring(U) == 'Orv.Unzip' and Orv.Unzip.New == nil)
    )");
    // The finish adds exactly one record, and the description reaches the callback as it was given
    // to CreateError.
    EXPECT_EQ(LogText(), "p1/4,f:by hand");
    // The two types are writable values that the deliveries compare against.
    app->Run("Orv.UnzipEvent.UnzipProgress = 5; assert(Orv.UnzipEvent.UnzipProgress == 5); Orv.UnzipEvent.UnzipProgress = 1");
}

TEST_F(UnzipTest, IgnoreListIsAPrefixTestOnTheWholeNameAndSkippedEntriesStillCount) {
    // ".DS_Store" is dropped at the root although the test never adds it, so a new object's list
    // already holds it. "sub/.DS_Store" stays because the match begins at the first character of
    // the full name, and "skipper" stays because it does not begin with "skip/".
    Archive({{".DS_Store", "x"}, {"sub/.DS_Store", "kept"}, {"skip/", ""}, {"skip/a", "a"}, {"skipper", "kept too"},
             {"more/x", "x"}});
    // After both the C++ and the Lua escapes the second prefix is "more" plus one backslash. It
    // still skips "more/x", so ignore prefixes have their separators turned into slashes. Adding
    // "skip/" twice changes nothing.
    app->Run("U:AddIgnoreEntry('skip/'); U:AddIgnoreEntry('more\\\\'); U:AddIgnoreEntry('skip/'); U:AsynUnzip()");
    Settle();
    // Two of the six entries are written and four are skipped, yet the count reaches 6/6. Without
    // counting the skipped ones the progress would stop short of 1.
    EXPECT_THAT(LogText(), ::testing::EndsWith("p6/6,f:nil"));
    // There is no "out/more" or "out/skip", so an ignored entry does not leave its parent folder
    // behind either.
    EXPECT_THAT(Tree(), ElementsAre("a.zip", "out", "out/skipper", "out/sub", "out/sub/.DS_Store"));

    // Step mode: an ignored name counts as done.
    app->Run("V = Orv.Unzip.Create(Root .. '/a.zip', Root .. '/step'); assert(V:Open()); assert(V:UnzipEntry('.DS_Store'))");
    // UnzipEntry returned true with nothing on disk: true means the entry needs no more work, not
    // that a file exists.
    EXPECT_FALSE(Exists("step/.DS_Store"));
}

TEST_F(UnzipTest, EmptyArchiveGivesTheFinishAlone) {
    // An archive without entries is still valid, since OpenArchive asserts that Open succeeds.
    RawArchive({});
    app->Run("assert(U:EntryCount() == 0); U:AsynUnzip()");
    Settle();
    // The whole log is compared, which proves that no "p0/0" is sent before the finish.
    EXPECT_EQ(LogText(), "f:nil");
}

TEST_F(UnzipTest, CallersGetErrorsForAnArchiveNotOpenAndASecondExtraction) {
    // The archive is written directly because the fixture's Archive would also open it, and this
    // test needs the state before Open.
    testsupport::WriteZip(dir / "a.zip", {{"a", "a"}});
    app->Run("U = Track(Orv.Unzip.Create(Root .. '/a.zip', Root .. '/out'))");
    // pcall returns false and the message when the call raises, and select(2, ...) picks the
    // message out.
    for (const char* member : {"AsynUnzip", "EntryCount", "BeginUnzip", "UnZipSync"})
        EXPECT_THAT(app->Eval<std::string>(std::string("select(2, pcall(U.") + member + ", U))"),
                    HasSubstr("the archive is not open"))
            << member;
    EXPECT_THAT(app->Eval<std::string>("select(2, pcall(U.UnzipEntry, U, 'a'))"), HasSubstr("the archive is not open"));
    // HasNextEntry answers false here where the other calls raise, so a loop on it simply ends.
    EXPECT_FALSE(app->Eval<bool>("U:HasNextEntry()"));

    app->Run("assert(U:Open()); U:AsynUnzip()");
    // No Settle has run since the start, so the finish is not yet delivered. The object counts as
    // running until that delivery, even if the worker has already written its files.
    EXPECT_THAT(app->Eval<std::string>("select(2, pcall(U.AsynUnzip, U))"), HasSubstr("an extraction is already running"));
    EXPECT_THAT(app->Eval<std::string>("select(2, pcall(U.UnzipEntry, U, 'a'))"), HasSubstr("an extraction is already running"));
    Settle();
    EXPECT_EQ(Read("out/a"), "a");
    // After the finish the object can open and run again.
    app->Run("assert(U:Open()); U:AsynUnzip()");
    Settle();
    EXPECT_THAT(LogText(), ::testing::EndsWith("f:nil"));
}

TEST_F(UnzipTest, OpenFailuresAndStreams) {
    // A failed Open returns false and leaves the reason in Error; it does not raise as calls on an
    // unopened archive do.
    dir.Write("junk.zip", "this is not an archive");
    app->Run(R"(
      M = Orv.Unzip.Create(Root .. '/missing.zip', Root .. '/out')
      assert(not M:Open())
      J = Orv.Unzip.Create(Root .. '\\junk.zip', Root .. '/out')
      assert(not J:Open())
    )");
    EXPECT_THAT(app->Eval<std::string>("M.Error.Description"), HasSubstr(dir.str() + "/missing.zip: "));
    // The path went in with a backslash and comes back with a slash, so messages show the
    // normalised path.
    EXPECT_THAT(app->Eval<std::string>("J.Error.Description"), HasSubstr(dir.str() + "/junk.zip: "));
    EXPECT_EQ(app->Eval<int>("J.Error.Domain"), -2000);
    EXPECT_EQ(app->Eval<int>("J.Error.Code"), -1);

    // Scripts hand over the archive's bytes as a string or a byte array.
    testsupport::WriteZip(dir / "a.zip", {{"s.txt", "from a stream"}});
    // The copy goes to the folder that the script reads through persistentDataPath. The script
    // then checks that the data is not a string, so that the byte array form really is the one
    // tested.
    app->WriteWritable("a.zip", Read("a.zip"));
    app->Run(R"(
      local bytes = io.open(Root .. '/a.zip', 'rb'):read('*a')
      S = Orv.Unzip.Create('', Root .. '/fromstring')
      assert(S:OpenWithStream(bytes)); assert(S:EntryCount() == 1); S:UnZipSync(); S:Close()
      B = Orv.Unzip.Create('', Root .. '/fromarray')
      local data = Orv.FileUtils.Instance:GetDataFromFile(Engine.Application.persistentDataPath .. '/a.zip')
      assert(type(data) ~= 'string')
      assert(B:OpenWithStream(data)); B:UnZipSync()
      G = Orv.Unzip.Create('', Root .. '/x')
      assert(not G:OpenWithStream('garbage'))
    )");
    EXPECT_EQ(Read("fromstring/s.txt"), "from a stream");
    EXPECT_EQ(Read("fromarray/s.txt"), "from a stream");
    // A stream has no path to name, so the message uses a fixed phrase in its place.
    EXPECT_THAT(app->Eval<std::string>("G.Error.Description"), HasSubstr("the archive stream: "));

    // The C++ form reads a stream such as a package entry.
    testsupport::WriteZip(dir / "pkg.apk", {{"assets/inner.zip", Read("a.zip"), true}});
    auto reader = Orv::ApkReader::Open((dir / "pkg.apk").string());
    // The entry is stored as "assets/inner.zip" but asked for without the folder, which the reader
    // supplies.
    auto in = reader->GetInputStream("inner.zip");
    // ASSERT leaves the test at once on failure; the stream is dereferenced just below.
    ASSERT_TRUE(in);
    auto u = Orv::Unzip::Create("inner.zip", (dir / "frompackage").string());
    ASSERT_TRUE(u->OpenWithStream(*in));
    u->UnZipSync();
    EXPECT_EQ(Read("frompackage/s.txt"), "from a stream");
}

TEST_F(UnzipTest, CreateNormalisesThePathsAndMakesTheDestination) {
    auto u = Orv::Unzip::Create(dir.str() + "\\x.zip", dir.str() + "\\made\\here");
    EXPECT_EQ(u->SrcZipPath(), dir.str() + "/x.zip");
    // The destination ends in a slash so that entry names can be appended to it directly.
    EXPECT_EQ(u->DestPath(), dir.str() + "/made/here/");
    EXPECT_TRUE(fs::is_directory(dir / "made/here"));
    // An empty destination stays empty. Adding the slash here would turn it into the root folder.
    EXPECT_EQ(Orv::Unzip::Create("x.zip", "")->DestPath(), "");
}

TEST_F(UnzipTest, StepModeWalksEveryEntryAndUnzipEntryTakesNamesItIsGiven) {
    // The folder entry is a step of its own, so the walk below counts 3 names for two files.
    // Stepping past the end raises, and EndUnzip rewinds without closing, which is why UnzipEntry
    // still works afterwards.
    Archive({{"a.txt", "a"}, {"d/", ""}, {"d/b.txt", "b"}});
    app->Run(R"(
      U:BeginUnzip()
      local names = 0
      while U:HasNextEntry() do assert(U:UnzipNextEntry()); names = names + 1 end
      assert(names == 3)
      assert(not U:HasNextEntry())
      assert(not pcall(U.UnzipNextEntry, U))
      U:EndUnzip()
      assert(U:HasNextEntry())   -- rewound: the walk starts over
      U:EndUnzip()
      assert(U:UnzipEntry('d/b.txt'))
      Missing = select(2, pcall(U.UnzipEntry, U, 'nope'))
      U:Close()
    )");
    EXPECT_EQ(Read("out/a.txt"), "a");
    EXPECT_EQ(Read("out/d/b.txt"), "b");
    // A name the archive does not hold raises, whereas an entry that is found but refused makes
    // UnzipEntry return false.
    EXPECT_THAT(app->Eval<std::string>("Missing"), HasSubstr("no entry \"nope\""));
    EXPECT_EQ(LogText(), "");  // the step mode sends no reports
    // CurProcess moves only when a progress report is delivered, so it stays at its initial 0
    // here.
    EXPECT_FLOAT_EQ(app->Eval<float>("U.CurProcess"), 0.0f);
}

TEST_F(UnzipTest, FolderThatCannotBeMadeRaisesFromUnzipEntryAndUnZipSyncGoesOn) {
    // A regular file already has the name the folder entry needs, so making the folder must fail.
    dir.Write("out/d", "a file where the folder should be");
    Archive({{"d/", ""}, {"e.txt", "e"}});
    EXPECT_THAT(app->Eval<std::string>("select(2, pcall(U.UnzipEntry, U, 'd/'))"), HasSubstr("d/: "));
    // The raised failure is not recorded as well: Error stays nil until UnZipSync, which has no
    // caller to raise to for a single entry, stores it.
    EXPECT_TRUE(app->Eval<bool>("U.Error == nil"));
    app->Run("U:UnZipSync()");
    EXPECT_EQ(Read("out/e.txt"), "e");
    EXPECT_THAT(app->Eval<std::string>("U.Error.Description"), HasSubstr("d/: "));
    // The worker stops at it.
    app->Run("U:AsynUnzip()");
    Settle();
    // The failing entry is counted before the finish is sent, so a stop at the first of two
    // entries gives p1/2.
    EXPECT_THAT(LogText(), ::testing::EndsWith("p1/2,f:" + app->Eval<std::string>("U.Error.Description")));
}

// Names that lead out of the destination: refused, nothing written outside, in both modes.
TEST_F(UnzipTest, HostileNamesAreRefusedInBothModes) {
    // The forms are a climb at the start, an absolute path, a climb in the middle, a drive prefix,
    // a backslash separator and a climb behind a dot.
    const char* names[] = {"../escaped", "/abs/escaped", "a/../../escaped", "C:/escaped", "..\\escaped", "./.."};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Files from the previous name's round would otherwise satisfy the checks of this one.
        fs::remove_all(dir / "out");
        RawArchive({{"first", "1"}, {name, "evil"}, {"after", "2"}});
        app->Run("Log = {}; U:AsynUnzip()");
        Settle();
        // The log holds p2/3 but no p1/3: the main thread did not run while the worker did, so
        // only the latest count was delivered.
        EXPECT_EQ(LogText(), "p2/3,f:entry leaves the destination: " + std::string(name));
        EXPECT_EQ(Read("out/first"), "1");
        EXPECT_FALSE(Exists("out/after"));  // entries after the failing one are not touched
        // A new object is needed because the finish closed the archive and the old Error would
        // still be set.
        app->Run("U = Orv.Unzip.Create(Root .. '/a.zip', Root .. '/out'); assert(U:Open())");
        // The backslash has to be doubled since the name is pasted into Lua source, where a single
        // one starts an escape.
        EXPECT_FALSE(app->Eval<bool>(std::string("U:UnzipEntry('") + (std::string(name) == "..\\escaped" ? "..\\\\escaped" : name) + "')"));
        EXPECT_EQ(app->Eval<std::string>("U.Error.Description"), "entry leaves the destination: " + std::string(name));
        app->Run("U:UnZipSync()");
        EXPECT_EQ(Read("out/after"), "2");
        // The tree starts at the temporary folder, one level above "out", so a file that climbed
        // out by one step would be listed.
        EXPECT_THAT(Tree(), ElementsAre("a.zip", "out", "out/after", "out/first"));
    }
    // A name that climbs and comes back stays inside.
    RawArchive({{"x/../inside", "in"}});
    app->Run("U:UnZipSync()");
    EXPECT_EQ(Read("out/inside"), "in");
}

TEST_F(UnzipTest, LinksAreNeverMadeNorFollowed) {
    fs::create_directories(dir / "outside");
    // A link entry becomes a regular file holding its target text.
    Archive({{"link", "../outside/target", false, true}});
    app->Run("U:UnZipSync()");
    EXPECT_FALSE(fs::is_symlink(dir / "out/link"));
    EXPECT_EQ(Read("out/link"), "../outside/target");

    // A link already below the destination: a folder through it fails, a file on it is replaced.
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    fs::create_directory_symlink(dir / "outside", dir / "out/folderlink");
    dir.Write("outside/victim", "untouched");
    fs::create_symlink(dir / "outside/victim", dir / "out/filelink");
    // "filelink" points at the victim, so writing through it would change the victim's text. The
    // two "folderlink" entries try to reach the same folder through a linked parent.
    Archive({{"filelink", "replaced"}, {"folderlink/victim", "evil"}, {"folderlink/new", "evil"}});
    app->Run("assert(U:UnzipEntry('filelink')); assert(not U:UnzipEntry('folderlink/victim')); U:AsynUnzip()");
    Settle();
    EXPECT_FALSE(fs::is_symlink(dir / "out/filelink"));
    EXPECT_EQ(Read("out/filelink"), "replaced");
    EXPECT_EQ(Read("outside/victim"), "untouched");
    // The worker stops at "folderlink/victim", so "folderlink/new" is not attempted.
    EXPECT_FALSE(Exists("outside/new"));
    EXPECT_THAT(LogText(), HasSubstr("f:folderlink/victim: "));
}

TEST_F(UnzipTest, ExistingFilesAreReplacedAndKeptWhenTheirSuccessorIsCorrupt) {
    dir.Write("out/a.txt", "old a");
    dir.Write("out/b.txt", "old b");
    RawArchive({{"a.txt", "new a"}, {"b.txt", "new b", std::nullopt, 0x12345678u}});
    app->Run("U:AsynUnzip()");
    Settle();
    EXPECT_EQ(Read("out/a.txt"), "new a");
    // The old content survives, so new data must prove good before it takes the target's name.
    // "a.txt" stays replaced: a later failure does not undo earlier entries.
    EXPECT_EQ(Read("out/b.txt"), "old b");
    EXPECT_THAT(LogText(), HasSubstr("f:b.txt: "));
    // No partial file stays behind, beside the target or in its place.
    EXPECT_THAT(Tree(), ElementsAre("a.zip", "out", "out/a.txt", "out/b.txt"));
}

// The third entry is corrupt: the worker stops there, the walk of UnZipSync goes on.
TEST_F(UnzipTest, CorruptThirdEntryStopsTheWorkerButNotUnZipSync) {
    RawArchive({{"1", "one"}, {"2", "two"}, {"3", "three", std::nullopt, 0xdeadbeefu}, {"4", "four"}});
    app->Run("U:AsynUnzip()");
    Settle();
    EXPECT_THAT(LogText(), ::testing::EndsWith("p3/4,f:" + app->Eval<std::string>("U.Error.Description")));
    // Messages begin with the entry's name, which tells the script where the extraction stopped.
    EXPECT_THAT(app->Eval<std::string>("U.Error.Description"), ::testing::StartsWith("3: "));
    EXPECT_THAT(Tree(), ElementsAre("a.zip", "out", "out/1", "out/2"));

    fs::remove_all(dir / "out");
    app->Run("U = Orv.Unzip.Create(Root .. '/a.zip', Root .. '/out'); assert(U:Open()); U:UnZipSync()");
    // "4" is now present and only "3" is missing, unlike after the worker's run.
    EXPECT_THAT(Tree(), ElementsAre("a.zip", "out", "out/1", "out/2", "out/4"));
    EXPECT_THAT(app->Eval<std::string>("U.Error.Description"), ::testing::StartsWith("3: "));
    // The record is never cleared: a later success still shows it, and the finish carries it.
    app->Run("assert(U:UnzipEntry('1')); assert(U.Error ~= nil); U:AsynUnzip()");
    Settle();
    EXPECT_THAT(LogText(), ::testing::EndsWith("f:" + app->Eval<std::string>("U.Error.Description")));
}

TEST_F(UnzipTest, TruncatedArchiveFailsToOpenOrToRead) {
    testsupport::WriteZip(dir / "whole.zip", {{"a", std::string(5000, 'a')}, {"b", std::string(5000, 'b')}});
    const std::string whole = Read("whole.zip");
    // A zip's directory and end record lie at the end of the file. Cutting a third of the way in
    // loses them, and cutting 10 bytes damages the end record, so Open fails both times.
    for (std::size_t cut : {whole.size() / 3, whole.size() - 10}) {
        dir.Write("a.zip", whole.substr(0, cut));
        app->Run("U = Orv.Unzip.Create(Root .. '/a.zip', Root .. '/out'); Ok = U:Open()");
        EXPECT_FALSE(app->Eval<bool>("Ok"));
        EXPECT_FALSE(app->Eval<std::string>("U.Error.Description").empty());
    }
}

TEST_F(UnzipTest, DuplicateNamesWriteInOrderInTheWalkAndTheFirstInStepMode) {
    RawArchive({{"same", "first"}, {"same", "second"}});
    app->Run("U:AsynUnzip()");
    Settle();
    // The worker goes by position, so the second entry overwrites the first.
    EXPECT_EQ(Read("out/same"), "second");
    app->Run("U = Orv.Unzip.Create(Root .. '/a.zip', Root .. '/out'); assert(U:Open()); U:UnZipSync()");
    // The file held "second" before this walk. UnZipSync looks entries up by name, so both visits
    // find the first one.
    EXPECT_EQ(Read("out/same"), "first");
}

TEST_F(UnzipTest, EntryNamesAreTheArchivesRawUtf8Bytes) {
    // The literal is split after \xa9 because a hex escape takes every hex digit that follows, and
    // the "e" of "es" would be read as part of it.
    const std::string name = "donn\xc3\xa9" "es/caf\xc3\xa9.txt";  // UTF-8, no UTF-8 mark in the headers
    RawArchive({{name, "bytes"}});
    app->Run("U:UnZipSync()");
    EXPECT_EQ(Read("out/" + name), "bytes");
    app->Run("U = Orv.Unzip.Create(Root .. '/a.zip', Root .. '/step'); assert(U:Open())");
    EXPECT_TRUE(app->Eval<bool>("U:UnzipEntry('" + name + "')"));
}

// Bombs: an entry that inflates past its recorded size, and the two bounds on what one
// extraction writes.
TEST_F(UnzipTest, BombsMeetTheirLimits) {
    testsupport::WriteZip(dir / "a.zip", {{"ok", "fine"}, {"bomb", std::string(1 << 20, 'z')}});
    // The entry inflates to 1048576 bytes while its record says 1000. The patch comes before
    // OpenArchive so that the opened archive sees the false size.
    testsupport::PatchRecordedSize(dir / "a.zip", "bomb", 1000);
    OpenArchive();
    app->Run("U:AsynUnzip()");
    Settle();
    EXPECT_THAT(LogText(), HasSubstr("f:bomb: "));
    EXPECT_FALSE(Exists("out/bomb"));
    EXPECT_EQ(Read("out/ok"), "fine");

    // Entries sharing one entry's data multiply it past the ratio to the archive's size.
    const std::string data(4096, 'd');
    RawArchive({{"d0", data}, {"d1", "", std::nullopt, std::nullopt, 0}, {"d2", "", std::nullopt, std::nullopt, 0},
                {"d3", "", std::nullopt, std::nullopt, 0}});
    // The byte bound is set far above the 4 x 4096 = 16384 bytes of output, leaving the ratio of 2
    // as the bound that is met. The archive is already open, so the limits are read when the
    // extraction starts.
    Orv::UnzipLimits::Set({uint64_t(1) << 30, 2});
    app->Run("Log = {}; U:AsynUnzip()");
    Settle();
    EXPECT_THAT(LogText(), HasSubstr(",f:d"));
    EXPECT_THAT(app->Eval<std::string>("U.Error.Description"), HasSubstr("exceeds its limit"));
    EXPECT_TRUE(Exists("out/d0"));
    EXPECT_FALSE(Exists("out/d3"));

    // The byte limit, in step mode too (per walk).
    Orv::UnzipLimits::Set({6000, 1100});
    // d0 takes 4096 of the 6000 bytes, and d1 would bring the total to 8192. The walk goes on
    // after each failure and Error keeps the latest, which is why the message names d3.
    app->Run("U = Orv.Unzip.Create(Root .. '/a.zip', Root .. '/step'); assert(U:Open()); U:UnZipSync()");
    EXPECT_TRUE(Exists("step/d0"));
    EXPECT_FALSE(Exists("step/d1"));
    EXPECT_THAT(app->Eval<std::string>("U.Error.Description"), HasSubstr("d3: the extraction exceeds its limit of 6000 bytes"));
    // A lone UnzipEntry is an extraction of its own.
    EXPECT_TRUE(app->Eval<bool>("U:UnzipEntry('d2')"));
}

TEST(UnzipLimits, SettingsComeFromTheEnvironmentUnlessSet) {
    // This test has no fixture to clear the process-wide limits, so it resets them itself before
    // and after.
    Orv::UnzipLimits::Reset();
    ::setenv(Orv::UnzipLimits::kMaxBytesVariable, "12345", 1);
    ::setenv(Orv::UnzipLimits::kMaxRatioVariable, "not a number", 1);
    auto limits = Orv::UnzipLimits::Current();
    EXPECT_EQ(limits.maxBytes, 12345u);
    // Text that is not a number falls back to the default for that setting alone; the valid byte
    // limit is still used.
    EXPECT_EQ(limits.maxRatio, Orv::UnzipLimits::kDefaultMaxRatio);
    Orv::UnzipLimits::Set({10, 3});
    // The environment still says 12345, so values given to Set take precedence until Reset.
    EXPECT_EQ(Orv::UnzipLimits::Current().maxBytes, 10u);
    Orv::UnzipLimits::Reset();
    ::unsetenv(Orv::UnzipLimits::kMaxBytesVariable);
    ::unsetenv(Orv::UnzipLimits::kMaxRatioVariable);
    limits = Orv::UnzipLimits::Current();
    // The earlier 12345 is gone, so the environment is read again after a Reset and not kept from
    // the first call.
    EXPECT_EQ(limits.maxBytes, uint64_t(2) << 30);
    // The budget is the smaller of size times ratio and the byte limit: 100 x 1100 = 110000 here,
    // while 2^40 bytes meet the 2 GiB cap.
    EXPECT_EQ(limits.BudgetFor(100), 110000u);
    EXPECT_EQ(limits.BudgetFor(uint64_t(1) << 40), uint64_t(2) << 30);
    EXPECT_EQ(limits.BudgetFor(~uint64_t(0)), uint64_t(2) << 30);  // no overflow
}

}  // namespace
}  // namespace unziptest
