-- The example's presentation helpers: an object flown along a parabola by the transform
-- members (its landing point logged when the flight's tween ends), numbers read back through
-- placeholders, and a text dictionary turned into a script table, each a "hello: ..." line.

local DemoPresentation = {}

function DemoPresentation.Run()
  local coin = Engine.GameObject.New("FlyingCoin")
  local t = coin.transform
  -- Under the application's object, which outlives the example's scene switch.
  local app = Engine.GameObject.Find("GameApplication")
  if app then t:SetParent(app.transform, false) end
  t:SetLocalPositionXYZ(0, 0, 0)
  local flight = t:DoTrajectoryWithTargetDurationG({x = 300, y = 40, z = 0}, 0.5, 500)
  flight:OnComplete(function()
    local x, y = t:GetLocalPositionXYZ(nil, nil, nil)
    Engine.Debug.Log(string.format("hello: trajectory landed at %.0f, %.0f", x, y))
  end)

  local d = Std.StringDictionary.New()
  d:Add("reward", "coins")
  d:Add("count", "8")
  local tbl = d:ToTable()
  Engine.Debug.Log("hello: ToTable reward=" .. tbl.reward .. " count=" .. tbl.count)
end

return DemoPresentation
