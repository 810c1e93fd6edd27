-- The example's tile map: an 8 x 8 isometric map from the bundles (two tile layers and an
-- object group, its tiles from the atlas "Map/Town/town_tiles"); a 4 x 3 window of cells pans
-- one column per frame, setting up the cells that come into view and releasing those that
-- leave, so tiles come back from the pool, and the decorations of "Data/mapObject.json" are set
-- up and released with their cells; the object group's objects get trigger colliders.
-- Logs "hello: ..." lines.

local Pending = require("App.Pending")

local DemoTiles = {}

local function start()
  local text = Orv.AssetsUtils.LoadTextAsset("Map/Town/town")
  if text == nil then
    Engine.Debug.Log("hello: no tile map in the content")
    return false
  end
  local root = Orv.AssetsUtils.NewGameObject("TownMap", "TiledMapComponent")
  local made, reused, seen = 0, 0, {}
  local map = Tessmap.Map.New(text, "Map/Town/town", root, nil, 0,
    Tessmap.Map.TextureLoader(function(path) return Orv.AssetsUtils.LoadTexture2D(path) end),
    Tessmap.Map.SpriteLoader(function(path) return Orv.AssetsUtils.LoadSpriteFromAltas(path) end))
  Engine.Debug.Log(string.format("hello: tile map %dx%d with %d tile layers", map.Width, map.Height,
    map:GetTileLayersCount()))
  local ground, deco = map:GetLayer(0), map:GetLayer(2)
  root:GetComponent("TiledMapComponent").TiledMap = map
  -- The decorations: one object per record, placed while its cell is in view.
  local decor = Orv.AssetsUtils.NewGameObject("Decorations", "MapObjectScript")
  decor.transform:SetParent(root.transform, false)
  local objects = decor:GetComponent("MapObjectScript")
  objects.objectLayer = decor.transform
  objects.texturePath = "Map/Town/town_tiles/"
  objects.fileName = "Data/mapObject.json"
  objects:Parse(nil)
  local most = 0
  local function shown()
    local n = 0
    for i = 0, decor.transform.childCount - 1 do
      if decor.transform:GetChild(i).gameObject.activeSelf then n = n + 1 end
    end
    if n > most then most = n end
    return n
  end
  -- The object group's objects get colliders under their layer's object.
  local things = map:GetAllObjects()
  local colliders = map:GenerateCollidersFromLayer("Things", true, true)
  local node = map.MapNode
  Engine.Debug.Log(string.format("hello: map objects %d, colliders %d, document %s %s", things.Length, colliders.Length,
    node.Name, tostring(node:Attribute("orientation"))))
  local function count(x, y)
    objects:SetupObject(x + y * map.Width)
    for _, layer in ipairs({ground, deco}) do
      local tile = layer:GetTile(x, y)
      if tile ~= nil then
        if seen[tile] then reused = reused + 1 else seen[tile] = true; made = made + 1 end
      end
    end
  end
  local W, H, left = 4, 3, 0
  for x = 0, W - 1 do
    for y = 0, H - 1 do map:SetupTile(x, y); count(x, y) end
  end
  local function pan()
    if left + W >= map.Width then
      UpdateBeat:Remove(pan)
      Engine.Debug.Log(string.format("hello: decorations shown at most %d at once, %d at the end, cell (6, 1) covered %s",
        most, shown(), tostring(objects:IsObjectGrid(6, 1))))
      map:DestroyAllTile()
      Engine.Debug.Log(string.format("hello: tiles made %d, reused %d", made, reused))
      Pending.Finish("tiles")
      return
    end
    for y = 0, H - 1 do
      map:DestroyTile(left, y)
      objects:DestroyObject(left + y * map.Width)
    end
    left = left + 1
    for y = 0, H - 1 do map:SetupTile(left + W - 1, y); count(left + W - 1, y) end
    shown()
  end
  UpdateBeat:Add(pan)
  return true
end

-- After the example's scene switch, which replaces the scene's objects (the map's among them).
function DemoTiles.Run()
  Pending.Begin("tiles")
  coroutine.start(function()
    while Pending.names["scene"] do coroutine.step() end
    if not start() then Pending.Finish("tiles") end
  end)
end

return DemoTiles
