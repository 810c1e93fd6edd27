// FileUtils: the search roots and their order, the remembered answers, decoded reads, the
// language variants and the folder helpers.
#include "FilesFixture.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "files/ApkReader.h"
#include "files/ContentKey.h"
#include "update/UpdateManager.h"

namespace filestest {
namespace {

namespace fs = std::filesystem;
using Orv::FileUtils;
using Orv::UpdateManager;
using testsupport::TempDir;

// Tests read the package written in SetUp and add loose files with Put. Lookup answers are
// remembered, so a test that changes files after a lookup has to purge them or expect the old
// answer.
class FileUtilsTest : public PackageTest {
protected:
    void SetUp() override {
        PackageTest::SetUp();
        // The de folder is packed without a lang.json, so a lookup for that language has to fall
        // back to Lang/lang.json. The layered.lua entry is a bom inside an LZ4 block, which a
        // decoded read must strip and a raw copy must keep.
        WritePackage({
            {"assets/", ""},
            {"assets/shared.txt", "package"},
            {"assets/package-only.txt", "package only"},
            {"assets/layered.lua", S(Lz4(Bom(B("return 42"))))},
            {"assets/Lang/", ""},
            {"assets/Lang/lang.json", "base"},
            {"assets/Lang/en/lang.json", "english"},
            {"assets/Lang/de/", ""},
            {"assets/empty.txt", ""},
        });
    }
    // The roots in their start-up order: ZipUpdate, Update, SilentUpdate, then the package.
    std::shared_ptr<FileUtils> Started() {
        // FileUtils begins with SilentUpdate and the package as its roots. Init then has to put
        // Update and ZipUpdate in front of them to give the order above.
        auto files = FileUtils::Instance();
        UpdateManager::Instance()->Init();
        return files;
    }
    std::string InFolder(const std::string& folder, const std::string& name) { return Writable() + "/" + folder + "/" + name; }
    // The path is relative to the temporary folder, and its "data/" prefix must match the folder
    // that Writable() names. Otherwise InFolder would point somewhere else than the file written
    // here.
    void Put(const std::string& folder, const std::string& name, const std::string& bytes) {
        WriteFile("data/" + folder + "/" + name, bytes);
    }
};

TEST_F(FileUtilsTest, TheStartUpOrderOfTheRoots) {
    auto files = Started();
    EXPECT_EQ(files->SearchPathArray(),
              (std::vector<std::string>{Writable() + "/ZipUpdate", Writable() + "/Update", Writable() + "/SilentUpdate",
                                        PackageFolder()}));
}

TEST_F(FileUtilsTest, TheFirstRootThatHoldsTheFileWins) {
    auto files = Started();
    const struct {
        const char* name;
        std::vector<std::string> holders;  // the writable folders holding a copy, besides the package
        std::string expected;
    } cases[] = {
        {"zipupdate hides everything", {"ZipUpdate", "Update", "SilentUpdate"}, "ZipUpdate"},
        {"update hides silent update and the package", {"Update", "SilentUpdate"}, "Update"},
        {"silent update hides the package", {"SilentUpdate"}, "SilentUpdate"},
        {"the package last", {}, "package"},
    };
    // Each copy contains the name of the folder it lies in, so the text read back tells which root
    // won. Each case has its own file name, so an answer remembered for one case cannot serve the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".txt";
        for (const auto& folder : c.holders) Put(folder, name, folder);
        if (c.holders.empty()) {
            EXPECT_EQ(files->GetStringFromFile("shared.txt"), "package");
            EXPECT_EQ(files->FullPathForFilename("shared.txt"), PackageFolder() + "/shared.txt");
            continue;
        }
        EXPECT_EQ(files->GetStringFromFile(name), c.expected);
        EXPECT_EQ(files->FullPathForFilename(name), InFolder(c.expected, name));
    }
}

TEST_F(FileUtilsTest, BackslashesFindTheSameFileAndShareItsAnswer) {
    auto files = Started();
    Put("Update", "Dir/file.txt", "update");
    const std::string full = files->FullPathForFilename("Dir\\file.txt");
    EXPECT_EQ(full, InFolder("Update", "Dir/file.txt"));
    // With the file gone, a new search could not find it. Getting the same path again therefore
    // proves that the answer came from memory.
    fs::remove(full);
    // The answer is remembered under the normalised path, so the other spelling reuses it.
    EXPECT_EQ(files->FullPathForFilename("Dir/file.txt"), full);
}

TEST_F(FileUtilsTest, ARememberedAnswerHoldsUntilThePurge) {
    auto files = Started();
    EXPECT_EQ(files->GetStringFromFile("shared.txt"), "package");
    // A newer copy appears under an earlier root, and a root is added in front: the answer stays.
    Put("Update", "shared.txt", "update");
    Put("Front", "shared.txt", "front");
    files->AddSearchPath(Writable() + "/Front", true);
    EXPECT_EQ(files->GetStringFromFile("shared.txt"), "package");
    // After the purge the roots are searched again from the start. Front was added before
    // ZipUpdate, so its copy now wins over the ones in Update and the package.
    files->PurgeCachedEntries();
    EXPECT_EQ(files->GetStringFromFile("shared.txt"), "front");
}

TEST_F(FileUtilsTest, AMissIsNotRememberedAndARememberedFileThatWentGivesNoBytes) {
    auto files = Started();
    EXPECT_EQ(files->FullPathForFilename("later.txt"), "");
    EXPECT_FALSE(files->IsFileExists("later.txt"));
    Put("SilentUpdate", "later.txt", "now");
    // The two lookups above missed. Finding the file now without a purge shows that neither of
    // them recorded the miss.
    EXPECT_TRUE(files->IsFileExists("later.txt"));
    fs::remove(InFolder("SilentUpdate", "later.txt"));
    // The path is still remembered but the bytes are read from disk at each call, so the read
    // finds nothing while the existence check below goes on answering from memory.
    EXPECT_EQ(files->GetDataFromFile("later.txt"), std::nullopt);
    EXPECT_TRUE(files->IsFileExists("later.txt"));  // still remembered
    files->PurgeCachedEntries();
    EXPECT_FALSE(files->IsFileExists("later.txt"));
}

TEST_F(FileUtilsTest, RootedPathsAreTestedUnchanged) {
    auto files = Started();
    Put("Elsewhere", "abs.txt", "abs");
    // Elsewhere is not a search root, so the file can be found only if its full path is tested as
    // given.
    const std::string inWritable = InFolder("Elsewhere", "abs.txt");
    EXPECT_EQ(files->FullPathForFilename(inWritable), inWritable);
    EXPECT_EQ(files->FullPathForFilename(PackageFolder() + "/shared.txt"), PackageFolder() + "/shared.txt");
    // An absolute path outside the writable folder is looked up in the package index.
    const fs::path outside = WriteFile("outside.txt", "outside");
    EXPECT_EQ(files->FullPathForFilename(outside.string()), "");
    EXPECT_EQ(files->FullPathForFilename(InFolder("Update", "shared.txt")), "");  // never joined to a root

    const struct {
        std::string path;
        bool rooted;
    } roots[] = {{"/abs/x", true},           {inWritable, true},     {PackageFolder() + "/a", true},
                 {"Lang/lang.json", false},  {"", false},            {"..\\x", false}};
    // IsRoot judges the form of the path and not whether a file is there: nothing in this test
    // creates /abs/x, and it still counts as rooted.
    for (const auto& r : roots) EXPECT_EQ(files->IsRoot(r.path), r.rooted) << r.path;
}

TEST_F(FileUtilsTest, APackageBesideTheWritableFolderIsNotTakenForItsContent) {
    // "<tmp>/data.cache/..." starts with the text of "<tmp>/data" but does not lie below it.
    const std::string beside = Writable() + ".cache/game.apk";
    fs::create_directories(fs::path(beside).parent_path());
    fs::copy_file(PackagePath(), beside);
    // The package is renamed before Started runs, because the package folder is one of the roots
    // FileUtils begins with. If a plain comparison of leading text took this path for writable
    // content, it would be sought on disk, where nothing lies below a file called game.apk!.
    engine::Application::SetPackage(beside, "assets/");
    auto files = Started();
    const std::string full = files->FullPathForFilename("package-only.txt");
    EXPECT_EQ(full, beside + "!/assets/package-only.txt");
    auto text = files->GetStringFromFile("package-only.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "package only");
}

TEST_F(FileUtilsTest, AddSearchPathComparesOnlyTheNeighbouringEnd) {
    auto files = Started();
    const auto before = files->SearchPathArray();
    // With the roots Z, U, S, P, adding Z in front changes nothing because Z is already first.
    files->AddSearchPath(before[0], true);
    EXPECT_EQ(files->SearchPathArray(), before);
    // This gives U, Z, U, S, P: only the first entry is compared, so a root further back may
    // appear twice. The duplicate is what lets a root be raised in the order without removing it
    // first.
    files->AddSearchPath(before[1], true);  // stands second: added again in front
    EXPECT_EQ(files->SearchPathArray().size(), before.size() + 1);
    EXPECT_EQ(files->SearchPathArray()[0], before[1]);
    // For an addition at the back the last entry is compared instead, and the package is already
    // there, so the length stays at five.
    files->AddSearchPath(before.back(), false);
    EXPECT_EQ(files->SearchPathArray().size(), before.size() + 1);
    files->AddSearchPath("C:\\win\\path", false);
    EXPECT_EQ(files->SearchPathArray().back(), "C:/win/path");
    files->AddSearchPath("extra");  // front by default
    EXPECT_EQ(files->SearchPathArray()[0], "extra");
}

TEST_F(FileUtilsTest, ReadsRemoveContentLayers) {
    Orv::ContentKey::Set("filekeyq");
    auto files = Started();
    EXPECT_EQ(files->GetStringFromFile("layered.lua"), "return 42");
    // The file is undone in the order DES, then bom. The key must be the one set above;
    // wrongkey.txt differs from this case by its key.
    Put("Update", "secret.txt", S(Des(Bom(B("decoded")), "filekeyq")));
    Put("Update", "wrongkey.txt", S(Des(B("x"), "otherkey")));
    EXPECT_EQ(files->GetStringFromFile("secret.txt"), "decoded");
    // A layer that does not decode reads as absent, though the file exists.
    EXPECT_TRUE(files->IsFileExists("wrongkey.txt"));
    EXPECT_EQ(files->GetDataFromFile("wrongkey.txt"), std::nullopt);
    EXPECT_EQ(files->GetTextFromFile("empty.txt"), "");
    EXPECT_EQ(files->GetTextFromFile("missing.txt"), std::nullopt);
    EXPECT_EQ(files->GetDataFromFile(""), std::nullopt);
    // The byte E9 is é in ISO-8859-1 and becomes the two bytes C3 A9 in the returned UTF-8. An
    // unknown encoding name is the caller's mistake and throws, unlike a missing file, which gives
    // nullopt.
    Put("Update", "latin1.txt", "caf\xe9");
    EXPECT_EQ(files->GetTextFromFile("latin1.txt", "ISO-8859-1"), "caf\xc3\xa9");
    EXPECT_THROW(files->GetTextFromFile("latin1.txt", "no-such-encoding"), std::invalid_argument);
    // The base fixture does not touch the content key, so it is reset here to keep it from
    // reaching later tests.
    Orv::ContentKey::Reset();
}

TEST_F(FileUtilsTest, LanguageVariantsComeFirst) {
    const struct {
        const char* lang;
        std::string expected;
    } cases[] = {{"en", "english"}, {"de", "base"}, {"", "base"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        engine::PlayerPrefs::SetString("current_lang", c.lang);
        // The language component reads the preference when it wakes: a fresh one per case.
        auto go = engine::GameObject::Find("I18nUtils");
        // The old component would keep the language of the previous case. It is destroyed at once,
        // and not at some later point, so that the lookup below has to wake a new one.
        if (go) engine::Object::DestroyImmediate(go);
        // New is enough here because the language files lie in the package, which is one of its
        // initial roots.
        auto files = FileUtils::New();
        // The language goes in as a folder between the path and the file name: for en,
        // Lang/lang.json is tried as Lang/en/lang.json first.
        EXPECT_EQ(files->GetI18nTextFromFile("Lang/lang.json"), c.expected);
        EXPECT_EQ(files->GetI18nDataFromFile("Lang\\lang.json"), B(c.expected));
    }
    EXPECT_EQ(FileUtils::New()->GetI18nDataFromFile(""), std::nullopt);
}

TEST_F(FileUtilsTest, ALanguageVariantOfAPathWithoutAFolder) {
    engine::PlayerPrefs::SetString("current_lang", "fr");
    auto files = Started();
    // Without a folder in the path the language itself becomes the folder, so top.txt is tried as
    // fr/top.txt. Both files lie in the same root, so only the order of the variants can decide.
    Put("Update", "fr/top.txt", "french");
    Put("Update", "top.txt", "plain");
    EXPECT_EQ(files->GetI18nTextFromFile("top.txt"), "french");
}

TEST_F(FileUtilsTest, NewHasOnlyTheTwoInitialRoots) {
    auto shared = Started();
    shared->AddSearchPath("extra");
    auto fresh = FileUtils::New();
    EXPECT_NE(fresh, shared);
    // Neither the "extra" root nor the two that Init added to the shared object show up here, so
    // each object keeps its own list.
    EXPECT_EQ(fresh->SearchPathArray(), (std::vector<std::string>{Writable() + "/SilentUpdate", PackageFolder()}));
    EXPECT_EQ(FileUtils::Instance(), shared);
}

TEST_F(FileUtilsTest, CleanDirectoryEmptiesAndKeepsTheFolderAndNeverFollowsLinks) {
    auto files = Started();
    const fs::path dir = fs::path(Writable()) / "clean";
    Put("clean", "a.txt", "a");
    Put("clean", "sub/deeper/b.txt", "b");
    fs::permissions(dir / "a.txt", fs::perms::owner_read, fs::perm_options::replace);
    // On POSIX, removing an entry needs write permission on the folder that holds it. An ordinary
    // user can delete b.txt only after CleanDirectory has given that permission back.
    fs::permissions(dir / "sub/deeper", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    const fs::path target = WriteFile("precious/keep.txt", "keep");
    // A clean-up that walked through this link would delete keep.txt, which lies outside the
    // folder being emptied.
    fs::create_directory_symlink(target.parent_path(), dir / "link-to-dir");
    fs::create_symlink(target, dir / "link-to-file");
    files->CleanDirectory(dir.string());
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(TempDir::Read(target), "keep");
    files->CleanDirectory((fs::path(Writable()) / "missing").string());  // nothing happens
}

TEST_F(FileUtilsTest, DeleteDirectoryRemovesLinksNotWhatTheyPointTo) {
    auto files = Started();
    const fs::path target = WriteFile("precious/keep.txt", "keep");
    const fs::path dir = fs::path(Writable()) / "gone";
    Put("gone", "x/y.txt", "y");
    fs::create_directory_symlink(target.parent_path(), dir / "x/link");
    files->DeleteDirectory(dir.string());
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(TempDir::Read(target), "keep");
    // The folder named is itself a link: the link goes, its target stays.
    const fs::path link = fs::path(Writable()) / "link";
    fs::create_directory_symlink(target.parent_path(), link);
    files->DeleteDirectory(link.string());
    // symlink_status looks at the link itself. A plain exists on the path would follow the link
    // and report on its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(TempDir::Read(target), "keep");
    files->CreateDirectory((fs::path(Writable()) / "made/deep").string());
    EXPECT_TRUE(files->IsDirectoryExists((fs::path(Writable()) / "made/deep").string()));
}

TEST_F(FileUtilsTest, RenameReplacesTheTargetOnlyWhenTheMoveSucceeds) {
    auto files = Started();
    const std::string target = InFolder("r", "target.txt");
    Put("r", "target.txt", "old target");
    Put("r", "source.txt", "source");
    // The target already exists, so this covers replacement: afterwards the source's bytes stand
    // under the target's name and the source is gone.
    files->Rename(InFolder("r", "source.txt"), target);
    EXPECT_EQ(TempDir::Read(target), "source");
    EXPECT_FALSE(fs::exists(InFolder("r", "source.txt")));
    // A move that fails (no source) keeps the target as it was and reaches the caller.
    EXPECT_THROW(files->Rename(InFolder("r", "no-such.txt"), target), fs::filesystem_error);
    EXPECT_EQ(TempDir::Read(target), "source");
    // So does a move onto a folder.
    Put("r", "dir/inside.txt", "inside");
    Put("r", "other.txt", "other");
    EXPECT_THROW(files->Rename(InFolder("r", "other.txt"), InFolder("r", "dir")), fs::filesystem_error);
    EXPECT_EQ(TempDir::Read(InFolder("r", "dir/inside.txt")), "inside");
    EXPECT_EQ(TempDir::Read(InFolder("r", "other.txt")), "other");
}

TEST_F(FileUtilsTest, CopyLogsItsThreeRefusals) {
    Started();
    // The capture begins after Started, so messages logged during start-up do not enter the exact
    // list compared below.
    testsupport::LogCapture log;
    FileUtils::Copy(std::nullopt, "x");
    FileUtils::Copy("x", std::nullopt);
    // The two spellings are equal once backslashes are turned into slashes, and the message shows
    // the path in that normalised form.
    FileUtils::Copy("a\\b.txt", "a/b.txt");
    FileUtils::Copy(InFolder("c", "none.txt"), "dest.txt");
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "Source path or destination path can not null when copy",
                                  "Source path or destination path can not null when copy",
                                  "Source path and destination path can not same when copy : a/b.txt",
                                  "Source file does not exist in the writable folder when copy : " + InFolder("c", "none.txt"),
                              }));
    EXPECT_EQ(log.Count(engine::LogType::Log), 4);
    // InFolder with an empty folder gives a doubled slash, which the file system reads as one, so
    // this is dest.txt directly in the writable folder.
    EXPECT_FALSE(fs::exists(InFolder("", "dest.txt")));
}

TEST_F(FileUtilsTest, CopyWritesRawBytesIntoTheWritableFolder) {
    Started();
    Orv::ApkReader::Instance();  // its construction logs; the copies themselves must not
    testsupport::LogCapture log;
    // A package entry, copied raw (its layers stay), to a relative destination.
    FileUtils::Copy(PackageFolder() + "/layered.lua", "copied.lua");
    EXPECT_EQ(TempDir::Read(Writable() + "/copied.lua"), S(Lz4(Bom(B("return 42")))));
    // A destination that holds the writable folder path is used as it is.
    Put("c", "src.txt", "disk");
    FileUtils::Copy(InFolder("c", "src.txt"), InFolder("c", "dst.txt"));
    EXPECT_EQ(TempDir::Read(InFolder("c", "dst.txt")), "disk");
    // A file copied onto itself keeps its content.
    FileUtils::Copy(InFolder("c", "src.txt"), "c/src.txt");
    EXPECT_EQ(TempDir::Read(InFolder("c", "src.txt")), "disk");
    // A missing package entry copies nothing and says nothing.
    FileUtils::Copy(PackageFolder() + "/missing.txt", "m.txt");
    EXPECT_FALSE(fs::exists(Writable() + "/m.txt"));
    // A missing package entry is silent, whereas a missing source in the writable folder is
    // logged, as the test above shows.
    EXPECT_TRUE(log.Entries().empty());
    // The destination's folder is not created: the failure reaches the caller.
    EXPECT_THROW(FileUtils::Copy(InFolder("c", "src.txt"), "no/folder/x.txt"), fs::filesystem_error);
}

TEST_F(FileUtilsTest, CleanPersistentDataEmptiesTheFourUpdateFolders) {
    Started();
    // Temp is filled as well, as a control: it must still hold its file after the clean-up, which
    // is limited to the other four.
    for (const char* folder : {"Update", "UpdateBackup", "ZipUpdate", "SilentUpdate", "Temp"}) Put(folder, "f.txt", "x");
    UpdateManager::Instance()->CleanPersistentData();
    for (const char* folder : {"Update", "UpdateBackup", "ZipUpdate", "SilentUpdate"}) {
        EXPECT_TRUE(fs::is_directory(Writable() + "/" + folder)) << folder;
        EXPECT_TRUE(fs::is_empty(Writable() + "/" + folder)) << folder;
    }
    EXPECT_TRUE(fs::exists(InFolder("Temp", "f.txt")));
}

TEST_F(FileUtilsTest, LuaGetDataFromFileFailsForAFileWithoutBytes) {
    auto files = Started();
    EXPECT_EQ(Orv::FileUtilsLuaExtention::LuaGetDataFromFile(*files, "shared.txt"), "package");
    // A script gets an exception for a missing file, where GetDataFromFile itself would return
    // nullopt.
    EXPECT_THROW(Orv::FileUtilsLuaExtention::LuaGetDataFromFile(*files, "missing.txt"), std::runtime_error);
}

}  // namespace
}  // namespace filestest
