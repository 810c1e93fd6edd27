-- The example's use of the compression and crypto helpers: unpacks a shipped text that is
-- Base64 of gzip data, runs a text through AES and back, and a text through Base64 and back,
-- each logged as a "hello: ..." line.

local DemoCompression = {}

local function unpackShippedText()
  local packed = Orv.FileUtils.Instance:GetTextFromFile("Data/packed.txt")
  Engine.Debug.Log("hello: unzipped '" .. Orv.ZLibUtils.UnzipBase64ToString(packed) .. "'")
end

local function aesRoundTrip()
  -- A demo key: the server channel's real key is set by the game's scripts at run time.
  local key = "example-key-0016"
  local cipher = AESEncrypt.Encrypt("a secret for the server", key)
  local plain = AESEncrypt.Decrypt(cipher, key)
  Engine.Debug.Log("hello: aes " .. cipher .. " -> '" .. plain .. "'")
  local ok, err = pcall(AESEncrypt.Decrypt, cipher, "another-key-0016")
  Engine.Debug.Log("hello: aes with a wrong key fails: " .. tostring(not ok and err:find("bad padding", 1, true) ~= nil))
end

local function base64Pair()
  local encoded = Base64Encrypt.EncodeBase64("utf-8", "h\195\169llo")
  Engine.Debug.Log("hello: base64 " .. encoded .. " -> '" .. Base64Encrypt.DecodeBase64("utf-8", encoded) .. "'")
end

function DemoCompression.Run()
  unpackShippedText()
  aesRoundTrip()
  base64Pair()
end

return DemoCompression
