#pragma once
// Turns a script or module name into a file under the script roots and reads it through the
// file access. The roots are "ToLua", then "Lua64" (64-bit) or "Lua", then the runtime's own
// module patterns.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orv {

class LuaFileLoader {
public:
    LuaFileLoader();

    // A candidate name relative to the file search roots, "" for "", or nullopt when no root
    // holds the file.
    std::optional<std::string> FindFile(const std::string& fileName) const;
    // The decoded bytes of the file FindFile names, or nullopt.
    std::optional<std::vector<uint8_t>> ReadFile(const std::string& fileName) const;
    // Writes each root to the engine log, one line per root.
    void DumpSearchPath() const;

    const std::vector<std::string>& SearchPaths() const { return m_searchPaths; }
    // Adds a root unless it is already present.
    void AddSearchPath(const std::string& root);

private:
    std::vector<std::string> m_searchPaths;
};

}  // namespace Orv
