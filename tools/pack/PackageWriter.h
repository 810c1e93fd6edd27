#pragma once
// Writes an installed package: every regular file below a content folder becomes an entry
// "<prefix><relative path>" of a zip archive, with a directory entry for every folder on the
// way (the prefix folder itself included), in sorted order so that equal folders give equal
// packages. Symbolic links are not followed and not packed.
#include <string>

namespace Orv {

struct PackOptions {
    std::string assetPrefix = "assets/";  // ends with '/'
    bool compress = true;                 // deflate; false stores the bytes
    // A folder packed beside the asset folder, under "resources/": the text resources packaged
    // with the application. Empty: none.
    std::string resourcesFolder;
};

// Packs `folder` into `zipPath`, replacing a file there only when the whole package was
// written. On failure returns false and, when `error` is given, says why.
bool PackFolderToPackage(const std::string& folder, const std::string& zipPath, std::string* error,
                         const PackOptions& options = {});

}  // namespace Orv
