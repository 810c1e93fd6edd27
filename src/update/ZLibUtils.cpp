/*
 * Chains the Base64, gzip and text decoders and reports their failures under one operation name.
 */
#include "ZLibUtils.h"

#include <stdexcept>

#include "files/Base64.h"
#include "files/TextEncoding.h"
#include "update/GzipUtils.h"

namespace Orv {

std::string ZLibUtils::UnzipBase64ToString(const std::string& base64) {
    constexpr const char* kOp = "ZLibUtils.UnzipBase64ToString: ";
    auto packed = Base64Decode(base64);
    if (!packed) throw std::runtime_error(std::string(kOp) + "the text is not valid Base64");
    try {
        return text::DecodeWithByteOrderMark(GzipUtils::Decompress(*packed));
    } catch (const std::runtime_error& e) {
        // The gzip reader names itself; scripts know this operation.
        std::string what = e.what();
        const std::string inner = "GzipUtils.Decompress: ";
        // Strips the prefix only at the very start: "GzipUtils.Decompress: bad data" is raised as
        // "ZLibUtils.UnzipBase64ToString: bad data". Errors from the text decoder pass through
        // here too.
        if (what.rfind(inner, 0) == 0) what.erase(0, inner.size());
        throw std::runtime_error(kOp + what);
    }
}

}  // namespace Orv
