#include "UpdateManager.h"

#include <filesystem>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "files/FileUtils.h"

namespace Orv {

namespace {
std::string InWritable(const std::string& folder) {
    return (std::filesystem::path(engine::Application::persistentDataPath()) / folder).string();
}
}  // namespace

std::shared_ptr<UpdateManager> UpdateManager::Instance() {
    static std::shared_ptr<UpdateManager> s_instance(new UpdateManager());
    return s_instance;
}

std::string UpdateManager::FullUpdatePath() const { return InWritable(UpdateDirectory); }
std::string UpdateManager::FullZipUpdatePath() const { return InWritable(ZipUpdateDirectory); }
std::string UpdateManager::FullSilentUpdatePath() const { return InWritable(SilentUpdateDirectory); }
std::string UpdateManager::FullUpdateBackupPath() const { return InWritable(UpdateBackupDirectory); }
std::string UpdateManager::FullTempPath() const { return InWritable(TempDirectory); }

void UpdateManager::Init() {
    auto files = FileUtils::Instance();
    files->AddSearchPath(FullUpdatePath(), true);
    files->AddSearchPath(FullZipUpdatePath(), true);
}

void UpdateManager::PostUpdateFinish() {
    IsFromLastUpdate = true;
    Runloop::Add(std::make_shared<UpdateManagerEvent>());
}

void UpdateManager::CleanPersistentData() {
    auto files = FileUtils::Instance();
    for (const auto* folder : {&UpdateDirectory, &UpdateBackupDirectory, &ZipUpdateDirectory, &SilentUpdateDirectory})
        files->CleanDirectory(InWritable(*folder));
}

void UpdateManagerEvent::Operate() {
    engine::Debug::Log("UpdateManager Operate");
    auto cb = UpdateManager::Instance()->OnPostUpdateFinishCallback;
    if (cb) cb->Invoke();
}

}  // namespace Orv
