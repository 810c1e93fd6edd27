// Any bytes as the installed package: opening fails cleanly or the reader indexes, reads and
// copies its folders without a crash, and nothing is written outside the destination.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "files/ApkReader.h"

namespace fs = std::filesystem;

namespace {

struct Sandbox {
    fs::path root = fs::temp_directory_path() / ("orv-fuzz-" + std::to_string(::getpid()));
    fs::path package = root / "game.apk";
    fs::path writable = root / "data";
    Sandbox() {
        fs::create_directories(writable);
        engine::Debug::SetLogEnabled(false);
        engine::Application::SetPersistentDataPath(writable.string());
        engine::Application::SetPackage(package.string(), "assets/");
    }
};

// Only the package and the writable folder may exist below the sandbox.
void CheckNothingEscaped(const Sandbox& box) {
    for (const auto& e : fs::directory_iterator(box.root))
        if (e.path() != box.package && e.path() != box.writable) std::abort();
}

void Exercise(Orv::ApkReader& reader, const Sandbox& box) {
    auto archive = Orv::PackageArchive::Open(box.package.string());
    for (int64_t i = 0; i < archive->EntryCount() && i < 64; ++i) {
        auto entry = archive->Entry(i);
        if (!entry || entry->name.rfind("assets/", 0) != 0) continue;
        const std::string logical = entry->name.substr(7);
        try {
            if (reader.Contains(logical)) (void)reader.ReadAll(logical);
            if (entry->isDirectory) (void)reader.CopyDirectory(logical, "out");
            else (void)reader.CopyFile(logical, "file.bin");
        } catch (const std::exception&) {
            // Corrupt data and refused writes surface as exceptions; that is the contract.
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Sandbox box;
    {
        std::ofstream out(box.package, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        auto reader = Orv::ApkReader::Open(box.package.string());
        Exercise(*reader, box);
    } catch (const std::runtime_error&) {
        // Not a readable archive: the construction fails, naming the file.
    }
    CheckNothingEscaped(box);
    std::error_code ec;
    fs::remove_all(box.writable, ec);
    fs::create_directories(box.writable, ec);
    return 0;
}
