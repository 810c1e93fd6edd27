// The installed package reader: entry names of paths, the index, reads and the copies.
#include <fstream>
#include <regex>

#include "FilesFixture.h"
#include "LogCapture.h"
#include "files/ApkReader.h"

namespace filestest {
namespace {

namespace fs = std::filesystem;
using Orv::ApkReader;
using testsupport::ZipEntry;

class ApkReaderTest : public PackageTest {
protected:
    // Eight entries, seven of which hold "assets/" somewhere in their names. The names ending in a
    // slash are directory entries and have no content.
    void WriteStandardPackage() {
        WritePackage({
            {"assets/", ""},
            {"assets/Lang/", ""},
            {"assets/Lang/lang.json", "{\"hi\":1}"},
            {"assets/Lang/en/", ""},
            {"assets/Lang/en/lang.json", "{\"hi\":\"en\"}"},
            {"assets/top.txt", "top", true},
            {"lib/arm/assets/native.txt", "nested"},
            {"res/other.txt", "not indexed"},
        });
    }
};

TEST_F(ApkReaderTest, PathsOfOneEntryShareItsName) {
    WriteStandardPackage();
    auto reader = ApkReader::Instance();
    // Relative and full paths, with either kind of slash, have to reach the same entry, because
    // the index knows it under one name only.
    for (const std::string& path : std::vector<std::string>{"Lang/lang.json", "Lang\\lang.json",
                                                            PackageFolder() + "/Lang/lang.json",
                                                            PackageFolder() + "\\Lang\\lang.json"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(reader->PathTransform(path), "assets/Lang/lang.json");
        EXPECT_TRUE(reader->Contains(path));
    }
    EXPECT_EQ(reader->AssetsPath(), PackagePath() + "/assets");
}

TEST_F(ApkReaderTest, APackagePathHoldingAssetsIsCutAtItsFirstOccurrence) {
    // The package itself lies below a folder whose name begins with "assets".
    const fs::path odd = m_tmp / "assets-store" / "game.apk";
    fs::create_directories(odd.parent_path());
    testsupport::WriteZip(odd, {{"assets/a.txt", "a"}});
    // Has to come before Instance(), which opens the package and builds the index from these
    // settings.
    engine::Application::SetPackage(odd.string(), "assets/");
    auto reader = ApkReader::Instance();
    const std::string full = engine::Application::streamingAssetsPath() + "/a.txt";
    // The first "/assets" is the one in "/assets-store", so the name keeps the rest of the package
    // path and ends up like "assets-store/game.apk/assets/a.txt". No entry has that name, so the
    // full path is not found while the relative one is.
    EXPECT_EQ(reader->PathTransform(full), full.substr(full.find("/assets") + 1));
    EXPECT_FALSE(reader->Contains(full));
    EXPECT_TRUE(reader->Contains("a.txt"));
}

TEST_F(ApkReaderTest, IndexesEveryEntryWhoseNameHoldsTheAssetFolder) {
    WriteStandardPackage();
    auto reader = ApkReader::Instance();
    EXPECT_EQ(reader->IndexedCount(), 7);
    // Directory entries are indexed like files and can be looked up with their final slash.
    EXPECT_TRUE(reader->GetEntry("Lang/"));
    EXPECT_FALSE(reader->Contains("res/other.txt"));  // the seven include lib/arm/assets/native.txt
}

TEST_F(ApkReaderTest, ReadsWholeEntriesAndStreams) {
    WriteStandardPackage();
    auto reader = ApkReader::Instance();
    EXPECT_EQ(reader->ReadAll("Lang/lang.json"), B("{\"hi\":1}"));
    EXPECT_EQ(reader->ReadAll("top.txt"), B("top"));
    // A missing entry is an ordinary answer and not an error: null from ReadAll and
    // GetInputStream, nothing from GetEntry.
    EXPECT_EQ(reader->ReadAll("missing.txt"), std::nullopt);
    EXPECT_FALSE(reader->GetEntry("missing.txt"));
    EXPECT_EQ(reader->GetInputStream("missing.txt"), nullptr);

    auto stream = reader->GetInputStream("Lang/en/lang.json");
    ASSERT_NE(stream, nullptr);
    std::string got;
    // Smaller than the 11-byte entry, so the stream must keep its position over at least four
    // reads and then return 0 to end the loop.
    uint8_t buf[3];
    while (std::size_t n = stream->Read(buf, sizeof buf)) got.append(reinterpret_cast<char*>(buf), n);
    EXPECT_EQ(got, "{\"hi\":\"en\"}");
}

TEST_F(ApkReaderTest, LogsTheSecondsTheIndexTook) {
    WriteStandardPackage();
    // Starts before the reader is built, because the line is logged during construction.
    testsupport::LogCapture log;
    ApkReader::Instance();
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].type, engine::LogType::Log);
    // The whole message has to match. "0.012" and "0" pass as the number, while an exponent such
    // as 1e-05 does not.
    EXPECT_TRUE(std::regex_match(log.Entries()[0].message, std::regex(R"(apkreader [0-9]+(\.[0-9]+)?)")))
        << log.Entries()[0].message;
}

TEST_F(ApkReaderTest, APackageThatCannotBeOpenedFailsTheConstructionNamingTheFile) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing", ""},
        {"not a zip", "this is not a zip archive at all, just text"},
        {"truncated zip", "PK\x03\x04\x14\x00\x00\x00"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        fs::remove(PackagePath());
        // Only the name "missing" begins with m, so that case alone leaves the file removed above
        // absent.
        if (*name != 'm') WriteFile("game.apk", content);
        try {
            ApkReader::Instance();
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            // The message must hold the full package path, so a log shows which file could not be
            // opened.
            EXPECT_NE(std::string(e.what()).find(PackagePath()), std::string::npos) << e.what();
        }
    }
    // A later use tries again and succeeds once the package is there.
    WriteStandardPackage();
    EXPECT_TRUE(ApkReader::Instance()->Contains("top.txt"));
}

TEST_F(ApkReaderTest, CorruptEntryDataThrowsAndWritesNothing) {
    const std::string body(4000, 'x');
    // The flag true stores a.txt uncompressed. That is why its text can be found in the package
    // file below and overwritten there.
    WritePackage({{"assets/a.txt", body, true}, {"assets/b.txt", "ok"}});
    // Corrupt the stored bytes of a.txt in place; the central directory stays readable.
    std::fstream f(PackagePath(), std::ios::in | std::ios::out | std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto at = all.find(body.substr(0, 100));
    ASSERT_NE(at, std::string::npos);
    // Lands in the middle of the 4000 bytes, well away from the headers. Reading through
    // istreambuf_iterator works on the buffer and sets no end-of-file state, so the stream can be
    // moved without clear().
    f.seekp(static_cast<std::streamoff>(at + 2000));
    // Seven bytes replace seven, so all sizes and offsets in the archive stay right and only the
    // checksum of a.txt no longer matches.
    f.write("CORRUPT", 7);
    // Closing writes the change to disk before the reader opens the package.
    f.close();

    auto reader = ApkReader::Instance();
    EXPECT_THROW(reader->ReadAll("a.txt"), std::runtime_error);
    const fs::path dest = fs::path(Writable()) / "a.txt";
    // This is the same file as dest. A failed copy must leave an existing file as it was.
    WriteFile("data/a.txt", "previous");
    EXPECT_THROW(reader->CopyFile("a.txt", dest.string()), std::runtime_error);
    EXPECT_EQ(testsupport::TempDir::Read(dest), "previous");
    // a.txt is the only thing in the folder, so the failed copy left no partial or temporary file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Writable()), fs::directory_iterator()), 1);
    // Damage in one entry doesn't stop the others from being read.
    EXPECT_EQ(reader->ReadAll("b.txt"), B("ok"));
}

TEST_F(ApkReaderTest, CopyFileWritesFileEntriesBelowTheWritableFolder) {
    WriteStandardPackage();
    auto reader = ApkReader::Instance();
    EXPECT_TRUE(reader->CopyFile("Lang/lang.json", "lang.json"));
    EXPECT_EQ(testsupport::TempDir::Read(fs::path(Writable()) / "lang.json"), "{\"hi\":1}");
    // A destination that names the writable folder is used as it is.
    EXPECT_TRUE(reader->CopyFile("top.txt", Writable() + "/top-copy.txt"));
    EXPECT_EQ(testsupport::TempDir::Read(fs::path(Writable()) / "top-copy.txt"), "top");
    // A directory entry and a missing entry copy nothing.
    EXPECT_FALSE(reader->CopyFile("Lang/", "Lang"));
    EXPECT_FALSE(reader->CopyFile("missing.txt", "missing.txt"));
    EXPECT_FALSE(fs::exists(fs::path(Writable()) / "Lang"));
    EXPECT_FALSE(fs::exists(fs::path(Writable()) / "missing.txt"));
    // A missing destination folder reaches the caller.
    EXPECT_THROW(reader->CopyFile("top.txt", "no/such/folder/top.txt"), fs::filesystem_error);
}

TEST_F(ApkReaderTest, CopyDirectoryCopiesTheFolderAndNothingOutsideTheDestination) {
    // Entries are copied below "out" under their full names. The first climbing name goes up four
    // levels from out/assets/Lang and ends outside the writable folder; the second ends inside it
    // but outside "out". The third climbs one level from b and stays in Lang, so having ".." in a
    // name is no reason for refusal by itself.
    WritePackage({
        {"assets/Lang/", ""},
        {"assets/Lang/lang.json", "lang"},
        {"assets/Lang/en/", ""},
        {"assets/Lang/en/lang.json", "en"},
        {"assets/Lang/../../../../escape.txt", "climbs out"},
        {"assets/Lang/a/../../../../escape2.txt", "climbs out too"},
        {"assets/Lang/b/../ok.txt", "stays inside"},
        {"assets/Other.txt", "not below Lang"},
    });
    testsupport::LogCapture log;
    auto reader = ApkReader::Instance();
    // The refused entries make the result false, but the others are still copied, so false does
    // not mean that nothing was written.
    EXPECT_FALSE(reader->CopyDirectory("Lang", "out"));  // false: entries were refused
    const fs::path out = fs::path(Writable()) / "out";
    EXPECT_EQ(testsupport::TempDir::Read(out / "assets/Lang/lang.json"), "lang");
    EXPECT_EQ(testsupport::TempDir::Read(out / "assets/Lang/en/lang.json"), "en");
    EXPECT_EQ(testsupport::TempDir::Read(out / "assets/Lang/ok.txt"), "stays inside");
    EXPECT_FALSE(fs::exists(out / "assets/Other.txt"));
    // Searches the whole temporary tree, since the two climbing names would end up in different
    // folders.
    for (auto& e : fs::recursive_directory_iterator(m_tmp.path()))
        EXPECT_EQ(e.path().filename().string().find("escape"), std::string::npos) << e.path();
    EXPECT_TRUE(log.Contains("apkreader refused the entry \"assets/Lang/../../../../escape.txt\""));

    // An empty name, a file and an unknown folder all give false, and none of them throws.
    EXPECT_FALSE(reader->CopyDirectory("", "out"));
    EXPECT_FALSE(reader->CopyDirectory("Lang/lang.json", "out"));  // not a directory entry
    EXPECT_FALSE(reader->CopyDirectory("Nothing", "out"));
}

TEST_F(ApkReaderTest, CopyDirectoryOfASafeFolderSucceeds) {
    WriteStandardPackage();
    // The source may carry a final slash and the destination may be a full path. The copies keep
    // the leading "assets" folder, so the file lands in copy/assets/Lang/en.
    EXPECT_TRUE(ApkReader::Instance()->CopyDirectory("Lang/", Writable() + "/copy"));
    EXPECT_EQ(testsupport::TempDir::Read(fs::path(Writable()) / "copy/assets/Lang/en/lang.json"), "{\"hi\":\"en\"}");
}

}  // namespace
}  // namespace filestest
