// The content in force at launch: versions of the package against the downloaded sets, the
// staged set's swap, the clean-up of "Update", the folder paths and the restart request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../files/FilesFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "LuaHarness.h"
#include "engine/JsonUtility.h"
#include "engine/ThreadPool.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"
#include "update/UpdateManager.h"

using namespace Orv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Writes the header lines, then one "path|hash|1" line per file. ManifestText(2, {"old.txt"})
// gives "version=2", "dev=1", "force=1" and "old.txt|old.txt-hash|1". The hash is just text made
// from the name, so no check against real file contents could pass with it.
std::string ManifestText(int version, const std::vector<std::string>& files = {}) {
    std::string text = "version=" + std::to_string(version) + "\ndev=1\nforce=1\n";
    for (const auto& f : files) text += f + "|" + f + "-hash|1\n";
    return text;
}

// Builds a package and writable folders on disk, runs the launch sequence over them, then looks at
// what is in force and what is left. The sets must be written before Init, which both reads and
// rearranges them.
class Launch : public filestest::PackageTest {
protected:
    // The package: its manifest (a negative version: none) and its "zipVersion" resource.
    void Package(int version, const std::optional<std::string>& zipVersion = std::nullopt) {
        std::vector<testsupport::ZipEntry> entries = {{"assets/Data/a.txt", "packaged a"}};
        if (version >= 0) entries.push_back({"assets/manifest.txt", ManifestText(version)});
        if (zipVersion) entries.push_back({"resources/zipVersion.json", *zipVersion});
        WritePackage(entries);
    }
    // A content set in a writable folder: its manifest (a negative version: none) and files.
    void Set(const std::string& folder, int version, const std::vector<std::string>& files = {}) {
        // A negative version skips only the manifest; the files are still written. With no files
        // either, nothing is written and the folder does not come into being.
        if (version >= 0) WriteFile("data/" + folder + "/manifest.txt", ManifestText(version, files));
        for (const auto& f : files) WriteFile("data/" + folder + "/" + f, folder + " " + f);
    }
    // An empty writable folder (the cases of one table run one after another in it).
    void Fresh() {
        // The process state ends with each child process, but its files stay on disk, because
        // std::exit in the child skips the fixture's destructor. Without this, one row would start
        // with the folders of the row before.
        fs::remove_all(Writable());
        fs::create_directories(Writable());
    }
    // Waits for the pool after Init, so that work handed to the workers is over before a test
    // looks at the folders.
    void InitAndDrain() {
        UpdateManager::Instance()->Init();
        engine::ThreadPool::WaitIdle();
    }
    // True for folders as well as files, so it can also check that a whole folder such as "Update"
    // is gone.
    bool Has(const std::string& rel) const { return fs::exists(fs::path(Writable()) / rel); }
    std::string Read(const std::string& rel) const { return testsupport::TempDir::Read(fs::path(Writable()) / rel); }
    // Names in the writable folder, sorted.
    std::vector<std::string> Folders() const {
        // Only the top level is listed. The directory iterator gives no fixed order, hence the
        // sort before comparing with ElementsAre.
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(Writable())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    testsupport::LogCapture logs;
};

TEST_F(Launch, ManifestVersionsDecideWhichSetIsInForce) {
    struct Case {
        const char* what;
        int packaged, downloaded;  // -1: no manifest; -2: no "Update" folder at all
        bool corrupt;
        bool updateWins;
    };
    // For the corrupt row, Set first writes a sound manifest of version 9, which is then
    // overwritten by one whose file line ends in "12x". One bad line voids the whole manifest,
    // "version=9" included, so the packaged 3 wins against 0. Where the download loses, its folder
    // must be gone too.
    const std::vector<Case> cases = {
        {"a tie goes to the package", 12, 12, false, false},
        {"a higher download wins", 12, 13, false, true},
        {"a lower download goes", 12, 11, false, false},
        {"an Update without manifest counts as 0", 0, -1, false, false},
        {"no packaged manifest counts as 0", -1, 1, false, true},
        {"a corrupt download counts as 0", 3, 9, true, false},
        {"nothing downloaded", 5, -2, false, false},
    };
    // The outcome comes back as the exit code: 0 when each condition holds, otherwise 1. The
    // parent does not touch the instance here, so each child launches from an untouched state. The
    // expected four search roots are the three writable ones and the package.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case in a fresh process: the instance and the search roots are process-wide.
        EXPECT_EXIT(
            {
                Fresh();
                Package(c.packaged);
                if (c.downloaded != -2) Set("Update", c.downloaded, {"Data/a.txt"});
                if (c.corrupt) WriteFile("data/Update/manifest.txt", "version=9\ndev=1\nforce=1\nData/a.txt|h|12x\n");
                InitAndDrain();
                auto u = UpdateManager::Instance();
                const bool ok = (u->Final == (c.updateWins ? u->FromWritable : u->FromBundle)) &&
                                Has("Update") == c.updateWins &&
                                FileUtils::Instance()->GetTextFromFile("Data/a.txt") ==
                                    (c.updateWins ? "Update Data/a.txt" : "packaged a") &&
                                FileUtils::Instance()->SearchPathArray().size() == 4 &&
                                (!c.corrupt || (logs.Contains("Update/manifest.txt\" is corrupt, counted as version 0") &&
                                                u->FromWritable->List->Count() == 0 && u->FromWritable->PathList->Count() == 0));
                std::exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(Launch, SearchRootsAfterLaunch) {
    Package(1);
    InitAndDrain();
    const std::string w = Writable();
    // The writable folders stand before the package, which is how a downloaded file hides the
    // packaged one of the same name.
    EXPECT_THAT(FileUtils::Instance()->SearchPathArray(),
                ElementsAre(w + "/ZipUpdate", w + "/Update", w + "/SilentUpdate", PackageFolder()));
    // There is no "Update" folder, so the download counts as 0 and the packaged 1 is in force.
    EXPECT_EQ(UpdateManager::Instance()->Final->Version, 1);
    // A second launch sequence puts the two in front again; lookups find the same files.
    UpdateManager::Instance()->Init();
    // Init does not look for roots already present: 4 from the first launch plus 2 added again
    // make 6.
    EXPECT_EQ(FileUtils::Instance()->SearchPathArray().size(), 6u);
    EXPECT_EQ(FileUtils::Instance()->GetTextFromFile("Data/a.txt"), "packaged a");
}

TEST_F(Launch, ACorruptPackagedManifestEndsTheLaunch) {
    // The version is not a number. A corrupt download merely counts as version 0, but a corrupt
    // packaged manifest throws out of Init; a package with no manifest at all is accepted as 0.
    WritePackage({{"assets/manifest.txt", "version=x"}});
    EXPECT_THROW(UpdateManager::Instance()->Init(), ManifestFormatError);
}

TEST_F(Launch, ACorruptPackagedZipVersionEndsTheLaunch) {
    // The number is given as a string, which is refused rather than converted. The same kind of
    // damage in the downloaded file would count as 0.
    Package(1, "{\"android\": \"7\"}");
    EXPECT_THROW(UpdateManager::Instance()->Init(), engine::JsonError);
}

TEST_F(Launch, ZipVersionsAndTheNextArchiveKeepZipUpdate) {
    struct Case {
        const char* what;
        std::optional<std::string> packaged, downloaded;
        std::vector<std::string> files;
        // Given to threadCount before Init, which uses it to decide which part files count.
        int threads;
        int32_t zipVersion;
        bool kept;
    };
    // "ZipUpdate" is kept when its version is higher, or when it holds the next archive or a part
    // of it. With version 7 in force the next is 8, so "8.zip" counts while "9.zip" and
    // "7.zip0.temp" do not. Part numbers start at 0: "8.zip1.temp" is the second part, valid with
    // 2 threads but out of range with 1.
    const std::vector<Case> cases = {
        {"a tie with a part file of the next version", "{\"android\": 7}", "{\"android\": 7}", {"8.zip1.temp"}, 2, 7, true},
        {"the same part file beyond threadCount", "{\"android\": 7}", "{\"android\": 7}", {"8.zip1.temp"}, 1, 7, false},
        {"the next archive whole", "{\"android\": 7}", "{\"android\": 7}", {"8.zip"}, 1, 7, true},
        {"another version's archive", "{\"android\": 7}", "{\"android\": 7}", {"9.zip", "7.zip0.temp"}, 1, 7, false},
        {"a higher download wins", "{\"android\": 7}", "{\"android\": 9}", {}, 1, 9, true},
        {"only iOS counts as 0", "{\"iOS\": 7}", "{\"iOS\": 9}", {}, 1, 0, false},
        {"no resource, an empty download", std::nullopt, "", {}, 1, 0, false},
        {"null and no resource", std::nullopt, "null", {}, 1, 0, false},
        {"a corrupt download counts as 0", "{\"android\": 2}", "{\"android\": ", {}, 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                Fresh();
                Package(1, c.packaged);
                if (c.downloaded) WriteFile("data/ZipUpdate/zipVersion.json", *c.downloaded);
                for (const auto& f : c.files) WriteFile("data/ZipUpdate/" + f, "part");
                UpdateManager::Instance()->threadCount = c.threads;
                InitAndDrain();
                auto u = UpdateManager::Instance();
                const bool ok = u->ZipVersion == c.zipVersion && Has("ZipUpdate") == c.kept;
                if (!ok) std::fprintf(stderr, "zip version %d, ZipUpdate %d\n", u->ZipVersion, Has("ZipUpdate"));
                std::exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(Launch, AStagedSetTakesThePlaceOfUpdateBeforeAnyManifestIsRead) {
    Package(1);
    Set("Update", 2, {"old.txt", "Data/a.txt"});
    // Both sets hold "Data/a.txt" with different texts, and each has one file of its own, so the
    // checks below can tell a replacement from a merge.
    Set("UpdateBackup", 3, {"new.txt", "Data/a.txt"});
    InitAndDrain();
    auto u = UpdateManager::Instance();
    // Version 3 in the same launch shows that the swap came first; had the manifests been read
    // earlier, this would be 2.
    EXPECT_EQ(u->Final->Version, 3);
    EXPECT_EQ(u->Final, u->FromWritable);
    EXPECT_FALSE(Has("Update/old.txt"));
    // The text still names "UpdateBackup", the folder the file was written in, which shows that
    // the staged file itself now sits under "Update".
    EXPECT_EQ(Read("Update/new.txt"), "UpdateBackup new.txt");
    EXPECT_EQ(FileUtils::Instance()->GetTextFromFile("Data/a.txt"), "UpdateBackup Data/a.txt");
    EXPECT_THAT(Folders(), ElementsAre("Update"));  // nothing aside, nothing staged
}

TEST_F(Launch, AStagedFolderWithoutItsManifestIsLeftAlone) {
    Package(1);
    Set("Update", 2, {"old.txt"});
    // The manifest is what marks a staged set as ready. Without one, the folder is neither moved
    // in nor deleted, even though it holds files.
    Set("UpdateBackup", -1, {"new.txt"});
    InitAndDrain();
    EXPECT_EQ(UpdateManager::Instance()->Final->Version, 2);
    EXPECT_TRUE(Has("Update/old.txt"));
    EXPECT_TRUE(Has("UpdateBackup/new.txt"));
}

TEST_F(Launch, AStagedSetThatCannotMoveInLeavesTheOldOneInForce) {
    Package(1);
    Set("Update", 2, {"old.txt"});
    Set("UpdateBackup", 3, {"new.txt"});
    // Must be set before Init, where the move happens, and is removed right after so that it
    // cannot reach later tests in this process.
    setenv("ORV_FAIL_POINT", "backup.rename-in=fail", 1);
    InitAndDrain();
    unsetenv("ORV_FAIL_POINT");
    EXPECT_EQ(UpdateManager::Instance()->Final->Version, 2);
    EXPECT_TRUE(Has("Update/old.txt"));
    EXPECT_TRUE(Has("UpdateBackup/manifest.txt"));
    // No "Update.swap" is left either: after the failed move, the old set stands under its own
    // name and the staged one stays where it was.
    EXPECT_THAT(Folders(), ElementsAre("Update", "UpdateBackup"));
    EXPECT_TRUE(logs.Contains("cannot move the staged set"));
    EXPECT_TRUE(logs.Contains("the old set stays: fail point backup.rename-in"));
}

TEST_F(Launch, LeftoversOfAnInterruptedSwap) {
    // The old set aside and no Update: it comes back.
    Package(1);
    Set("Update.swap", 2, {"old.txt"});
    // A deleter's leftover is a known folder name followed by "Temp" once or more, as in
    // "Update.swapTempTemp" below. "UpdateTempX" does not end that way and must survive.
    WriteFile("data/UpdateTemp/x", "a deleter's leftover");
    WriteFile("data/Update.swapTempTemp/x", "another");
    WriteFile("data/UpdateTempX/keep", "not a deleter's name");
    InitAndDrain();
    EXPECT_EQ(UpdateManager::Instance()->Final->Version, 2);
    EXPECT_TRUE(Has("Update/old.txt"));
    EXPECT_THAT(Folders(), ElementsAre("Update", "UpdateTempX"));
}

TEST_F(Launch, AnAsideFolderBesideUpdateGoes) {
    Package(1);
    Set("Update", 3, {"new.txt"});
    // With "Update" present, the aside folder is only the replaced set. Bringing it back, as in
    // the test above, would return version 2 over 3.
    Set("Update.swap", 2, {"old.txt"});
    InitAndDrain();
    EXPECT_EQ(UpdateManager::Instance()->Final->Version, 3);
    EXPECT_THAT(Folders(), ElementsAre("Update"));
}

TEST_F(Launch, DeleteInvalidInUpdateKeepsTheManifestAndEveryListedFile) {
    Package(1);
    // Version 2 beats the packaged 1, so Init keeps the folder; with a lower one it would be gone
    // before the clean-up is called.
    Set("Update", 2, {"keep.txt", "ui/keep.png"});
    WriteFile("data/Update/a/b.txt", "unlisted");
    WriteFile("data/Update/ui/stale.png", "unlisted");
    // Differs from the listed "keep.txt" only in case, so the test needs a file system that tells
    // the two apart.
    WriteFile("data/Update/Keep.txt", "case counts");
    InitAndDrain();
    auto u = UpdateManager::Instance();
    u->DeleteInvalidInUpdate();
    EXPECT_TRUE(Has("Update/manifest.txt"));
    EXPECT_TRUE(Has("Update/keep.txt"));
    EXPECT_TRUE(Has("Update/ui/keep.png"));
    EXPECT_FALSE(Has("Update/a/b.txt"));
    EXPECT_TRUE(Has("Update/a"));  // folders stay
    EXPECT_FALSE(Has("Update/ui/stale.png"));
    EXPECT_FALSE(Has("Update/Keep.txt"));
    fs::remove_all(u->FullUpdatePath());
    u->DeleteInvalidInUpdate();  // no Update folder: nothing happens
}

TEST_F(Launch, CleanPersistentDataEmptiesTheFourFoldersAndLeavesTemp) {
    Package(1);
    // The file lies one folder down, so emptying has to reach into subfolders. Init is not called,
    // as it would itself remove or swap some of these folders.
    for (const char* f : {"Update", "UpdateBackup", "ZipUpdate", "SilentUpdate", "Temp"}) WriteFile(std::string("data/") + f + "/sub/x", "x");
    auto u = UpdateManager::Instance();
    u->CleanPersistentData();
    for (const char* f : {"Update", "UpdateBackup", "ZipUpdate", "SilentUpdate"}) {
        // Checked without waiting for the pool: the folders must exist and be empty as soon as the
        // call returns.
        EXPECT_TRUE(fs::is_directory(fs::path(Writable()) / f)) << f;
        EXPECT_TRUE(fs::is_empty(fs::path(Writable()) / f)) << f;
    }
    EXPECT_TRUE(Has("Temp/sub/x"));
}

TEST_F(Launch, PathHelpersJoinAsTextAndKeepInsideTheirFolder) {
    auto u = UpdateManager::Instance();
    const std::string w = Writable();
    EXPECT_EQ(u->PathFromUpdate("a/b.txt"), w + "/Update/a/b.txt");
    // Joining is folder, "/" and sub-path as plain text. Joining with fs::path would instead take
    // "/x" as absolute and drop the folder.
    EXPECT_EQ(u->PathFromUpdate("/x"), w + "/Update//x");
    EXPECT_EQ(u->PathFromUpdate(""), w + "/Update/");
    // Going down one level and back up stays inside, so this is allowed, and the text is returned
    // without being normalized.
    EXPECT_EQ(u->PathFromTemp("a/../b"), w + "/Temp/a/../b");
    EXPECT_EQ(u->PathFromBackup("./m"), w + "/UpdateBackup/./m");
    EXPECT_EQ(u->PathFromZipUpdate("8.zip"), w + "/ZipUpdate/8.zip");
    // What counts is the depth along the way: "a/../../x" goes 1, 0, -1 and is refused. Empty and
    // "." segments add no depth, so "//../x" and "./.." leave at once, and a backslash separates
    // like a slash.
    for (const char* bad : {"..", "../x", "a/../../x", "..\\x", "./..", "a\\..\\..\\Update", "//../x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(u->PathFromUpdate(bad), std::invalid_argument);
        EXPECT_THROW(u->PathFromZipUpdate(bad), std::invalid_argument);
    }
    try {
        u->PathFromTemp("../../etc/passwd");
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "UpdateManager.PathFromTemp: the sub-path \"../../etc/passwd\" leaves its folder");
    }
    EXPECT_EQ(u->FullUpdatePath(), w + "/Update");
    EXPECT_EQ(u->FullUpdateBackupPath(), w + "/UpdateBackup");
    EXPECT_EQ(u->FullZipUpdatePath(), w + "/ZipUpdate");
    EXPECT_EQ(u->FullSilentUpdatePath(), w + "/SilentUpdate");
}

TEST_F(Launch, ZipVersionTexts) {
    auto u = UpdateManager::Instance();
    // An empty text and "null" mean no version and give 0, while malformed or wrongly typed JSON
    // throws.
    EXPECT_EQ(u->ToZipVersion(""), 0);
    EXPECT_EQ(u->ToZipVersion("null"), 0);
    EXPECT_EQ(u->ToZipVersion("{\"iOS\": 3}"), 0);
    EXPECT_EQ(u->ToZipVersion("{\"android\": 12, \"iOS\": 3}"), 12);
    // "[]" and "7" are valid JSON but not objects. 4294967296 is 2^32, one past the 32-bit range;
    // cut to 32 bits it would silently become 0.
    for (const char* bad : {"{", "[]", "7", "{\"android\": true}", "{\"android\": 4294967296}"})
        EXPECT_THROW(u->ToZipVersion(bad), engine::JsonError) << bad;
    WriteFile("data/z.json", "{\"android\": 6}");
    EXPECT_EQ(u->ParseZipVersion(Writable() + "/z.json"), 6);
    // A missing file gives 0, not an error.
    EXPECT_EQ(u->ParseZipVersion(Writable() + "/none.json"), 0);
}

class Restart : public Launch {
protected:
    // Advances the run loop by hand, so a test can check the state before and after one pass.
    testsupport::FrameDriver frames;
};

TEST_F(Restart, EachPostUpdateFinishRestartsOnceAtTheNextPass) {
    auto u = UpdateManager::Instance();
    Runloop::Instance();
    int calls = 0;
    u->OnPostUpdateFinishCallback = UpdateManager::OnPostUpdateFinish::FromFunction([&] { ++calls; });
    u->PostUpdateFinish();
    u->PostUpdateFinish();
    // The flag is set within the call itself; only the callback waits for the next pass.
    EXPECT_TRUE(u->IsFromLastUpdate);
    EXPECT_EQ(calls, 0);  // never inside the script's call
    frames.Step();
    // Two requests are not merged into one: both run in the single step.
    EXPECT_EQ(calls, 2);
    // The instance outlives this test, while the handler refers to the local counter, so it must
    // not stay set. With no handler, the restart only leaves a log line.
    u->OnPostUpdateFinishCallback = nullptr;
    logs.Clear();
    u->PostUpdateFinish();
    frames.Step();
    EXPECT_TRUE(logs.Has(engine::LogType::Log, "UpdateManager Operate"));
}

TEST_F(Restart, ScriptSurface) {
    // These numbers come back in the script as Final.Version 4 and ZipVersion 2, so the launch has
    // to run before the script.
    Package(4, "{\"android\": 2}");
    InitAndDrain();
    testsupport::LuaHarness lua{[](lua::State& s) {
        LuaBinder::Bind(s);
        DelegateFactory::Init();
    }};
    // Operate fires the handler at once, unlike PostUpdateFinish. Clean drops FromWritable and
    // Final but keeps FromBundle. ManifestName is shared by the whole class, so the script puts it
    // back after changing it.
    lua.Run(R"lua(
        local U = Orv.UpdateManager
        local u = U.Instance
        expect_eq(U.Instance == u, true)
        expect_eq(U.UpdateDirectory, "Update"); expect_eq(U.ZipUpdateName, "zipVersion")
        expect_eq(U.TempDirectory .. U.UpdateBackupDirectory .. U.ManifestName .. U.ZipUpdateDirectory .. U.SilentUpdateDirectory,
                  "TempUpdateBackupmanifest.txtZipUpdateSilentUpdate")
        expect_eq(u.Final.Version, 4); expect_eq(u.FromBundle == u.Final, true)
        expect_eq(u.FromWritable.Version, 0)
        expect_eq(u.ZipVersion, 2)
        expect_eq(u.threadCount, 1)
        expect_eq(u:ToZipVersion('{"android": 5}'), 5)
        expect_error(function() u:ToZipVersion("{") end, "UpdateManager.ToZipVersion: invalid JSON")
        expect_error(function() u:PathFromUpdate("../x") end, "leaves its folder")
        expect_eq(u:PathFromUpdate("m.txt"), u.FullUpdatePath .. "/m.txt")
        u.IsFromLastUpdate = true; expect_eq(u.IsFromLastUpdate, true)
        u.ZipVersion = 8; expect_eq(u.ZipVersion, 8)
        local fetched = u:ParseFromTemp(u:PathFromTemp("none.txt"))
        expect_eq(fetched.Version, 0); expect_eq(fetched.Path, u:PathFromTemp("none.txt"))
        local d = u:DifferentInfo(u.Final, fetched)
        expect_eq(d.Count, 0)
        u:Clean()
        expect_eq(u.FromWritable, nil); expect_eq(u.Final, nil); expect_eq(u.FromBundle.Version, 4)
        u:ParseFromWritable()
        expect_eq(u.FromWritable.Version, 0)
        local other = U.New()
        expect_eq(other == u, false); expect_eq(other.threadCount, 1); expect_eq(other.Final, nil)
        expect_error(function() u.FullUpdatePath = "x" end)
        U.ManifestName = "other.txt"; expect_eq(U.ManifestName, "other.txt"); U.ManifestName = "manifest.txt"
        local fired = 0
        u.OnPostUpdateFinishCallback = U.OnPostUpdateFinish(function() fired = fired + 1 end)
        u:Operate()
        expect_eq(fired, 1)
    )lua");
}

}  // namespace
