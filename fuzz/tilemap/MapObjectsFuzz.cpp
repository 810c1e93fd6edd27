// The map-object file reader and its vector texts over arbitrary text: records or none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "presentation/MapObjectScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto records = Orv::ReadMapObjectData(text)) {
        for (const auto& r : records->mapObjects)
            if (r) {
                Orv::ParseVectorText(r->lp);
                Orv::ParseVectorText(r->ls);
            }
        Orv::WriteMapObjectData(*records);
    }
    const auto v = Orv::ParseVectorText(text);
    Orv::VectorText(v);
    Orv::RectText({v.x, v.y, v.z, v.x});
    return 0;
}
