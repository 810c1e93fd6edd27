-- The example's UI utilities: a panel made by the UI factory under the root layer with a button
-- that has no image, and a reward fly-out reached by name whose arrivals are counted, each a
-- "hello: ..." line.

local DemoUi = {}

function DemoUi.Run()
  local H = Orv.UIHelper
  local root = UIRoot2d.GetInstance()
  local half = Vector2.New(0.5, 0.5)
  local panel = H.CreateImage("HelloPanel", Color.New(0, 0, 0, 0.5), Vector2.New(400, 300), half, half, half,
                              Vector3.New(0, 0, 0), root.rootLayer.transform)
  local ok = H.CreateButton("HelloOk", Color.New(0, 0, 0, 0), Vector2.New(120, 40), half, half, half,
                            Vector3.New(0, -100, 0), panel.transform)
  Engine.Debug.Log("hello: UIHelper panel " .. panel.name .. " with button " .. ok.name)

  -- An emitter made on the spot (content would bring a template with its tuning values).
  local tmpl = Orv.AssetsUtils.NewGameObject("HelloEmitter", "RectTransform", "Image", "RewardEmitter")
  tmpl:SetActive(false)
  local arrivals = 0
  local show = Bridge.Reflection.GetStaticMethod("RewardEmitter", "ShowFromUI")
  show(tmpl, nil, root.uiCamera, Vector3.New(0, 0, 0), Vector3.New(200, 200, 0), nil, nil,
       function(n)
         arrivals = arrivals + 1
         if arrivals == 8 then Engine.Debug.Log("hello: reward arrivals " .. arrivals) end
       end,
       function(total) Engine.Debug.Log("hello: reward fly-out of " .. total) end)
end

return DemoUi
