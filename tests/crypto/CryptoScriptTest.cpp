// AESEncrypt and Base64Encrypt from scripts: the forms picked by argument count and type, the
// byte-array results, and the error texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LuaHarness.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"

namespace {

// Each test gets its own Lua state with the classes bound before its script runs. Bind registers
// them in that state; DelegateFactory::Init takes no state.
testsupport::LuaHarness BoundLua() {
    return testsupport::LuaHarness([](lua::State& s) {
        Orv::LuaBinder::Bind(s);
        Orv::DelegateFactory::Init();
    });
}

TEST(CryptoScript, AesFormsByArgumentCountAndType) {
    auto lua = BoundLua();
    // The five numbers spell "hello", which is padded to one block, hence byte[16] for the cipher
    // and byte[5] after decrypting. Encrypting the decrypted bytes again gives the same cipher,
    // because the mode uses no random value. "HDR" is three bytes, so the cipher starts at offset
    // 3; 3.9 must be cut to 3, as rounding it to 4 would leave 15 bytes and raise.
    lua.Run(R"(
        local key = "0123456789abcdef"
        -- Two texts: the text form.
        local c = AESEncrypt.Encrypt("hello", key)
        expect_eq(c, "Z0x+8454yr2c7JwSWCOmOQ==")
        expect_eq(AESEncrypt.Decrypt(c, key), "hello")
        expect_eq(AESEncrypt.Encrypt("", ""), "")
        expect_eq(AESEncrypt.Encrypt(nil, ""), nil)
        expect_eq(AESEncrypt.Decrypt(nil, "short"), nil)
        -- A byte array (or a table of bytes) and a text: the byte form, giving a byte array.
        local cipher = AESEncrypt.Encrypt({104, 101, 108, 108, 111}, key)
        expect_eq(tostring(cipher), "byte[16]")
        expect_eq(AESEncrypt.Encrypt(AESEncrypt.Decrypt(cipher, key), key):ToBytes(), cipher:ToBytes())
        expect_eq(AESEncrypt.Decrypt(cipher, key):ToBytes(), "hello")
        -- Three arguments: the byte form with an offset, from a byte string too; the fraction is dropped.
        local framed = "HDR" .. cipher:ToBytes()
        expect_eq(AESEncrypt.Decrypt(framed, key, 3.9):ToBytes(), "hello")
        expect_eq(tostring(AESEncrypt.Decrypt(framed, key, 3)), "byte[5]")
        expect_eq(tostring(AESEncrypt.New()), "AESEncrypt")
    )");
}

TEST(CryptoScript, AesMismatchesAndFailuresRaise) {
    auto lua = BoundLua();
    // The first two loops hold calls that fit no form, by count or by type, and these have to fail
    // with the method's name before any cipher work. Numbers are not turned into texts, so 1, 12
    // and 5 are refused. The calls after the loops do fit a form and fail inside the method
    // instead: the 11-byte key has no valid size, and offset 99 lies past the 16 bytes of cipher.
    // expect_error hands back the message, and find is given true so that the key is searched for
    // as plain text, not as a pattern.
    lua.Run(R"(
        local key = "0123456789abcdef"
        local cipher = AESEncrypt.Encrypt({1, 2, 3}, key)
        for _, call in ipairs({
            function() AESEncrypt.Encrypt("a", key, 0) end,
            function() AESEncrypt.Encrypt(cipher, key, 0) end,
            function() AESEncrypt.Encrypt("a") end,
            function() AESEncrypt.Encrypt(1, key) end,
            function() AESEncrypt.Encrypt("a", 12) end,
        }) do
            expect_error(call, "invalid arguments to method: AESEncrypt.Encrypt")
        end
        for _, call in ipairs({
            function() AESEncrypt.Decrypt(cipher) end,
            function() AESEncrypt.Decrypt(cipher, key, "x") end,
            function() AESEncrypt.Decrypt(5, key, 0) end,
            function() AESEncrypt.Decrypt(cipher, {}, 0) end,
            function() AESEncrypt.Decrypt(cipher, key, 0, 0) end,
        }) do
            expect_error(call, "invalid arguments to method: AESEncrypt.Decrypt")
        end
        -- Unlike DES, failures raise, and the text names no key.
        local e = expect_error(function() AESEncrypt.Encrypt("secret text", "MyHiddenKey") end, "16, 24 or 32 bytes")
        assert(not e:find("MyHiddenKey", 1, true), e)
        expect_error(function() AESEncrypt.Decrypt(cipher, key, 99) end, "outside the array")
        expect_error(function() AESEncrypt.Decrypt(cipher, "fedcba9876543210") end, "bad padding")
        expect_error(function() AESEncrypt.Decrypt("%%%", key) end, "not valid Base64")
    )");
}

TEST(CryptoScript, Base64EncryptFromScripts) {
    auto lua = BoundLua();
    // Lua writes the escapes in decimal, so \195\169 are the two UTF-8 bytes c3 a9. An unknown
    // encoding gives the Base64 text back when decoding but raises when encoding, the same
    // difference the C++ tests hold to.
    lua.Run(R"(
        expect_eq(Base64Encrypt.EncodeBase64("utf-8", "hello"), "aGVsbG8=")
        expect_eq(Base64Encrypt.DecodeBase64("utf-8", "aGVsbG8="), "hello")
        expect_eq(Base64Encrypt.DecodeBase64("UTF-16LE", Base64Encrypt.EncodeBase64("UTF-16LE", "h\195\169")), "h\195\169")
        expect_eq(Base64Encrypt.DecodeBase64("no-such-encoding", "aGVsbG8="), "aGVsbG8=")
        expect_error(function() Base64Encrypt.DecodeBase64("utf-8", "not base64!") end, "not valid Base64")
        expect_error(function() Base64Encrypt.EncodeBase64("no-such-encoding", "x") end, "unknown text encoding")
        expect_eq(tostring(Base64Encrypt.New()), "Base64Encrypt")
    )");
}

}  // namespace
