-- The example's use of the game server channel. With ORV_EXAMPLE_SERVER ("host:port") set, it
-- logs in, sends an LZ4-flagged command (and, when ORV_EXAMPLE_KEY gives the game's AES key, an
-- encrypted one as well) and logs a "hello: server ..." line for each answer table; without
-- it, it logs that it skipped.

local Pending = require("App.Pending")

local DemoServer = {}

-- A table's pairs as "k=v" in key order, nested tables in braces.
local function describe(t)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = tostring(k) end
  table.sort(keys)
  local parts = {}
  for _, k in ipairs(keys) do
    local v = t[k]
    if v == nil then v = t[tonumber(k)] end
    parts[#parts + 1] = k .. "=" .. (type(v) == "table" and "{" .. describe(v) .. "}" or tostring(v))
  end
  return table.concat(parts, " ")
end

function DemoServer.Run()
  local address = os.getenv("ORV_EXAMPLE_SERVER")
  if address == nil or address == "" then
    Engine.Debug.Log("hello: server demo skipped (ORV_EXAMPLE_SERVER is not set)")
    return
  end
  local host, port = address:match("^(.+):(%d+)$")
  if host == nil then
    Engine.Debug.LogWarning("hello: ORV_EXAMPLE_SERVER should be host:port, got " .. address)
    return
  end
  local key = os.getenv("ORV_EXAMPLE_KEY")
  local encrypted = key ~= nil and key ~= ""
  -- The key is the game's setting; with one set, every command goes encrypted.
  if encrypted then Orv.RPCClient.aesKey = key end

  Pending.Begin("server")
  local client = Orv.RPCClient.New()
  local expected, answers = encrypted and 2 or 1, 0
  local function done()
    client:Destory()
    Pending.Finish("server")
  end
  local function send(cmd, params)
    local data = Orv.RPCData.New()
    data.Cmd = cmd
    data:FromTable(params)
    client:SendData(data)
  end

  client.onConnectResult = Orv.RPCClient.OnConnectResult(function(ok)
    Engine.Debug.Log("hello: server connected " .. tostring(ok))
    if not ok then return Pending.Finish("server") end
    local custom = Orv.RPCData.New()
    custom:FromTable({ client = "hello" })
    client:Login("alice", "pw", "TestZone", custom)
  end)
  client.onLoginResult = Orv.RPCClient.OnLoginResult(function(ok, data)
    Engine.Debug.Log("hello: server login " .. tostring(ok) .. (ok and "" or " " .. tostring(data.ErrorMessage)))
    if not ok then return done() end
    send("hero.equip", { lz4 = true, slot = 3, name = "sword", tags = { "sharp", "old" } })
    if encrypted then send("hero.secret", { aes = true, code = 7 }) end
  end)
  client.onOneRPCDataFinish = Orv.RPCClient.OnOneRPCDataFinish(function(data)
    if data.Cmd == "login" then return end
    Engine.Debug.Log("hello: server answer " .. tostring(data.Cmd) .. " " .. describe(data:ToTable()))
    answers = answers + 1
    if answers == expected then done() end
  end)
  client.onDisconnect = Orv.RPCClient.OnDisconnect(function()
    Engine.Debug.LogWarning("hello: server connection lost")
    Pending.Finish("server")
  end)
  client:Connect(host, tonumber(port))
end

return DemoServer
