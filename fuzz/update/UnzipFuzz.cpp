// Any bytes as an archive to extract: opening fails cleanly, or every entry is extracted (or
// refused) into a destination folder, in the order of the walk and by name, and nothing
// appears outside that folder. A link placed below the destination beforehand must not lead
// the extraction out either.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/PackageArchive.h"
#include "update/ZipExtractor.h"

namespace fs = std::filesystem;

namespace {

struct Sandbox {
    fs::path root = fs::temp_directory_path() / ("orv-fuzz-unzip-" + std::to_string(::getpid()));
    fs::path dest = root / "dest";
    fs::path outside = root / "outside";
    Sandbox() { Reset(); }
    void Reset() {
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::create_directories(dest);
        fs::create_directories(outside);
        fs::create_directory_symlink(outside, dest / "link");
    }
};

// Only the destination, the empty folder outside it and the link may exist below the sandbox.
void CheckNothingEscaped(const Sandbox& box) {
    for (const auto& e : fs::directory_iterator(box.root))
        if (e.path() != box.dest && e.path() != box.outside) std::abort();
    if (!fs::is_empty(box.outside)) std::abort();
    if (!fs::is_symlink(box.dest / "link")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Sandbox box;
    std::string reason;
    auto archive = Orv::PackageArchive::TryOpenMemory(std::vector<uint8_t>(data, data + size), "fuzz",
                                                      Orv::EntryNames::Raw, reason);
    if (archive) {
        // A small budget keeps runs short; overlapping entries meet it as they would the real one.
        Orv::ZipExtractor walk(archive, box.dest.string() + "/", Orv::UnzipLimits{}.BudgetFor(size) / 1024 + 4096);
        for (int64_t i = 0; i < archive->EntryCount() && i < 64; ++i) {
            if (auto entry = archive->Entry(i)) {
                (void)walk.Extract(*entry);
                if (auto first = archive->FirstIndexOf(entry->name))
                    if (auto named = archive->Entry(*first)) (void)walk.Extract(*named);
            }
        }
    }
    CheckNothingEscaped(box);
    box.Reset();
    return 0;
}
