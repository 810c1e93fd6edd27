// Any bytes as a typed object or array: decoding either succeeds or throws sfs::Error; what
// decodes encodes, and its encoding decodes to an equal value; the texts never fail.
#include <cstdint>
#include <cstdlib>

#include "sfs/Data.h"

namespace {

template <class T>
void RoundTrip(const uint8_t* data, size_t size) {
    std::shared_ptr<T> value;
    try {
        value = T::NewFromBinaryData(data, size);
    } catch (const sfs::Error&) {
        return;
    }
    const std::vector<uint8_t> bytes = value->ToBinary();
    const auto again = T::NewFromBinaryData(bytes);
    if (!(*again == *value) || again->ToBinary() != bytes) std::abort();
    (void)value->ToJson();
    (void)value->GetDump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RoundTrip<sfs::SFSObject>(data, size);
    RoundTrip<sfs::SFSArray>(data, size);
    return 0;
}
