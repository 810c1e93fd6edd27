// A launch killed at each step of the staged set's swap and of the deletion of a stale set:
// the next launch finds one whole set in force, and once the deleter drains nothing aside is left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../files/FilesFixture.h"
#include "KillChild.h"
#include "engine/ThreadPool.h"
#include "update/UpdateManager.h"

using namespace Orv;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

struct SetSpec {
    std::string folder;
    int version;
    std::vector<std::string> files;
};

std::string ManifestText(const SetSpec& s) {
    std::string text = "version=" + std::to_string(s.version) + "\ndev=1\nforce=1\n";
    for (const auto& f : s.files) text += f + "|" + s.folder + "-" + f + "|1\n";
    return text;
}

class Kill : public filestest::PackageTest {
protected:
    void Package(int version, const std::vector<std::string>& files) {
        SetSpec s{"package", version, files};
        std::vector<testsupport::ZipEntry> entries = {{"assets/manifest.txt", ManifestText(s)}};
        for (const auto& f : files) entries.push_back({"assets/" + f, "package " + f});
        WritePackage(entries);
    }
    void Write(const SetSpec& s) {
        WriteFile("data/" + s.folder + "/manifest.txt", ManifestText(s));
        for (const auto& f : s.files) WriteFile("data/" + s.folder + "/" + f, s.folder + " " + f);
    }
    // Runs the launch sequence in a child process with the fail point set; true when the
    // child died by SIGKILL.
    bool KilledAt(const std::string& point) {
        return testsupport::KilledAt(point, [] {
            UpdateManager::Instance()->Init();
            engine::ThreadPool::WaitIdle();
        });
    }
    // The next launch, in this process.
    void Relaunch() {
        UpdateManager::Instance()->Init();
        engine::ThreadPool::WaitIdle();
    }
    // The set `origin` (whose files carry "<origin> <name>") is the one in force, whole.
    void ExpectInForce(int version, const std::string& origin, const std::vector<std::string>& files) {
        auto u = UpdateManager::Instance();
        EXPECT_EQ(u->Final->Version, version);
        EXPECT_EQ(u->Final->List->Count(), static_cast<int32_t>(files.size()));
        for (const auto& f : files) {
            EXPECT_EQ(FileUtils::Instance()->GetTextFromFile(f), origin + " " + f) << f;
            EXPECT_TRUE(u->Final->List->ContainsKey(origin + "-" + f)) << f;
        }
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(Writable())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Kill, DuringTheSwapTheStagedSetWinsAtTheNextLaunch) {
    for (const char* point : {"backup.moved-aside", "backup.renamed-in", "deleter.delete"}) {
        SCOPED_TRACE(point);
        EXPECT_EXIT(
            {
                fs::remove_all(Writable());  // each case from an empty writable folder
                Package(1, {"Data/a.txt"});
                Write({"Update", 2, {"Data/a.txt", "old.txt"}});
                Write({"UpdateBackup", 3, {"Data/a.txt", "new/b.txt"}});
                if (!KilledAt(point)) std::exit(10);
                Relaunch();
                ExpectInForce(3, "UpdateBackup", {"Data/a.txt", "new/b.txt"});
                EXPECT_FALSE(fs::exists(Writable() + "/Update/old.txt"));
                EXPECT_THAT(Names(), ElementsAre("Update"));
                std::exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(Kill, InTheDeleteOfAStaleSetThePackageStaysInForce) {
    Package(5, {"Data/a.txt"});
    Write({"Update", 2, {"Data/a.txt"}});
    ASSERT_TRUE(KilledAt("deleter.delete"));
    EXPECT_THAT(Names(), ElementsAre("UpdateTemp"));  // moved aside, not yet deleted
    Relaunch();
    ExpectInForce(5, "package", {"Data/a.txt"});
    EXPECT_TRUE(Names().empty());
}

}  // namespace
