-- Scenes and sound: loads the scene bundle "Scenes/Meadow/Meadow", switches to its scene
-- "Meadow" and logs the switch's progress. The example content ships no audio clip, so it plays
-- no sound.

local DemoSound = {}

local function switchToMeadow()
  SceneLoadManager.Instance:LoadAsyncScene("Meadow",
    function(progress)
      Engine.Debug.Log("hello: scene progress " .. string.format("%g", progress))
    end,
    function()
      Engine.Debug.Log("hello: scene switched")
    end)
end

function DemoSound.Run()
  local loadScene = Orv.AssetsUtils.LoadSceneAsync
  if loadScene == nil then
    Engine.Debug.Log("hello: scene bundles cannot be loaded by this framework build; no scene switch")
    return
  end
  loadScene("Scenes/Meadow/Meadow", function(bundle)
    if bundle == nil then
      Engine.Debug.LogWarning("hello: the scene bundle Scenes/Meadow/Meadow is missing; no scene switch")
      return
    end
    switchToMeadow()
  end)
end

return DemoSound
