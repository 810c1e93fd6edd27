-- The example's timeline: a two-track timeline from the bundles ("TimeLines/Intro") bound by the
-- table "Static/timelinecfg.json" to children of a TimelineCtrl's object, then played to its
-- end on the game clock. Logs "hello: ..." lines.

local Pending = require("App.Pending")

local DemoTimeline = {}

local function child(parent, name)
  local go = Orv.AssetsUtils.NewGameObject(name, "RectTransform")
  go.transform:SetParent(parent.transform, false)
  return go
end

local function start()
  local holder = Orv.AssetsUtils.NewGameObject("TimelineHolder", "RectTransform", "PlayableDirector", "TimelineCtrl")
  local stage = child(holder, "Stage")
  child(stage, "Hero")
  child(stage, "Cam")
  local ctrl = holder:GetComponent("TimelineCtrl")
  local director = holder:GetComponent("PlayableDirector")
  ctrl:Switch("Intro")
  ctrl:Rebind("Intro")
  -- A unit over the same director and cache reads the timeline's tracks back.
  local unit = TimelineUnit.New()
  unit.playables = ctrl.playables
  unit:Init(director)
  unit:Switch("Intro")
  local names = {}
  for _, track in ipairs({"Hero", "Camera"}) do
    local bound = director:GetGenericBinding(unit.bindings:Get(track).sourceObject)
    names[#names + 1] = track .. "->" .. (bound and bound.name or "none")
  end
  Engine.Debug.Log("hello: timeline Intro bound " .. table.concat(names, ", "))
  ctrl:Play("Intro")
  local began = Engine.Time.time
  coroutine.start(function()
    while director.state == 1 do coroutine.step() end
    Engine.Debug.Log(string.format("hello: timeline Intro of %.1f s ended after %.1f s", director.duration,
      Engine.Time.time - began))
    Pending.Finish("timeline")
  end)
end

-- After the example's scene switch, which replaces the scene's objects.
function DemoTimeline.Run()
  Pending.Begin("timeline")
  coroutine.start(function()
    while Pending.names["scene"] do coroutine.step() end
    start()
  end)
end

return DemoTimeline
