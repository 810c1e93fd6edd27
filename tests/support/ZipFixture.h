#pragma once
// Builds small zip archives in code: entries with given names and bytes, in the given order,
// names taken as they are (hostile ones like "../x" or "/abs" included). A name ending with
// '/' makes a directory entry. Tests that use it link PkgConfig::LIBZIP.
//
// RawZip writes what libzip will not: stored entries with hand-made headers, so names may
// repeat, recorded sizes and checksums may lie, several directory records may share one
// entry's data, and names carry no UTF-8 flag.
#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool store = false;    // true: no compression
    bool symlink = false;  // marked as a symbolic link (Unix attributes); bytes are its target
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
        if (e.symlink &&
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16) < 0)
            fail("link " + e.name);
    }
    if (zip_close(za) < 0) fail("close");
}

struct RawEntry {
    std::string name;
    std::string bytes;                     // stored as they are
    std::optional<uint32_t> recordedSize = std::nullopt;  // the size the headers claim (default: the real one)
    std::optional<uint32_t> recordedCrc = std::nullopt;   // the checksum the headers claim (default: the real one)
    int dataOf = -1;  // >= 0: this record points at that earlier entry's header and data
};

inline uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string RawZip(const std::vector<RawEntry>& entries) {
    auto u16 = [](std::string& out, uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::string& out, uint32_t v) {
        u16(out, v & 0xFFFF);
        u16(out, v >> 16);
    };
    std::string body, directory;
    std::vector<uint32_t> offsets;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        const RawEntry& data = e.dataOf >= 0 ? entries.at(static_cast<std::size_t>(e.dataOf)) : e;
        const uint32_t size = data.recordedSize.value_or(static_cast<uint32_t>(data.bytes.size()));
        const uint32_t crc = data.recordedCrc.value_or(Crc32(data.bytes));
        uint32_t offset = 0;
        if (e.dataOf >= 0) {
            offset = offsets.at(static_cast<std::size_t>(e.dataOf));
        } else {
            offset = static_cast<uint32_t>(body.size());
            u32(body, 0x04034b50);
            u16(body, 10);  // version needed
            u16(body, 0);   // flags: no UTF-8 mark
            u16(body, 0);   // stored
            u16(body, 0);
            u16(body, 0x21);  // time, date
            u32(body, crc);
            u32(body, size);
            u32(body, size);
            u16(body, static_cast<uint32_t>(e.name.size()));
            u16(body, 0);
            body += e.name;
            body += e.bytes;
        }
        offsets.push_back(offset);
        u32(directory, 0x02014b50);
        u16(directory, 20);
        u16(directory, 10);
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0x21);
        u32(directory, crc);
        u32(directory, size);
        u32(directory, size);
        u16(directory, static_cast<uint32_t>(e.name.size()));
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u32(directory, 0);
        u32(directory, offset);
        directory += e.name;
    }
    std::string out = body + directory;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, static_cast<uint32_t>(entries.size()));
    u16(out, static_cast<uint32_t>(entries.size()));
    u32(out, static_cast<uint32_t>(directory.size()));
    u32(out, static_cast<uint32_t>(body.size()));
    u16(out, 0);
    return out;
}

inline void WriteRawZip(const std::filesystem::path& path, const std::vector<RawEntry>& entries) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = RawZip(entries);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("WriteRawZip: cannot write " + path.string());
}

// Rewrites the uncompressed size that the headers of the entry `name` record (its local header
// and its directory record), leaving the data alone: an entry that inflates past its claim.
inline void PatchRecordedSize(const std::filesystem::path& path, const std::string& name, uint32_t size) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto get16 = [&](std::size_t at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8; };
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    int patched = 0;
    for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && bytes.compare(at + 30, name.size(), name) == 0 &&
            get16(at + 26) == name.size()) {
            put32(at + 22, size);
            ++patched;
        } else if (bytes.compare(at, 4, "PK\x01\x02") == 0 && bytes.compare(at + 46, name.size(), name) == 0 &&
                   get16(at + 28) == name.size()) {
            put32(at + 24, size);
            ++patched;
        }
    }
    if (patched != 2) throw std::runtime_error("PatchRecordedSize: no single entry " + name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
