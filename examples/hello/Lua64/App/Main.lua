-- The example's entry script: reads a data file, starts a routine that waits across frames,
-- counts frames on the update beat and quits after a few of them.

local frames = 0
local quitAfter = 30

local function onUpdate(dt, unscaledDt)
  frames = frames + 1
  if frames == quitAfter then
    Engine.Debug.Log("hello: " .. frames .. " frames, quitting")
    Engine.Application.Quit()
  end
end

function Main()
  local files = Orv.FileUtils.Instance
  local welcome = files:GetTextFromFile("Data/welcome.txt")
  Engine.Debug.Log("hello: " .. tostring(welcome))

  UpdateBeat:Add(onUpdate)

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
