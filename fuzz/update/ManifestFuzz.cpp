// Any bytes as a manifest, then the manifest compared with itself: a parse either succeeds or
// stops with its format error, never lists more entries than paths, and a manifest lacks
// nothing of itself.
#include <cstdlib>

#include "update/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto m = std::make_shared<Orv::Manifest>();
    try {
        m->Parse(std::span<const uint8_t>(data, size));
    } catch (const Orv::ManifestFormatError&) {
    }
    if (m->List->Count() > m->PathList->Count()) std::abort();
    auto self = Orv::DiffResult::Compare(m.get(), *m);
    if (!self || self->Count() != 0 || self->TotalBytes() != 0) std::abort();
    auto all = Orv::DiffResult::Compare(nullptr, Orv::Manifest());
    if (!all || all->Count() != 0) std::abort();
    Orv::Manifest empty;
    auto fresh = Orv::DiffResult::Compare(&empty, *m);
    if (fresh->Count() > m->List->Count()) std::abort();
    return 0;
}
