-- Script-driven components: a view made from a template hands its bound button, text and grid
-- to its script table; the grid is filled by a script data source with script grid cells.
--
-- The create globals below are called by the framework when a component wakes: each gets the
-- component, sets its event handler and returns the component's script table. Event codes:
-- 1 start, 2 destroy, 3 focus (views) or refresh (cells, with the 1-based grid index),
-- 4 enable, 5 disable.

local Pending = require("App.Pending")

local DemoViews = {}

local items = {"sword", "shield", "potion", "map", "lantern"}

function CreateViewBehaviourFromHost(comp)
  local view = {comp = comp}
  comp:SetHandler(function(code)
    if code == 1 then
      comp:AllVarBind()  -- okButton, title and grid become fields of `view`
      -- The framework's click listener: the app-wide click sound, then the action.
      view.okButton:AddClickListener(function()
        Engine.Debug.Log("hello: view button clicked, title '" .. view.title.text .. "'")
        Pending.Finish("view click")
        Pending.Begin("title fade")
        view.title:DoRichTextFade(0, 0.2):OnComplete(function()
          Engine.Debug.Log("hello: title faded out")
          Pending.Finish("title fade")
        end)
      end)
      view.grid.GridScrollerDelegate = Orv.LuaGridScrollerDelegate.Create(
        function(grid) return #items end,
        function(grid, luaGridIndex, row)  -- grid index 1-based, row 0-based
          local cell = grid:GetGridByPrefab("UI/Views/Tile")
          if cell then cell:RefreshGridCell() end
        end)
      Engine.EventSystems.UIInput.Click(view.okButton.gameObject)
    end
  end)
  return view
end

local shown = 0

function CreateGridCellFromHost(cell)
  local tile = {}
  cell:SetHandler(function(code, c, luaGridIndex)
    if code == 3 then
      if not tile.label then cell:AllVarBind() end  -- label
      local item = items[luaGridIndex]
      if tile.label then tile.label.text = item end
      Engine.Debug.Log("hello: grid cell " .. (luaGridIndex - 1) .. " shows " .. tostring(item))
      shown = shown + 1
      if shown == #items then Pending.Finish("grid cells") end
    end
  end)
  return tile
end

function DemoViews.Run()
  Pending.Begin("view click")
  Pending.Begin("grid cells")
  local view = Orv.LuaViewBehaviour.Create("UI/Views/Card")
  assert(view and view.prefabName == "UI/Views/Card")
end

return DemoViews
