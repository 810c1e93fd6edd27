#pragma once
// Builds small zip archives in code: entries with given names and bytes, in the given order,
// names taken as they are (hostile ones like "../x" or "/abs" included). A name ending with
// '/' makes a directory entry. Tests that use it link PkgConfig::LIBZIP.
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool store = false;  // true: no compression
};

inline void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) throw std::runtime_error("WriteZip: cannot create " + path.string());
    auto fail = [&](const std::string& what) {
        std::string why = what + ": " + zip_strerror(za);
        zip_discard(za);
        throw std::runtime_error("WriteZip: " + why);
    };
    for (const auto& e : entries) {
        if (!e.name.empty() && e.name.back() == '/') {
            if (zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_RAW) < 0) fail("folder " + e.name);
            continue;
        }
        // The source reads from `entries`, which outlives zip_close below.
        zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        if (!src) fail("source " + e.name);
        const zip_int64_t index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(src);
            fail("entry " + e.name);
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(za) < 0) fail("close");
}

}  // namespace testsupport
