/*
 * Chains a named text encoding with Base64 in both directions.
 */
#include "Base64Encrypt.h"

#include <stdexcept>

#include "files/Base64.h"
#include "files/TextEncoding.h"

std::string Base64Encrypt::EncodeBase64(const std::string& code_type, const std::string& code) {
    constexpr const char* kOp = "Base64Encrypt.EncodeBase64: ";
    try {
        return Orv::Base64Encode(Orv::text::Encode(code, code_type));
    } catch (const std::invalid_argument& e) {
        // The two exception types share no base below std::exception, so each is rethrown as its
        // own type and callers can still tell them apart.
        throw std::invalid_argument(kOp + std::string(e.what()));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(kOp + std::string(e.what()));
    }
}

std::string Base64Encrypt::DecodeBase64(const std::string& code_type, const std::string& code) {
    auto bytes = Orv::Base64Decode(code);
    if (!bytes) throw std::runtime_error("Base64Encrypt.DecodeBase64: the text is not valid Base64");
    try {
        return Orv::text::Decode(*bytes, code_type);
    } catch (const std::exception&) {
        // The fallback is the Base64 text as it came in, not the decoded bytes.
        return code;
    }
}
