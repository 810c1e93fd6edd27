-- The example's page-curl book: a six-paper book from content under the UI root, turned by two
-- of its tabs (to paper 3, then back to paper 1); each turn's end is logged as a "hello: ..." line.

local Pending = require("App.Pending")

local DemoBook = {}

function DemoBook.Run()
  local go = Orv.AssetsUtils.NewGameObject(Orv.AssetsUtils.Load("UI/Book/Book"), false)
  go.transform:SetParent(UIRoot2d.GetInstance().rootLayer.transform, false)
  local book = go:GetComponent("BookPro")
  local turns = 0
  Pending.Begin("book")
  book.OnFlip:AddListener(function()
    turns = turns + 1
    Engine.Debug.Log("hello: book turned to paper " .. book.currentPaper)
    if turns == 2 then Pending.Finish("book") end
  end)
  book.ThreeClick = function() Engine.Debug.Log("hello: book tab 3") end
  coroutine.start(function()
    coroutine.step(2)  -- the book has started
    book:OnMouseThreePage()
    while turns < 1 do coroutine.step() end
    book:OnMouseOnePage()
  end)
end

return DemoBook
