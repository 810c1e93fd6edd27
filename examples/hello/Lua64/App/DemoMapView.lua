-- The example's map view: a zoom-and-pan view from the content, panned by one pointer and then
-- pinched by two (pointer ids 1 and 2), the records handed to the view's drag handlers as the
-- event system would. Its scale change and glide end each give a "hello: ..." line.

local DemoMapView = {}

local function pointer(id, x, y)
  local p = Engine.EventSystems.PointerEventData.New()
  p.pointerId = id
  p.position = Vector2.New(x, y)
  return p
end

function DemoMapView.Run()
  local template = Orv.AssetsUtils.Load("UI/Views/MapView")
  local map = Orv.AssetsUtils.NewGameObject(template, false)
  local view = map:GetComponent("GestureScrollRect")
  view.MinScale = 0.5
  view.MaxScale = 3
  local content = view.content
  view.OnScrollAnimationEnd = Orv.GestureScrollRect.OnScrollAnimationDelegate(function()
    local p = content.localPosition
    Engine.Debug.Log(string.format("hello: map view glide ended at %g, %g", p.x, p.y))
  end)
  view.OnScaleChange = Orv.GestureScrollRect.OnScaleChangeDelegate(function()
    Engine.Debug.Log(string.format("hello: map view scale %.2f", content.localScale.x))
  end)

  coroutine.start(function()
    -- A pan: 40 to the left and 20 up.
    local one = pointer(1, 100, 100)
    view:OnBeginDrag(one)
    one.position = Vector2.New(60, 120)
    view:OnDrag(one)
    view:OnEndDrag(one)
    coroutine.step(3)
    -- A pinch: the pointers 100 apart, then 170.
    local a, b = pointer(1, 100, 100), pointer(2, 200, 100)
    view:OnBeginDrag(a)
    view:OnBeginDrag(b)
    b.position = Vector2.New(270, 100)
    view:OnDrag(b)
    view:OnEndDrag(a)
    view:OnEndDrag(b)
  end)
end

return DemoMapView
