// Any bytes through the layer decoder and DESEncrypt: no crash, no endless loop, and a
// failure gives no data (decoder) or the input itself (DESEncrypt byte forms).
#include <cstdlib>
#include <string>

#include "files/ContentKey.h"
#include "files/DESEncrypt.h"
#include "files/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool keyed = [] {
        Orv::ContentKey::Set("fuzzkeyz");
        return true;
    }();
    (void)keyed;
    std::vector<uint8_t> bytes(data, data + size);
    auto decoded = Orv::FileUtils::GetVaildData(bytes);
    // Whatever comes out carries no known marker any more.
    if (decoded && (Orv::FileUtils::IsCompress(*decoded) || Orv::FileUtils::IsEncrypt(*decoded) ||
                    Orv::FileUtils::IsBom(*decoded)))
        std::abort();

    auto input = std::make_shared<std::vector<uint8_t>>(bytes);
    auto out = DESEncrypt::Decrypt(input, "fuzzkeyz", size % 5);
    if (out != input && out->size() > input->size()) std::abort();
    const std::string text(bytes.begin(), bytes.end());
    (void)DESEncrypt::Decrypt(text, "fuzzkeyz");
    if (size < 4096) {
        const std::string cipher = DESEncrypt::Encrypt(text, "fuzzkeyz");
        if (!text.empty() && DESEncrypt::Decrypt(cipher, "fuzzkeyz") != text && DESEncrypt::Decrypt(cipher, "fuzzkeyz") != cipher)
            std::abort();
    }
    return 0;
}
