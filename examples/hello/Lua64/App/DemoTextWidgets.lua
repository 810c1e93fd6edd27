-- The text widgets of a template: a link tapped once its text is drawn (the player logs the
-- address it opens), and an Arabic word shown in its joined, right-to-left form.

local Pending = require("App.Pending")

local DemoTextWidgets = {}

-- The code points of a UTF-8 text, in hexadecimal.
local function codePoints(s)
  local out = {}
  for ch in s:gmatch("[%z\1-\127\194-\244][\128-\191]*") do
    local b, n = ch:byte(1), #ch
    local cp = n == 1 and b or b % (2 ^ (7 - n))
    for i = 2, n do cp = cp * 64 + ch:byte(i) % 64 end
    out[#out + 1] = string.format("%04X", cp)
  end
  return table.concat(out, " ")
end

function DemoTextWidgets.Run()
  local panel = Orv.AssetsUtils.NewGameObject(Orv.AssetsUtils.Load("UI/Text/TextWidgets"), false)
  local link = panel.transform:Find("Link").gameObject
  local arabic = panel.transform:Find("Arabic").gameObject
  Pending.Begin("text widgets")
  coroutine.start(function()
    coroutine.step(2)  -- the link's boxes come with its first drawn mesh
    Engine.Debug.Log("hello: tapping the link")
    Engine.EventSystems.UIInput.Click(link)
    Engine.Debug.Log("hello: arabic line shaped to " .. codePoints(arabic:GetComponent("Text").text))
    Pending.Finish("text widgets")
  end)
end

return DemoTextWidgets
