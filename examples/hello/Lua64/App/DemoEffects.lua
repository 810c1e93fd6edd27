-- The example's effects: a camera's glitch transition and ripple, a flip-book of two sprites played once, a particle burst that
-- destroys itself when its systems stop, a tutorial spotlight (its own "Canvas" and a Guide
-- closing onto a button) and a GIF read from the package by address, each logged as a
-- "hello: ..." line.

local Pending = require("App.Pending")
local DemoEffects = {}

local assets = Orv.AssetsUtils

-- Calls step(frame) every frame until it returns true.
local function everyFrame(name, step)
  local frame = 0
  local function tick()
    frame = frame + 1
    if step(frame) then
      UpdateBeat:Remove(tick)
      Pending.Finish(name)
    end
  end
  Pending.Begin(name)
  UpdateBeat:Add(tick)
end

local function underApp(go)
  local app = Engine.GameObject.Find("GameApplication")
  if app then go.transform:SetParent(app.transform, false) end
  return go
end

local function flipBook()
  local go = underApp(assets.NewGameObject(assets.Load("UI/Effects/FlipBook"), false))
  local book = go:GetComponent("FrameImge")
  local star = assets.LoadSprite("UI/Icons/Items/star")
  local gem = assets.LoadSpriteFromAltas("UI/Icons/Items/gem")
  for _, s in ipairs({star, gem, star, gem}) do book:AddSprite(s) end
  book:SetUp()
  book:Play()
  local image = go:GetComponent("Image")
  local shown, last = {}, nil
  everyFrame("flipbook", function(frame)
    local sprite = image.sprite
    local name = sprite and sprite.name or "none"
    if name ~= last then shown[#shown + 1] = name; last = name end
    if frame < 40 then return false end
    Engine.Debug.Log("hello: flip-book showed " .. table.concat(shown, " ") .. " at " .. book.fps .. " fps, once")
    return true
  end)
end

local function burst()
  underApp(assets.NewGameObject(assets.Load("UI/Effects/Burst"), false))
  everyFrame("burst", function(frame)
    if Engine.GameObject.Find("Burst") ~= nil and frame < 200 then return false end
    Engine.Debug.Log("hello: particle burst destroyed itself: " .. tostring(Engine.GameObject.Find("Burst") == nil))
    return true
  end)
end

local function tutorial()
  local go = underApp(assets.NewGameObject(assets.Load("UI/Effects/Tutorial"), false))
  local spot = Engine.GameObject.Find("Spotlight")
  local image = spot:GetComponent("Image")
  Engine.Debug.Log("hello: tutorial " .. go.name .. " with its " .. Engine.GameObject.Find("Canvas").name ..
                   ", guide " .. tostring(spot:GetComponent("Guide") ~= nil) ..
                   ", spotlight material " .. image.material.shaderName)
end

local function gifFromPackage()
  local go = underApp(assets.NewGameObject(assets.Load("UI/Gif/GifFromUrl"), false))
  local gif = go:GetComponent("UniGifImage")
  gif:SetGifFromUrl("Data/spinner.gif", true)
  everyFrame("gif-url", function(frame)
    if gif.nowState < 2 and frame < 300 then return false end
    Engine.Debug.Log(string.format("hello: GIF from the package %d x %d, loop count %d, state %d",
                                   gif.width, gif.height, gif.loopCount, gif.nowState))
    return true
  end)
end

-- A camera whose glitch transition runs half a second with a callback, then a ripple from
-- the point in front of it, which ends by itself after about two seconds.
local function cameraEffects()
  local go = underApp(assets.NewGameObject(assets.Load("UI/Effects/EffectCamera"), false))
  local glitch = go:GetComponent("CombineTest")
  local ripple = go:GetComponent("WaterWaveEffect")
  local glitchDone, rippleStarted = false, false
  glitch:SetCustom(0.5, Std.Action(function()
    glitchDone = true
    Engine.Debug.Log("hello: glitch transition finished, enabled " .. tostring(glitch.enabled))
  end))
  glitch.enabled = true
  everyFrame("camera-effects", function(frame)
    if glitchDone and not rippleStarted then
      rippleStarted = true
      ripple.enabled = true
      return false
    end
    if frame >= 400 then
      Engine.Debug.LogWarning("hello: camera effects still running")
      return true
    end
    if not rippleStarted or ripple.enabled then return false end
    Engine.Debug.Log(string.format("hello: ripple ended by itself, wave speed %.1f", ripple.waveSpeed))
    return true
  end)
end

function DemoEffects.Run()
  cameraEffects()
  flipBook()
  burst()
  tutorial()
  gifFromPackage()
end

return DemoEffects
