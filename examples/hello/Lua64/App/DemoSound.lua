-- Scenes and sound: loads the scene bundle "Scenes/Meadow/Meadow", switches to its scene
-- "Meadow" and logs the switch's progress. The example content ships no audio clip, so it plays
-- no sound.

local Pending = require("App.Pending")
local DemoSound = {}

local function switchToMeadow()
  SceneLoadManager.Instance:LoadAsyncScene("Meadow",
    function(progress)
      Engine.Debug.Log("hello: scene progress " .. string.format("%g", progress))
    end,
    function()
      Engine.Debug.Log("hello: scene switched")
      Pending.Finish("scene")
    end)
end

function DemoSound.Run()
  local loadScene = Orv.AssetsUtils.LoadSceneAsync
  Pending.Begin("scene")
  loadScene("Scenes/Meadow/Meadow", function(bundle)
    if bundle == nil then
      Pending.Finish("scene")
      Engine.Debug.LogWarning("hello: the scene bundle Scenes/Meadow/Meadow is missing; no scene switch")
      return
    end
    switchToMeadow()
  end)
end

return DemoSound
