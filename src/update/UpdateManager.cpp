/*
 * Decides at launch which content set and zip version are in force, then serves paths, comparisons
 * and clean-up to the update sequence. Init moves a staged set in, reads the packaged and
 * downloaded manifests and lets BundleDiffWritable pick Final; SetZipVersion settles the zip
 * version in a similar way. The order matters, because later steps read what earlier ones left on
 * disk or in FromBundle, FromWritable and mBundleVersion. The folder and file names are shared
 * statics, so changing one affects every instance.
 */
#include "UpdateManager.h"

#include <filesystem>
#include <string_view>
#include <unordered_set>

#include "app/FailPoint.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/JsonUtility.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "files/FileDeleter.h"
#include "files/FileUtils.h"
#include "update/SilentUpdateMgr.h"
#include "update/ZipVersion.h"

namespace fs = std::filesystem;

namespace Orv {

namespace {

std::string InWritable(const std::string& folder) {
    return (fs::path(engine::Application::persistentDataPath()) / folder).string();
}

// Hands a file or folder to the background deleter; a missing one records its error there.
void DeleteInBackground(const std::string& path) {
    auto deleter = FileDeleter::Create(path);
    if (deleter->Open()) deleter->AsynHandleFile();
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Each ".." must stay within the folder; '\' counts as '/' as it does for the file access.
void CheckSubPath(const char* what, const std::string& sub) {
    // depth counts the folders entered so far; an empty part or "." leaves it unchanged. "a/../b"
    // goes 1, 0, 1 and passes, while "a/../../b" reaches -1 and raises.
    int depth = 0;
    size_t start = 0;
    while (start <= sub.size()) {
        size_t end = sub.find_first_of("/\\", start);
        if (end == std::string::npos) end = sub.size();
        const std::string_view part(sub.data() + start, end - start);
        if (part == "..") {
            if (--depth < 0)
                throw std::invalid_argument(std::string("UpdateManager.") + what + ": the sub-path \"" + sub +
                                            "\" leaves its folder");
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
}

std::shared_ptr<Manifest> Required(const std::shared_ptr<Manifest>& m, const char* what) {
    if (!m) throw std::runtime_error(std::string("UpdateManager: ") + what + " is not parsed yet");
    return m;
}

}  // namespace

std::shared_ptr<UpdateManager> UpdateManager::Instance() {
    // Runs once, on the first call: names changed before then are overwritten with these defaults,
    // names changed later stay.
    static std::shared_ptr<UpdateManager> s_instance = [] {
        UpdateDirectory = "Update";
        TempDirectory = "Temp";
        UpdateBackupDirectory = "UpdateBackup";
        ManifestName = "manifest.txt";
        ZipUpdateDirectory = "ZipUpdate";
        ZipUpdateName = "zipVersion";
        SilentUpdateDirectory = "SilentUpdate";
        return std::shared_ptr<UpdateManager>(new UpdateManager());
    }();
    return s_instance;
}

std::shared_ptr<UpdateManager> UpdateManager::New() { return std::shared_ptr<UpdateManager>(new UpdateManager()); }

std::string UpdateManager::FullUpdatePath() const { return InWritable(UpdateDirectory); }
std::string UpdateManager::FullZipUpdatePath() const { return InWritable(ZipUpdateDirectory); }
std::string UpdateManager::FullSilentUpdatePath() const { return InWritable(SilentUpdateDirectory); }
std::string UpdateManager::FullUpdateBackupPath() const { return InWritable(UpdateBackupDirectory); }
std::string UpdateManager::FullTempPath() const { return InWritable(TempDirectory); }

void UpdateManager::Init() {
    // Must come first: a staged set brings its own manifest, and ParseFromWritable has to read
    // that one, not the old set's.
    CheckBackup();
    ParseFromBundle();
    try {
        ParseFromWritable();
    } catch (const ManifestFormatError& e) {
        engine::Debug::LogError("UpdateManager: the downloaded manifest \"" + PathFromUpdate(ManifestName) +
                                "\" is corrupt, counted as version 0: " + e.what());
        FromWritable = std::make_shared<Manifest>();
        FromWritable->Path = PathFromUpdate(ManifestName);
    }
    BundleDiffWritable();
    // Outside a try, so a corrupt packaged text ends Init, whereas the downloaded one below is
    // only logged. Without the asset mBundleVersion keeps its value.
    if (auto text = engine::Resources::Load<engine::TextAsset>(ZipUpdateName)) mBundleVersion = ToZipVersion(text->text());
    const std::string zipFile = PathFromZipUpdate(ZipUpdateName + ".json");
    int32_t downloaded = 0;
    try {
        downloaded = ParseZipVersion(zipFile);
    } catch (const engine::JsonError& e) {
        engine::Debug::LogError("UpdateManager: the downloaded zip version \"" + zipFile +
                                "\" is corrupt, counted as version 0: " + e.what());
    }
    SetZipVersion(downloaded);
    SilentUpdateMgr::Instance()->Init();
}

void UpdateManager::CheckBackup() {
    const std::string update = FullUpdatePath();
    const std::string aside = update + kSwapAsideSuffix;
    // What an interrupted swap left: the old set aside (put back when nothing took its place),
    // and folders a deleter had moved away but not yet deleted.
    FileDeleter::DeleteLeftovers(update);
    FileDeleter::DeleteLeftovers(aside);
    // With the aside folder present and no "Update", the swap stopped between its two renames, so
    // the old set goes back. With both present, "Update" is kept and the one aside is deleted.
    if (Exists(aside)) {
        if (!Exists(update)) {
            std::error_code ec;
            fs::rename(aside, update, ec);
            if (ec) engine::Debug::LogError("UpdateManager: cannot put \"" + aside + "\" back: " + ec.message());
        } else {
            DeleteInBackground(aside);
        }
    }

    const std::string backup = FullUpdateBackupPath();
    // The manifest marks a staged set as usable: without it the backup folder is left untouched
    // and "Update" stays.
    if (!fs::is_regular_file(fs::path(backup) / ManifestName)) return;
    bool movedAside = false;
    if (Exists(update)) {
        std::error_code ec;
        // If this rename fails nothing has moved yet, so returning leaves the old set in force.
        fs::rename(update, aside, ec);
        if (ec) {
            engine::Debug::LogError("UpdateManager: cannot move \"" + update + "\" aside, the staged set waits: " + ec.message());
            return;
        }
        movedAside = true;
        failpoint::Hit("backup.moved-aside");
    }
    // A throw from either call below lands in the same catch, which renames the old set back.
    // Without an earlier "Update", movedAside is false and there is nothing to restore.
    try {
        failpoint::Hit("backup.rename-in");
        fs::rename(backup, update);
    } catch (const std::exception& e) {
        std::string why = e.what();
        if (movedAside) {
            std::error_code ec;
            fs::rename(aside, update, ec);
            if (ec) why += "; putting the old set back failed too: " + ec.message();
        }
        engine::Debug::LogError("UpdateManager: cannot move the staged set \"" + backup + "\" in, the old set stays: " + why);
        return;
    }
    failpoint::Hit("backup.renamed-in");
    if (movedAside) DeleteInBackground(aside);
}

void UpdateManager::ParseFromBundle() {
    if (!FromBundle) FromBundle = std::make_shared<Manifest>();
    FromBundle->Parse(engine::Application::streamingAssetsPath() + "/" + ManifestName);
}

void UpdateManager::ParseFromWritable() {
    // An existing object is parsed into again, so whoever holds it, Final included, sees the new
    // content.
    if (!FromWritable) FromWritable = std::make_shared<Manifest>();
    FromWritable->Parse(PathFromUpdate(ManifestName));
}

std::shared_ptr<Manifest> UpdateManager::ParseFromTemp(const std::string& path) {
    auto m = std::make_shared<Manifest>();
    m->Parse(path);
    return m;
}

void UpdateManager::BundleDiffWritable() {
    const auto bundle = Required(FromBundle, "FromBundle");
    const auto writable = Required(FromWritable, "FromWritable");
    // A tie goes to the package: with version 7 in both, "Update" is deleted and Final is the
    // packaged manifest. The download wins only from 8 up.
    if (bundle->Version >= writable->Version) {
        DeleteInBackground(FullUpdatePath());
        Final = bundle;
    } else {
        Final = writable;
    }
    FileUtils::Instance()->AddSearchPath(FullUpdatePath(), true);
}

// Compares the file again with the packaged version that Init stored. Unlike in Init, a corrupt
// file raises here.
void UpdateManager::ZipBundleDiffWritable() { SetZipVersion(ParseZipVersion(PathFromZipUpdate(ZipUpdateName + ".json"))); }

void UpdateManager::SetZipVersion(int32_t downloaded) {
    if (mBundleVersion >= downloaded) {
        // The folder is kept while it holds the archive, or a part of it, for the version after
        // the package's. With 3 packaged and 2 downloaded, "4.zip" or "4.zip0.temp" saves it. The
        // INT32_MAX test comes first because adding 1 to that value would overflow.
        if (mBundleVersion == INT32_MAX || !IsDownloadZip(mBundleVersion + 1)) DeleteInBackground(FullZipUpdatePath());
        ZipVersion = mBundleVersion;
    } else {
        ZipVersion = downloaded;
    }
    FileUtils::Instance()->AddSearchPath(FullZipUpdatePath(), true);
}

bool UpdateManager::IsDownloadZip(int32_t zipVersion) const {
    const std::string archive = PathFromZipUpdate(std::to_string(zipVersion) + ".zip");
    std::error_code ec;
    if (fs::is_regular_file(archive, ec)) return true;
    // With threadCount 2 and version 4 this looks for "4.zip0.temp" and "4.zip1.temp"; parts with
    // a higher index are not seen.
    for (int32_t i = 0; i < threadCount; ++i)
        if (fs::is_regular_file(archive + std::to_string(i) + ".temp", ec)) return true;
    return false;
}

std::shared_ptr<DiffResult> UpdateManager::DifferentInfo(const std::shared_ptr<Manifest>& main,
                                                         const std::shared_ptr<Manifest>& other) const {
    if (!other) throw std::invalid_argument("UpdateManager.DifferentInfo: the other manifest is nil");
    try {
        return DiffResult::Compare(main.get(), *other);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("UpdateManager.DifferentInfo: ") + e.what());
    }
}

void UpdateManager::DeleteInvalidInUpdate() {
    const std::string root = FullUpdatePath();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return;
    const auto writable = Required(FromWritable, "FromWritable");
    if (!writable->PathList) throw std::runtime_error("UpdateManager.DeleteInvalidInUpdate: FromWritable's PathList is nil");
    // One set built once: a scan of the list per file would be quadratic in the set's size.
    std::unordered_set<std::string_view> keep(writable->PathList->Items.begin(), writable->PathList->Items.end());
    // The set holds views into PathList's strings and ManifestName, so neither may change until
    // the walk is over.
    keep.insert(ManifestName);
    const std::string prefix = root + "/";
    // Files are gathered first and removed after the walk, because whether an iterator notices
    // deletions made under it is unspecified.
    std::vector<fs::path> doomed;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // Folders are skipped, so emptied ones stay. A link to a folder is judged by its own name
        // like a file, and removing it leaves its target alone.
        if (it->is_directory(ec) && !it->is_symlink(ec)) continue;
        std::string rel = it->path().string();
        // Brings the path into the form compared with PathList: "<root>/ui/a.png" becomes
        // "ui/a.png".
        for (char& c : rel)
            if (c == '\\') c = '/';
        if (rel.compare(0, prefix.size(), prefix) == 0) rel.erase(0, prefix.size());
        if (!keep.count(rel)) doomed.push_back(it->path());
    }
    // A listing that broke off deletes nothing. Below, the first file that cannot be removed
    // raises and leaves the rest in place.
    if (ec) throw fs::filesystem_error("UpdateManager.DeleteInvalidInUpdate: cannot list", root, ec);
    for (const auto& p : doomed) fs::remove(p);
}

void UpdateManager::CleanPersistentData() {
    auto files = FileUtils::Instance();
    for (const auto* folder : {&UpdateDirectory, &UpdateBackupDirectory, &ZipUpdateDirectory, &SilentUpdateDirectory})
        files->CleanDirectory(InWritable(*folder));
}

std::string UpdateManager::PathFrom(const char* what, const std::string& folder, const std::string& sub) const {
    CheckSubPath(what, sub);
    // Folder and sub-path are joined as text first, since appending an absolute path to an
    // fs::path would replace the data folder. "/x" gives "Update//x", still below it.
    return (fs::path(engine::Application::persistentDataPath()) / (folder + "/" + sub)).string();
}

std::string UpdateManager::PathFromUpdate(const std::string& sub) const { return PathFrom("PathFromUpdate", UpdateDirectory, sub); }
std::string UpdateManager::PathFromTemp(const std::string& sub) const { return PathFrom("PathFromTemp", TempDirectory, sub); }
std::string UpdateManager::PathFromBackup(const std::string& sub) const {
    return PathFrom("PathFromBackup", UpdateBackupDirectory, sub);
}
std::string UpdateManager::PathFromZipUpdate(const std::string& sub) const {
    return PathFrom("PathFromZipUpdate", ZipUpdateDirectory, sub);
}

int32_t UpdateManager::ParseZipVersion(const std::string& path) const {
    auto bytes = FileUtils::Instance()->GetDataFromFile(path);
    if (!bytes || bytes->empty()) return 0;
    return ToZipVersion(std::string(bytes->begin(), bytes->end()));
}

int32_t UpdateManager::ToZipVersion(const std::string& json) const {
    try {
        return zipversion::FromText(json);
    } catch (const engine::JsonError& e) {
        throw engine::JsonError(std::string("UpdateManager.ToZipVersion: ") + e.what());
    }
}

void UpdateManager::Clean() {
    // From here BundleDiffWritable raises until ParseFromWritable has run again.
    FromWritable = nullptr;
    Final = nullptr;
}

void UpdateManager::PostUpdateFinish() {
    IsFromLastUpdate = true;
    Runloop::Add(std::make_shared<UpdateManagerEvent>());
}

void UpdateManager::Operate() {
    engine::Debug::Log("UpdateManager Operate");
    // The local copy keeps the callback alive should it replace or clear the member while it runs.
    if (auto cb = OnPostUpdateFinishCallback) cb->Invoke();
}

// The single instance's handler runs even when an object from New() posted the event, so it must
// be set on Instance().
void UpdateManagerEvent::Operate() { UpdateManager::Instance()->Operate(); }

}  // namespace Orv
