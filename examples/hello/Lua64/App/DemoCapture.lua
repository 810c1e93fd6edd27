-- The UI root: a capture of the screen to a PNG in the writable folder, announced once the
-- file is written.

local Pending = require("App.Pending")
local DemoCapture = {}

local kFile = "hello_capture.png"

function DemoCapture.Run()
  local root = UIRoot2d.GetInstance()
  if root == nil then
    Engine.Debug.LogWarning("hello: no UI root; no capture")
    return
  end
  Pending.Begin("capture")
  root:CaptureScreen(kFile, function()
    local path = Orv.FileUtils.Instance:GetWritablePath() .. "/" .. kFile
    Engine.Debug.Log("hello: captured the screen to " .. kFile .. ", file there: " ..
      tostring(Orv.FileUtils.Instance:IsFileExists(path)))
    Pending.Finish("capture")
  end)
end

return DemoCapture
