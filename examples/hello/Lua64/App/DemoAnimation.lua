-- The example's animated panel: a popup from the bundles is shown by its animator control,
-- hidden once its show has ended, and each step is logged as a "hello: ..." line.

local Pending = require("App.Pending")
local DemoAnimation = {}

function DemoAnimation.Run()
  local assets = Orv.AssetsUtils
  local popup = assets.NewGameObject(assets.Load("UI/Popup/Popup"), false)
  -- Under the application's object, which outlives the example's scene switch.
  local app = Engine.GameObject.Find("GameApplication")
  if app then popup.transform:SetParent(app.transform, false) end
  local ctrl = popup:GetComponent("AnimatorCtrl")
  ctrl.OnShowStart = AnimatorCtrl.OnShowStartDelegate(function() Engine.Debug.Log("hello: popup show started") end)
  ctrl.OnEventCall = function(text) Engine.Debug.Log("hello: popup event " .. tostring(text)) end
  ctrl.OnShowEnd = function()
    Engine.Debug.Log("hello: popup shown")
    ctrl:StartHideAnim()
  end
  ctrl.OnHideEnd = function()
    Engine.Debug.Log("hello: popup hidden")
    Pending.Finish("popup")
  end
  Pending.Begin("popup")
  -- A hide asked while the show runs is dropped.
  ctrl:StartShowAnim()
  ctrl:StartHideAnim()
end

return DemoAnimation
