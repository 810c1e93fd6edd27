-- The example's page scroller: three pages from content, with dots, turned by a synthesized
-- swipe through the UI dispatcher; the start, each nearest page and the turned page are
-- "hello: ..." lines.

local Pending = require("App.Pending")

local DemoPages = {}

local function logLine(text) Engine.Debug.Log("hello: " .. text) end

function DemoPages.Run()
  local template = Orv.AssetsUtils.Load("UI/Pages/Pages")
  if not template then
    logLine("pages template missing")
    return
  end
  local go = Orv.AssetsUtils.NewGameObject(template, false)
  -- Under the UI root, which outlives the example's scene switch.
  go.transform:SetParent(UIRoot2d.GetInstance().rootLayer.transform, false)
  local pages = go:GetComponent("PageScroller")
  -- Set before the scroller starts (at the next frame).
  pages.mOnGetItemByIndex = Orv.PageScroller.GetItemByIndex(function(list, index)
    local item = list:NewListViewItem("Page")
    item.userIntData = index + 1
    return item
  end)
  pages.OnListViewStart = Std.Action_ListView_LoopListView(function(list)
    logLine("pages start with " .. list.ItemTotalCount .. " pages")
  end)
  pages.mOnSnapNearestChanged = Std.Action_ListView_LoopListView_ListView_LoopListViewItem(function(list, item)
    logLine("page " .. item.userIntData .. " nearest")
  end)

  Pending.Begin("pages")
  coroutine.start(function()
    coroutine.step(2)
    local list = pages.mLoopListView
    local target = list.gameObject
    local input = Engine.EventSystems.UIInput
    -- A quick swipe to the left: 20 px to begin the drag, then 40 px a frame.
    local x = 300
    input.Press(target, Vector2.New(x, -150))
    x = x - 20
    input.Move(target, Vector2.New(x, -150))
    for _ = 1, 2 do
      coroutine.step(1)
      x = x - 40
      input.Move(target, Vector2.New(x, -150))
    end
    input.Release(target, Vector2.New(x, -150))
    for _ = 1, 300 do
      if list.CurSnapNearestItemIndex == 1 and math.abs(list.ScrollPosition - 400) < 0.5 then break end
      coroutine.step(1)
    end
    logLine("pages turned to page " .. (list.CurSnapNearestItemIndex + 1) .. " of " .. pages.mPageCount ..
            " at " .. math.floor(list.ScrollPosition + 0.5))
    Pending.Finish("pages")
  end)
end

return DemoPages
