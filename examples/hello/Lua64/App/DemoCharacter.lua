-- The example's layered character and short movie: a portrait shows the character "Hero" with
-- its motion "wave" in its camera's render texture, and a movie of the package plays by name
-- on a camera of its own, its end logged. Each step is a "hello: ..." line.

local Pending = require("App.Pending")
local DemoCharacter = {}

local function underApp(go)
  -- Under the application's object, which outlives the example's scene switch.
  local app = Engine.GameObject.Find("GameApplication")
  if app then go.transform:SetParent(app.transform, false) end
end

local function showCharacter()
  local assets = Orv.AssetsUtils
  local portrait = assets.NewGameObject(assets.Load("UI/Portrait/Portrait"), false)
  underApp(portrait)
  local player = portrait:GetComponent("Live2dPlayer")
  -- Asked before the player starts: carried out, in this order, when it starts.
  player:Play("Live2d/Hero")
  player:UpdateMotion("Live2d/wave")
  Pending.Begin("character")
  coroutine.start(function()
    coroutine.step(3)
    local texture = portrait:GetComponent("RawImage").texture
    Engine.Debug.Log("hello: character Hero shown in a " .. texture.width .. " x " .. texture.height .. " render texture")
    Pending.Finish("character")
  end)
end

local function playMovie()
  local camera = Orv.AssetsUtils.NewGameObject("MovieCamera", "Camera", "MoviePlayBehaviour")
  underApp(camera)
  local movie = camera:GetComponent("MoviePlayBehaviour")
  movie.endMovieCallback = Std.Action(function()
    Engine.Debug.Log("hello: movie intro ended")
    Pending.Finish("movie")
  end)
  Pending.Begin("movie")
  movie:PlayByUrl("Movies/intro.video.json")
  Engine.Debug.Log("hello: movie intro playing")
end

function DemoCharacter.Run()
  -- The first scene's cameras are enabled once the scene has been built: the portrait's
  -- player, which sizes its camera by the main camera, is made a frame later.
  Pending.Begin("character")
  coroutine.start(function()
    coroutine.step(1)
    showCharacter()
    Pending.Finish("character")
  end)
  playMovie()
end

return DemoCharacter
