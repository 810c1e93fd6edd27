#include "FileUtils.h"

#include <algorithm>
#include <filesystem>

#include "engine/Application.h"
#include "update/UpdateManager.h"

namespace Orv {

namespace fs = std::filesystem;

std::shared_ptr<FileUtils> FileUtils::Instance() {
    static std::shared_ptr<FileUtils> s_instance(new FileUtils());
    return s_instance;
}

FileUtils::FileUtils() {
    auto um = UpdateManager::Instance();
    m_searchPathArray.push_back(um->FullSilentUpdatePath());
    m_searchPathArray.push_back(engine::Application::streamingAssetsPath());
}

void FileUtils::AddSearchPath(const std::string& path, bool front) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (std::find(m_searchPathArray.begin(), m_searchPathArray.end(), p) != m_searchPathArray.end()) return;
    if (front) m_searchPathArray.insert(m_searchPathArray.begin(), p);
    else m_searchPathArray.push_back(p);
}

void FileUtils::PurgeCachedEntries() { m_cachedEntries.clear(); }

void FileUtils::CleanDirectory(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return;
    for (auto& entry : fs::directory_iterator(path, ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace Orv
