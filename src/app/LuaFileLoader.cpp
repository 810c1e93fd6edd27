/*
 * Resolves script names against an ordered list of roots and reads the first match. FindFile
 * builds one candidate per root and asks FileUtils whether it exists; ReadFile resolves through
 * FindFile and then loads the name it gives. The order in which roots are added is therefore their
 * order of precedence.
 */
#include "LuaFileLoader.h"

#include <algorithm>
#include <filesystem>

#include "engine/Debug.h"
#include "files/FileUtils.h"
#include "native/DeviceUtil.h"

namespace Orv {

namespace {
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Join(const std::string& root, const std::string& name) {
    if (root.empty()) return name;
    return root.back() == '/' ? root + name : root + "/" + name;
}
}  // namespace

LuaFileLoader::LuaFileLoader() {
    engine::Debug::Log(std::string("CpuType:") + DeviceUtil::CpuTypeName(DeviceUtil::CPU()));
    AddSearchPath("ToLua");
    AddSearchPath(sizeof(void*) == 8 ? "Lua64" : "Lua");
}

void LuaFileLoader::AddSearchPath(const std::string& root) {
    if (std::find(m_searchPaths.begin(), m_searchPaths.end(), root) == m_searchPaths.end()) m_searchPaths.push_back(root);
}

std::optional<std::string> LuaFileLoader::FindFile(const std::string& fileName) const {
    if (fileName.empty()) return std::string();
    // An absolute path skips the roots and isn't checked for existence here.
    if (std::filesystem::path(fileName).is_absolute()) return EndsWith(fileName, ".lua") ? fileName : fileName + ".lua";
    // The suffix comes off so both spellings meet: "ui/Panel" and "ui/Panel.lua" first try
    // "ToLua/ui/Panel.lua".
    std::string name = EndsWith(fileName, ".lua") ? fileName.substr(0, fileName.size() - 4) : fileName;
    auto files = FileUtils::Instance();
    for (const auto& root : m_searchPaths) {
        std::string candidate;
        if (root.find('?') != std::string::npos) {
            candidate = root;
            // With the pattern "?/init.lua", "ui/Panel" gives "ui/Panel/init.lua". The search
            // resumes past the inserted name, so a '?' inside the name isn't replaced again.
            for (size_t at = candidate.find('?'); at != std::string::npos; at = candidate.find('?', at + name.size()))
                candidate.replace(at, 1, name);
        } else {
            candidate = Join(root, name + ".lua");
        }
        if (!files->FullPathForFilename(candidate).empty()) return candidate;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> LuaFileLoader::ReadFile(const std::string& fileName) const {
    auto found = FindFile(fileName);
    if (!found || found->empty()) return std::nullopt;
    return FileUtils::Instance()->GetDataFromFile(*found);
}

void LuaFileLoader::DumpSearchPath() const {
    for (const auto& root : m_searchPaths) engine::Debug::Log(root);
}

}  // namespace Orv
