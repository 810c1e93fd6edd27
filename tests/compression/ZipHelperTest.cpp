// ZipHelper: single files at each level, folder trees, what is left out, and the failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <string>

#include "TempDir.h"
#include "update/ZipHelper.h"

namespace {

namespace fs = std::filesystem;
using Orv::ZipHelper;
using ::testing::HasSubstr;

struct Entry {
    std::string bytes;
    // Kept because the bytes alone can't tell a stored entry from a deflated one; the level cases
    // below depend on it.
    zip_uint16_t method;
};

// Every entry of the archive by name, with its bytes and compression method.
std::map<std::string, Entry> ReadZip(const fs::path& path) {
    int err = 0;
    // ZIP_CHECKCONS has libzip check the archive's structure more strictly while opening it, so a
    // malformed archive ends in the throw below.
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) throw std::runtime_error("cannot open " + path.string());
    std::map<std::string, Entry> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // Sized to the uncompressed length, so one read can take the whole entry. A short read
        // leaves zero bytes at the end and is reported by the count check, without stopping the
        // loop.
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t n = zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        EXPECT_EQ(n, static_cast<zip_int64_t>(st.size));
        // Two entries of one name would fall together here, so size() of the result counts
        // distinct names. The key is copied now because st.name points into memory that the
        // archive owns until zip_close.
        out[st.name] = {bytes, st.comp_method};
    }
    zip_close(z);
    return out;
}

// Each line ends in the length so far modulo 97: the first lines carry 0, 28 and 57. That keeps
// the text repetitive enough to deflate but not identical from line to line. The last line is cut
// so the result has exactly n bytes.
std::string Payload(std::size_t n) {
    std::string s;
    while (s.size() < n) s += "compressible payload line " + std::to_string(s.size() % 97) + "\n";
    s.resize(n);
    return s;
}

TEST(ZipHelper, ZipFileWritesOneEntryUnderTheBareName) {
    testsupport::TempDir dir;
    const std::string data = Payload(100'000);
    dir.Write("in/data.bin", data);
    const struct {
        const char* name;
        int level;
        int blockSize;
        zip_uint16_t method;
    } cases[] = {
        {"level 0 stores", 0, 4096, ZIP_CM_STORE},
        {"level 1", 1, 1, ZIP_CM_DEFLATE},
        {"level 9, a block larger than the file", 9, 1 << 20, ZIP_CM_DEFLATE},
    };
    // Every pass writes to the same out.zip, so an archive left over from the level 0 pass would
    // show up as a wrong method in the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / "out.zip";
        ZipHelper::ZipFile((dir / "in/data.bin").string(), out.string(), c.level, c.blockSize);
        const auto entries = ReadZip(out);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.begin()->first, "data.bin");
        EXPECT_EQ(entries.begin()->second.bytes, data);
        EXPECT_EQ(entries.begin()->second.method, c.method);
    }
    // The two-argument form, with a path written with backslashes and an existing archive to replace.
    const std::string backslashed = dir.str() + "\\in\\data.bin";
    std::string forward = backslashed;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    // Checked first, so that a failure of the next call is down to how ZipFile treats backslashes
    // and not to a missing source.
    ASSERT_TRUE(fs::exists(forward));
    ZipHelper::ZipFile(backslashed, (dir / "out.zip").string());
    const auto entries = ReadZip(dir / "out.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at("data.bin").bytes, data);
    // The default level has to be one that compresses, since level 0 would give ZIP_CM_STORE.
    EXPECT_EQ(entries.at("data.bin").method, ZIP_CM_DEFLATE);
    // An empty file is an entry too.
    dir.Write("empty.txt", "");
    ZipHelper::ZipFile((dir / "empty.txt").string(), (dir / "empty.zip").string(), 0, 10);
    EXPECT_EQ(ReadZip(dir / "empty.zip").at("empty.txt").bytes, "");
}

TEST(ZipHelper, ZipFileFailures) {
    testsupport::TempDir dir;
    dir.Write("a.txt", "a");
    const std::string missing = (dir / "missing.txt").string();
    const std::string out = (dir / "out.zip").string();
    try {
        ZipHelper::ZipFile(missing, out);
        // Reached only when nothing was thrown. An exception of another type passes the handler
        // and fails the test through the framework.
        ADD_FAILURE() << "no error";
    } catch (const ZipHelper::FileNotFound& e) {
        EXPECT_EQ(std::string(e.what()), "指定要压缩的文件: " + missing + " 不存在!");
    }
    // The source is checked before any output is made, so the failed call leaves no empty archive.
    EXPECT_FALSE(fs::exists(out));
    // A folder is no file to zip.
    EXPECT_THROW(ZipHelper::ZipFile(dir.str(), out, 5, 100), ZipHelper::FileNotFound);
    // 10 and -1 lie just outside the levels 0 to 9, whose two ends the test above accepts. The
    // source exists, so only the argument can be the cause.
    EXPECT_THROW(ZipHelper::ZipFile((dir / "a.txt").string(), out, 10, 100), std::invalid_argument);
    EXPECT_THROW(ZipHelper::ZipFile((dir / "a.txt").string(), out, -1, 100), std::invalid_argument);
    EXPECT_THROW(ZipHelper::ZipFile((dir / "a.txt").string(), out, 5, 0), std::invalid_argument);
    EXPECT_FALSE(fs::exists(out));
    // An archive that cannot be written raises and leaves nothing behind.
    const std::string nowhere = (dir / "no/such/folder/out.zip").string();
    EXPECT_THROW(ZipHelper::ZipFile((dir / "a.txt").string(), nowhere), std::runtime_error);
    // The missing parent folders are not created on the way.
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST(ZipHelper, ZipFileDirectoryTakesEveryFileButDsStore) {
    testsupport::TempDir dir;
    dir.Write("tree/a.txt", "alpha");
    dir.Write("tree/sub/b.txt", "beta");
    dir.Write("tree/sub/deeper/c.bin", Payload(5000));
    dir.Write("tree/.DS_Store", "x");
    dir.Write("tree/sub/.DS_Store", "x");
    // Left out as well: the expected map below lacks it, so a name that merely contains .DS_Store
    // is enough to be skipped.
    dir.Write("tree/sub/x.DS_Store.txt", "x");
    fs::create_directories(dir / "tree/emptyfolder");
    // With or without the final slash, entry names start right below the root: "a.txt", not
    // "/a.txt" or "tree/a.txt".
    for (const std::string& root : {dir.str() + "/tree", dir.str() + "/tree/"}) {
        SCOPED_TRACE(root);
        ZipHelper::ZipFileDirectory(root, (dir / "tree.zip").string());
        const auto entries = ReadZip(dir / "tree.zip");
        std::map<std::string, std::string> got;
        // Reduced to plain strings because Entry has no comparison operator. Comparing whole maps
        // also catches extra entries, such as one for emptyfolder.
        for (const auto& [name, e] : entries) got[name] = e.bytes;
        EXPECT_EQ(got, (std::map<std::string, std::string>{
                           {"a.txt", "alpha"}, {"sub/b.txt", "beta"}, {"sub/deeper/c.bin", Payload(5000)}}));
    }
}

TEST(ZipHelper, ZipFileDirectoryOnMissingOrEmptyFolders) {
    testsupport::TempDir dir;
    // A missing folder is passed over without an error, unlike a missing file in ZipFile.
    ZipHelper::ZipFileDirectory((dir / "missing").string(), (dir / "m.zip").string());
    EXPECT_FALSE(fs::exists(dir / "m.zip"));
    fs::create_directories(dir / "empty/inner");
    // The only file in the tree is one that is left out, so the walk finds a file and still adds
    // nothing.
    dir.Write("empty/inner/.DS_Store", "x");
    ZipHelper::ZipFileDirectory((dir / "empty").string(), (dir / "e.zip").string());
    // Unlike a missing folder, an existing one without usable files still yields an archive, one
    // with no entries.
    ASSERT_TRUE(fs::exists(dir / "e.zip"));
    EXPECT_TRUE(ReadZip(dir / "e.zip").empty());
    // A link back up the tree is an error, not an endless walk.
    dir.Write("loop/a.txt", "a");
    // The link leads to its own parent, so following it would give loop/back/back/a.txt and so on
    // without end.
    fs::create_directory_symlink(dir / "loop", dir / "loop/back");
    EXPECT_THAT([&] { ZipHelper::ZipFileDirectory((dir / "loop").string(), (dir / "l.zip").string()); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("links back into itself")));
    EXPECT_FALSE(fs::exists(dir / "l.zip"));
}

}  // namespace
