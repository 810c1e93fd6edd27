-- The example's UI utilities: a panel made by the UI factory under the root layer with a button
-- that has no image, content's radar panel (five axes, a greyed button, a skeleton graphic that
-- fades once its animation completes), and a reward fly-out reached by name whose arrivals are
-- counted, each a "hello: ..." line.

local Pending = require("App.Pending")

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

  -- Content's radar panel: five axes, a greyed button and a skeleton graphic.
  local radarPanel = Orv.AssetsUtils.NewGameObject(Orv.AssetsUtils.Load("UI/Radar/Radar"), false)
  radarPanel.transform:SetParent(panel.transform, false)
  local radar = radarPanel:GetComponent("UIDrawRadar")
  radar:UpdateDate({10, 10, 10, 10, 10}, {8, 6, 9, 4, 7})
  local mesh = Engine.UI.MeshBuilder.New()
  radar:ModifyMesh(mesh)
  Engine.Debug.Log("hello: radar of 5 axes, " .. mesh.currentVertCount .. " vertices, "
                   .. math.floor(mesh.currentIndexCount / 3) .. " triangles")
  local grey = radarPanel.transform:Find("GreyButton").gameObject:GetComponent("Grey")
  local greyImage = grey.gameObject:GetComponent("Image")
  Engine.Debug.Log("hello: button grey " .. tostring(grey:GetIsGrey()) .. " with "
                   .. greyImage.material.shaderName)
  local hero = radarPanel.transform:Find("Hero").gameObject:GetComponent("SkeletonGraphic")
  Pending.Begin("skeleton fade")
  hero.AnimationState:SetComplete(function(e)
    Engine.Debug.Log("hello: skeleton graphic completed " .. e.AnimationName)
    hero:DoFade(0, 0.2):OnComplete(function()
      Engine.Debug.Log("hello: skeleton graphic faded to " .. hero.color.a)
      Pending.Finish("skeleton fade")
    end)
  end)

  -- Content's emitter template: its tuning values and the star each particle is made from.
  local tmpl = Orv.AssetsUtils.Load("UI/Reward/RewardEmitter")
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
