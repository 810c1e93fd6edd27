#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "server/AESEncrypt.h"

using Bytes = std::vector<uint8_t>;

namespace {
// Byte forms take a script byte string or byte array and give a byte array.
std::optional<std::string> EncryptText(const std::optional<std::string>& s, const std::string& key) {
    return AESEncrypt::Encrypt(s, key);
}
std::optional<std::string> DecryptText(const std::optional<std::string>& s, const std::string& key) {
    return AESEncrypt::Decrypt(s, key);
}
Bytes EncryptBytes(const Bytes& in, const std::string& key) { return AESEncrypt::Encrypt(in, key); }
Bytes DecryptBytes(const Bytes& in, const std::string& key, int offset) { return AESEncrypt::Decrypt(in, key, offset); }
Bytes DecryptBytes0(const Bytes& in, const std::string& key) { return DecryptBytes(in, key, 0); }

constexpr lua_CFunction kDecryptForms = lua::Overloads<&DecryptText, &DecryptBytes0, &DecryptBytes>;

// The one three-argument form has no rival to be told from, so the bridge would not test its
// types; a wrong one must read like every other mismatch.
int Decrypt(lua_State* L) {
    if (lua_gettop(L) == 3 && !(lua::Is<Bytes>(L, 1) && lua::Is<std::string>(L, 2) && lua::Is<int>(L, 3)))
        lua::ThrowWithTrace(L, "invalid arguments to method: AESEncrypt.Decrypt");
    return kDecryptForms(L);
}
}  // namespace

void AESEncryptWrap::Register(lua::Registrar& r) {
    r.BeginClass<AESEncrypt>("AESEncrypt");
    // Two texts take the text form; a byte array and a text the byte form.
    r.RegFunction("Encrypt", lua::Overloads<&EncryptText, &EncryptBytes>);
    r.RegFunction("Decrypt", lua::Raw<&Decrypt>, lua::MemberKind::Static);
    r.RegFunction("New", lua::New<lua::Ctor<AESEncrypt>>);
    r.EndClass();
}
