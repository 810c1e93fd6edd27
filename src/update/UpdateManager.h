#pragma once
// The content-update manager: settles at launch which content is in force (a staged set takes
// the place of "Update", the packaged or the downloaded manifest wins by version, the zip
// version likewise, stale folders go to the background deleter, the writable folders go in
// front of the search roots), and serves the scripts' update sequence: manifests, their
// comparison, the folder names, the clean-up of "Update" and the restart after an update.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "app/Runloop.h"
#include "engine/Delegate.h"
#include "update/Manifest.h"

namespace Orv {

class UpdateManager {
public:
    ORV_CALLBACK_TYPE(OnPostUpdateFinish, "Orv.UpdateManager.OnPostUpdateFinish", void());

    // The single instance; its first making sets the folder and file names below.
    static std::shared_ptr<UpdateManager> Instance();
    // A separate object with threadCount 1 and nothing else set (the scripts' "New").
    static std::shared_ptr<UpdateManager> New();

    static inline std::string UpdateDirectory = "Update";
    static inline std::string TempDirectory = "Temp";
    static inline std::string UpdateBackupDirectory = "UpdateBackup";
    static inline std::string ManifestName = "manifest.txt";
    static inline std::string ZipUpdateDirectory = "ZipUpdate";
    static inline std::string ZipUpdateName = "zipVersion";
    static inline std::string SilentUpdateDirectory = "SilentUpdate";
    // The name "Update" takes while a staged set moves in: "Update" + this. It does not end in
    // the deleter's "Temp", so a leftover of an interrupted swap is told apart from a folder a
    // deleter is taking away.
    static constexpr const char* kSwapAsideSuffix = ".swap";

    // The writable data folder joined with the folder's name.
    std::string FullUpdatePath() const;
    std::string FullUpdateBackupPath() const;
    std::string FullZipUpdatePath() const;
    std::string FullSilentUpdatePath() const;
    std::string FullTempPath() const;

    // The launch sequence. A corrupt downloaded manifest or zip-version file is logged and counts
    // as version 0; a corrupt packaged one propagates (the start-up fails).
    void Init();
    // A set staged in "UpdateBackup" with its own manifest replaces "Update". The old set is moved
    // aside first and handed to the deleter only once the new one is in place; a staged set that
    // cannot move in leaves the old one in force and waits for the next launch.
    void CheckBackup();
    void ParseFromBundle();
    void ParseFromWritable();
    std::shared_ptr<Manifest> ParseFromTemp(const std::string& path);
    void BundleDiffWritable();
    void ZipBundleDiffWritable();
    // The entries of `other` whose hash `main` lacks, in `other`'s order; null when `other` has
    // no entry table.
    std::shared_ptr<DiffResult> DifferentInfo(const std::shared_ptr<Manifest>& main, const std::shared_ptr<Manifest>& other) const;
    // Deletes every file in "Update" that FromWritable's PathList does not name (its manifest kept).
    void DeleteInvalidInUpdate();
    // Empties the writable update folders, keeping the folders.
    void CleanPersistentData();
    // The writable data folder joined with "<folder>/<sub>". A sub-path whose ".." climbs out of
    // the folder raises.
    std::string PathFromUpdate(const std::string& sub) const;
    std::string PathFromTemp(const std::string& sub) const;
    std::string PathFromBackup(const std::string& sub) const;
    std::string PathFromZipUpdate(const std::string& sub) const;
    int32_t ParseZipVersion(const std::string& path) const;
    // The "android" member of a zip-version JSON object; 0 for an empty text or null. Invalid JSON,
    // a non-object or a member that is no 32-bit integer raises.
    int32_t ToZipVersion(const std::string& json) const;
    bool IsDownloadZip(int32_t zipVersion) const;
    // Drops FromWritable and Final; FromBundle stays.
    void Clean();
    // Scripts: a content update has finished; each call queues one restart on the run loop.
    void PostUpdateFinish();
    // Run from the run loop: logs and calls the restart handler.
    void Operate();

    std::shared_ptr<Manifest> FromBundle;
    std::shared_ptr<Manifest> FromWritable;
    std::shared_ptr<Manifest> Final;
    bool IsFromLastUpdate = false;
    // One callback, replaced by each assignment; null means none.
    std::shared_ptr<OnPostUpdateFinish> OnPostUpdateFinishCallback;
    int32_t ZipVersion = 0;
    int32_t mBundleVersion = 0;  // the package's zip version; not visible to scripts
    int32_t threadCount = 1;

    std::string ToString() const { return "Orv.UpdateManager"; }

private:
    UpdateManager() = default;
    std::string PathFrom(const char* what, const std::string& folder, const std::string& sub) const;
    void SetZipVersion(int32_t downloaded);
};

class UpdateManagerEvent : public RunloopObserver {
public:
    void Operate() override;
    std::string ToString() const override { return "Orv.UpdateManagerEvent"; }
};

}  // namespace Orv
