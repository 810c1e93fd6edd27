#pragma once
// A plain record of a resource file.
#include <string>

namespace Orv {

struct ResFile {
    std::string FullPath;
    std::string FileName;
    bool IsAbsolutePath = false;
    bool Is9Sprite = false;
};

}  // namespace Orv
