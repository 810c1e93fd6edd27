-- The example's input handlers, driven by input injected as a device would give it: a long
-- press on a panel, the back key, and a drag copy dropped on a target, each a "hello: ..." line.
-- Injected input takes effect at the start of the next frame. The objects are made once the
-- example's scene switch is over (it replaces the scene's objects).

local Pending = require("App.Pending")

local DemoHandlers = {}

local Input = Engine.EventSystems.Input

-- A 100 x 100 UI panel centred at the screen point (x, y), outside any canvas (pixels are
-- screen pixels), with the components named.
local function panel(name, x, y, ...)
  local go = Orv.AssetsUtils.NewGameObject(name, "RectTransform", "Image", ...)
  go.transform:SetPositionXYZ(x, y, 0)
  return go
end

local function frames(n)
  for _ = 1, n do coroutine.step() end
end

local function setUp()
  local hold = panel("HelloHold", 100, 100, "LongPressOrClickEventTrigger")
  local trigger = hold:GetComponent("LongPressOrClickEventTrigger")
  local longFrames = 0
  trigger.OnLongPressBegin = LongPressOrClickEventTrigger.OnLongPressDelegate(function()
    longFrames = longFrames + 1
    if longFrames == 1 then Engine.Debug.Log("hello: long press began") end
  end)
  trigger.OnLongPressExit = LongPressOrClickEventTrigger.OnLongPressExitDelegate(function()
    Engine.Debug.Log("hello: long press ended after " .. longFrames .. " long-press frames")
  end)
  trigger.OnClick = LongPressOrClickEventTrigger.OnClickDelegate(function()
    Engine.Debug.Log("hello: the long press also clicked")  -- must not happen
  end)

  local keys = Orv.AssetsUtils.NewGameObject("HelloKeys", "UIKeyHandler"):GetComponent("UIKeyHandler")
  keys.OnUIKeyEscapeCallback = Orv.UIKeyHandler.OnUIKeyEscape(function()
    Engine.Debug.Log("hello: back key")
  end)

  -- The drag copy's template stays inactive; each drag spawns one that lets the pointer
  -- through to the target below it.
  local ghost = Orv.AssetsUtils.NewGameObject("HelloGhost", "RectTransform", "Image")
  ghost:SetActive(false)
  local source = panel("HelloSource", 300, 100, "UIDragable")
  local dragable = source:GetComponent("UIDragable")
  dragable.copyPrefab = ghost
  dragable.beginHandler = Orv.UIDragable.VoidDelegate(function(copy)
    Engine.Debug.Log("hello: dragging a copy of " .. source.name)
  end)
  dragable.endHandler = Orv.UIDragable.VoidDelegate(function(copy)
    Orv.AssetsUtils.Destroy(copy)
  end)
  local target = panel("HelloTarget", 600, 100, "UIDropable")
  target:GetComponent("UIDropable").dropHandler = Orv.UIDropable.VoidDelegate(function(dragged)
    Engine.Debug.Log("hello: dropped " .. dragged.name .. " on " .. target.name)
    Pending.Finish("handlers")
  end)
end

function DemoHandlers.Run()
  Pending.Begin("handlers")
  coroutine.start(function()
    while Pending.names["scene"] do coroutine.step() end
    setUp()
    frames(2)
    -- Half a second held: every frame past the 0.1 s threshold is a long-press frame.
    Input.TouchDown(0, Vector2.New(100, 100))
    coroutine.wait(0.5)
    Input.TouchUp(0, Vector2.New(100, 100))
    frames(2)
    Input.KeyDown(Input.KeyEscape)
    frames(2)
    -- A drag from the source to the target in steps, then the finger lifts over the target.
    Input.TouchDown(0, Vector2.New(300, 100))
    frames(1)
    for x = 350, 600, 50 do
      Input.TouchMove(0, Vector2.New(x, 100))
      frames(1)
    end
    Input.TouchUp(0, Vector2.New(600, 100))
  end)
end

return DemoHandlers
