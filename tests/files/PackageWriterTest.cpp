// The package writer: a content folder becomes a package that the reader indexes.
#include <zip.h>

#include "FilesFixture.h"
#include "PackageWriter.h"
#include "files/ApkReader.h"

namespace filestest {
namespace {

namespace fs = std::filesystem;

// Names come back in archive index order, so the comparisons below check the order of the entries
// as well as their presence. A package that cannot be opened gives an empty list, which then shows
// up as a mismatch.
std::vector<std::string> EntryNames(const std::string& zipPath) {
    int code = 0;
    zip_t* za = zip_open(zipPath.c_str(), ZIP_RDONLY, &code);
    if (!za) return {};
    std::vector<std::string> names;
    // The name belongs to the open archive, so it is copied into a string before zip_discard frees
    // it.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.push_back(zip_get_name(za, i, 0));
    zip_discard(za);
    return names;
}

class PackageWriterTest : public PackageTest {};

TEST_F(PackageWriterTest, PacksTextResourcesBesideTheAssetFolder) {
    WriteFile("content/manifest.txt", "version=1");
    WriteFile("res/zipVersion.json", "{\"android\": 3}\n");
    Orv::PackOptions options;
    options.resourcesFolder = (m_tmp / "res").string();
    std::string error;
    ASSERT_TRUE(Orv::PackFolderToPackage((m_tmp / "content").string(), PackagePath(), &error, options)) << error;
    EXPECT_EQ(EntryNames(PackagePath()), (std::vector<std::string>{"assets/", "assets/manifest.txt", "resources/",
                                                                  "resources/zipVersion.json"}));
    // Only the resources folder changes here. The content folder is still valid, so the error has
    // to come from the missing resources.
    options.resourcesFolder = (m_tmp / "missing").string();
    EXPECT_FALSE(Orv::PackFolderToPackage((m_tmp / "content").string(), PackagePath(), &error, options));
    EXPECT_NE(error.find("not a folder"), std::string::npos);
}

TEST_F(PackageWriterTest, PacksAFolderBelowTheAssetFolder) {
    WriteFile("content/App/Main.lua", "print('hi')");
    WriteFile("content/Lang/lang.json", "{}");
    WriteFile("content/data.txt", "data");
    fs::create_directories(m_tmp / "content/Empty");
    // The link has no entry in the expected list below, while the empty folder gets one of its
    // own.
    fs::create_symlink(m_tmp / "content/data.txt", m_tmp / "content/link.txt");
    std::string error;
    ASSERT_TRUE(Orv::PackFolderToPackage((m_tmp / "content").string(), PackagePath(), &error)) << error;
    // The expected order is by byte value, so the capitals of App, Empty and Lang come before the
    // small d of data.txt.
    EXPECT_EQ(EntryNames(PackagePath()),
              (std::vector<std::string>{"assets/", "assets/App/", "assets/App/Main.lua", "assets/Empty/",
                                        "assets/Lang/", "assets/Lang/lang.json", "assets/data.txt"}));
    auto reader = Orv::ApkReader::Instance();
    // The reader is asked for App/Main.lua, without the assets/ prefix that the entry has inside
    // the package.
    EXPECT_EQ(reader->ReadAll("App/Main.lua"), B("print('hi')"));
    EXPECT_TRUE(reader->CopyDirectory("Lang", "copy"));
}

TEST_F(PackageWriterTest, AFailedPackSaysWhyAndKeepsAnExistingPackage) {
    // The old entry is what shows that a failed pack neither emptied nor replaced the package.
    WritePackage({{"assets/old.txt", "old"}});
    std::string error;
    EXPECT_FALSE(Orv::PackFolderToPackage((m_tmp / "no-such-folder").string(), PackagePath(), &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
    EXPECT_EQ(EntryNames(PackagePath()), (std::vector<std::string>{"assets/old.txt"}));
    WriteFile("content/a.txt", "a");
    // This time the source is good and the parent folders of the destination are missing, so the
    // failure comes from the writing side.
    EXPECT_FALSE(Orv::PackFolderToPackage((m_tmp / "content").string(), (m_tmp / "no/dir/p.zip").string(), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace filestest
