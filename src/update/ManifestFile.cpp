// The manifest's file side: parsing by path through the file access, and deleting its file.
#include <filesystem>

#include "files/FileUtils.h"
#include "update/Manifest.h"

namespace Orv {

void Manifest::Parse(const std::string& path) {
    Path = path;
    auto bytes = FileUtils::Instance()->GetDataFromFile(path);
    if (!bytes || bytes->empty()) return;
    ParseFrom(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path);
}

void Manifest::DeleteFile() {
    if (!Path || Path->empty()) return;
    std::error_code ec;
    if (std::filesystem::is_regular_file(*Path, ec)) std::filesystem::remove(*Path);
}

}  // namespace Orv
