/*
 * Prepares a separate disk layout for each test and builds the encoded bytes that the suites feed
 * to the decoder. The fixture points the engine at a writable folder and a package path, but a
 * suite must write the package itself before it reads from it. Each layer builder puts a
 * three-byte marker before its body and returns plain bytes, so nested calls give nested layers,
 * with the outermost call first in the data.
 */
#pragma once
// Shared set-up for the file-access suites: a temporary writable folder and an installed
// package built in code, plus builders for layered content.
#include <gtest/gtest.h>
#include <lz4.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "ZipFixture.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "files/DESEncrypt.h"
#include "files/FileUtils.h"

namespace filestest {

using Bytes = std::vector<uint8_t>;

inline Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline Bytes Cat(std::initializer_list<uint8_t> marker, const Bytes& body) {
    Bytes out(marker);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
inline Bytes Bom(const Bytes& inner) { return Cat({0xEF, 0xBB, 0xBF}, inner); }
inline Bytes Lz4Block(const Bytes& inner) {
    // compressBound gives the worst-case size, so the compressor has room for data that does not
    // shrink. The buffer is then cut to the bytes used. A raw block does not record its decoded
    // length.
    std::string out(LZ4_compressBound(static_cast<int>(inner.size())), '\0');
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(inner.data()), out.data(),
                                       static_cast<int>(inner.size()), static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(n));
    return B(out);
}
inline Bytes Lz4(const Bytes& inner) { return Cat({0xBB, 0xBF, 0xEF}, Lz4Block(inner)); }
inline Bytes Des(const Bytes& inner, const std::string& key) {
    // The result is dereferenced at once, so the key must be one that TryEncrypt accepts.
    return Cat({0xBF, 0xBB, 0xEF}, *DESEncrypt::TryEncrypt(inner, key));
}

// A writable folder "data" and a package "game.apk" inside one temporary folder.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetConsoleEcho(false);
        engine::Application::SetPersistentDataPath(Writable());
        std::filesystem::create_directories(Writable());
        engine::Application::SetPackage(PackagePath(), "assets/");
    }
    std::string Writable() const { return (m_tmp / "data").string(); }
    std::string PackagePath() const { return (m_tmp / "game.apk").string(); }
    std::string PackageFolder() const { return engine::Application::streamingAssetsPath(); }
    void WritePackage(const std::vector<testsupport::ZipEntry>& entries) { testsupport::WriteZip(PackagePath(), entries); }
    std::filesystem::path WriteFile(const std::string& rel, const std::string& bytes) { return m_tmp.Write(rel, bytes); }
    testsupport::TempDir m_tmp;
};

}  // namespace filestest
