/*
 * Exposes the two Base64 conversions and a constructor to Lua as the class Base64Encrypt.
 */
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "server/Base64Encrypt.h"

void Base64EncryptWrap::Register(lua::Registrar& r) {
    r.BeginClass<Base64Encrypt>("Base64Encrypt");
    r.RegFunction("EncodeBase64", lua::Function<&Base64Encrypt::EncodeBase64>);
    r.RegFunction("DecodeBase64", lua::Function<&Base64Encrypt::DecodeBase64>);
    r.RegFunction("New", lua::New<lua::Ctor<Base64Encrypt>>);
    r.EndClass();
}
