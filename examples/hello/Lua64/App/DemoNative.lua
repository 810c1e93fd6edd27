-- The example's native services: a dictionary sent to the Java side's "getMetaData", a ping the
-- Java side answers with a reverse call that reaches a script global, a permission request
-- answered from a library thread, and an analytics event. Each logs a "hello: ..." line.

local Pending = require("App.Pending")

local DemoNative = {}

local function metaData()
  local param = Orv.KelDirectoryStringString.New()
  param:Add("key", "channel")
  param:Add("default", "none")
  Engine.Debug.Log("hello: meta data " .. tostring(Orv.DeviceUtil.GetMetaData(param)))
end

-- The Java side answers the ping later, through the native library, by calling this global.
function OnHelloNative(args)
  Engine.Debug.Log("hello: reverse call reached OnHelloNative with reply " .. tostring(args.reply))
  Pending.Finish("native reverse call")
end

local function ping()
  Pending.Begin("native reverse call")
  local d = Std.StringDictionary.New()
  d:Add("from", "hello")
  Orv.NativeBridge.CallStaticVoidMethod("com/orv/hello/Demo", "ping", d)
end

local function permission()
  Pending.Begin("permission")
  Orv.PermissionManager.DidPermissionGranted = Orv.PermissionManager.DidPermissionGrantedDelegate(function()
    Engine.Debug.Log("hello: permission granted")
    Pending.Finish("permission")
  end)
  Orv.PermissionManager.RequestPermission()
end

local function analytics()
  local data = Std.StringDictionary.New()
  data:Add("stage", "1")
  data:Add("result", "won")
  Orv.SDKCenter.GetGameAnalytics():CommitCustomEvent("hello_stage_end", data)
  Engine.Debug.Log("hello: analytics event hello_stage_end sent with " .. data.Count .. " pairs")
end

function DemoNative.Run()
  metaData()
  analytics()
  -- Reverse calls reach the framework once the native bridge has registered its handler, which
  -- the start-up does after "Main" returns: the requests that are answered by one wait a frame.
  Pending.Begin("native start")
  coroutine.start(function()
    coroutine.step(1)
    ping()
    permission()
    Pending.Finish("native start")
  end)
end

return DemoNative
