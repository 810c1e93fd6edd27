#pragma once
// The one file-access object: ordered search roots over the writable folder and the installed
// package, the remembered answers, and decoded reads.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orv {

class FileUtils {
public:
    // The shared instance; the first use makes it with its two initial roots.
    static std::shared_ptr<FileUtils> Instance();

    // Adds a root, at the front when `front`, unless it is already present.
    void AddSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& SearchPathArray() const { return m_searchPathArray; }
    // Forgets every resolved path.
    void PurgeCachedEntries();
    // Empties a folder, keeping the folder itself.
    void CleanDirectory(const std::string& path);

private:
    FileUtils();
    std::vector<std::string> m_searchPathArray;
    std::unordered_map<std::string, std::string> m_cachedEntries;
};

}  // namespace Orv
