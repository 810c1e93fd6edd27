#include "files/DESEncrypt.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Bytes = std::vector<uint8_t>;

namespace {
// Byte forms: a script byte string or byte array in, a byte array out. On a failure the result
// holds the input bytes unchanged.
Bytes EncryptBytes(const Bytes& in, const std::string& key, int offset) {
    return *DESEncrypt::Encrypt(std::make_shared<Bytes>(in), key, offset);
}
Bytes DecryptBytes(const Bytes& in, const std::string& key, int offset) {
    return *DESEncrypt::Decrypt(std::make_shared<Bytes>(in), key, offset);
}
Bytes EncryptBytes0(const Bytes& in, const std::string& key) { return EncryptBytes(in, key, 0); }
Bytes DecryptBytes0(const Bytes& in, const std::string& key) { return DecryptBytes(in, key, 0); }
// Text forms: a null text comes back null, as "" comes back "".
std::optional<std::string> EncryptText(const std::optional<std::string>& s, const std::string& key) {
    if (!s) return std::nullopt;
    return DESEncrypt::Encrypt(*s, key);
}
std::optional<std::string> DecryptText(const std::optional<std::string>& s, const std::string& key) {
    if (!s) return std::nullopt;
    return DESEncrypt::Decrypt(*s, key);
}
}  // namespace

void DESEncryptWrap::Register(lua::Registrar& r) {
    r.BeginClass<DESEncrypt>("DESEncrypt");
    // With two arguments the text form wins when both are texts; otherwise the byte form.
    r.RegFunction("Encrypt", lua::Overloads<&EncryptText, &EncryptBytes0, &EncryptBytes>);
    r.RegFunction("Decrypt", lua::Overloads<&DecryptText, &DecryptBytes0, &DecryptBytes>);
    r.RegFunction("New", lua::New<lua::Ctor<DESEncrypt>>);
    r.EndClass();
}
