-- The example's entry script: reads a data file, starts a routine that waits across frames,
-- counts frames on the update beat and quits after a few of them.

local Pending = require("App.Pending")

local frames = 0
local quitAfter = 30   -- at least this many frames
local giveUpAfter = 3000
local quitting = false

local function onUpdate(dt, unscaledDt)
  frames = frames + 1
  if quitting or frames < quitAfter then return end
  if Pending.Empty() then
    quitting = true
    Engine.Debug.Log("hello: " .. frames .. " frames, quitting")
    Engine.Application.Quit()
  elseif frames >= giveUpAfter then
    quitting = true
    Engine.Debug.LogWarning("hello: still waiting for " .. Pending.Describe() .. "; quitting")
    Engine.Application.Quit()
  end
end

-- A script callback on a framework member: set it, let the framework fire it, then remove it
-- and put the application root's own handler back.
local function watchUpdateFinish()
  local updates = Orv.UpdateManager.Instance
  local rootHandler = updates.OnPostUpdateFinishCallback
  local function onFinish()
    Engine.Debug.Log("hello: the update callback fired")
    updates.OnPostUpdateFinishCallback = updates.OnPostUpdateFinishCallback - onFinish
    assert(updates.OnPostUpdateFinishCallback == nil)
    updates.OnPostUpdateFinishCallback = rootHandler
  end
  updates.OnPostUpdateFinishCallback = Orv.UpdateManager.OnPostUpdateFinish(onFinish)
  updates:PostUpdateFinish()
end

function Main()
  require("App.DemoServices").Run()
  local files = Orv.FileUtils.Instance
  local welcome = files:GetTextFromFile("Data/welcome.txt")
  Engine.Debug.Log("hello: " .. tostring(welcome))
  require("App.DemoContent").Run()

  UpdateBeat:Add(onUpdate)
  require("App.DemoAssets").Run()
  watchUpdateFinish()
  require("App.DemoSound").Run()
  require("App.PoolDemo").Run()
  require("App.DemoWidgets").Run()
  require("App.DemoViews").Run()
  require("App.DemoServer").Run()
  require("App.DemoCompression").Run()
  require("App.DemoText").Run()
  require("App.DemoTextWidgets").Run()
  require("App.DemoTransfers").Run()
  require("App.DemoCapture").Run()
  require("App.DemoSurface").Run()
  require("App.DemoNative").Run()
  require("App.DemoShareAds").Run()
  require("App.DemoPresentation").Run()
  require("App.DemoUi").Run()
  require("App.DemoUnzip").Run()
  require("App.DemoSilentUpdate").Run()
  require("App.DemoAccount").Run()
  require("App.DemoWebView").Run()
  require("App.DemoTiles").Run()
  require("App.DemoAnimation").Run()
  require("App.DemoGif").Run()
  require("App.DemoTouch").Run()
  require("App.DemoCharacter").Run()
  require("App.DemoEffects").Run()
  require("App.DemoHandlers").Run()
  require("App.DemoMapView").Run()
  require("App.DemoPages").Run()
  require("App.DemoTimeline").Run()
  require("App.DemoBook").Run()

  coroutine.start(function()
    Engine.Debug.Log("hello: routine started")
    coroutine.wait(0.1)
    Engine.Debug.Log("hello: routine waited 0.1 s")
    coroutine.step(2)
    Engine.Debug.Log("hello: routine done two frames later")
  end)
end

function OnAppQuit()
  Engine.Debug.Log("hello: quit after " .. frames .. " frames")
end
