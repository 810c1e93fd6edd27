#pragma once
// The content-update manager: settles the content in force at start-up and carries the
// scripts' report of a finished update to the application root.
#include <functional>
#include <memory>
#include <string>

#include "app/Runloop.h"
#include "engine/Delegate.h"

namespace Orv {

class UpdateManager {
public:
    ORV_CALLBACK_TYPE(OnPostUpdateFinish, "Orv.UpdateManager.OnPostUpdateFinish", void());

    static std::shared_ptr<UpdateManager> Instance();

    std::string UpdateDirectory = "Update";
    std::string TempDirectory = "Temp";
    std::string UpdateBackupDirectory = "UpdateBackup";
    std::string ZipUpdateDirectory = "ZipUpdate";
    std::string SilentUpdateDirectory = "SilentUpdate";
    std::string ManifestName = "manifest.txt";

    std::string FullUpdatePath() const;
    std::string FullZipUpdatePath() const;
    std::string FullSilentUpdatePath() const;
    std::string FullUpdateBackupPath() const;
    std::string FullTempPath() const;

    // Settles the content in force and the search roots. Catches nothing.
    void Init();
    // Scripts: a content update has finished; the root's restart handler runs from the run loop.
    void PostUpdateFinish();
    // Scripts: empties the writable update folders, keeping the folders.
    void CleanPersistentData();

    // One callback, replaced by each assignment; null means none.
    std::shared_ptr<OnPostUpdateFinish> OnPostUpdateFinishCallback;
    bool IsFromLastUpdate = false;

private:
    UpdateManager() = default;
};

class UpdateManagerEvent : public RunloopObserver {
public:
    void Operate() override;
    std::string ToString() const override { return "Orv.UpdateManagerEvent"; }
};

}  // namespace Orv
