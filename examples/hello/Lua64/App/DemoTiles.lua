-- The example's tile map: an 8 x 8 isometric map from the bundles (two tile layers and an
-- object group, its tiles from the atlas "Map/Town/town_tiles"); a 4 x 3 window of cells pans
-- one column per frame, setting up the cells that come into view and releasing those that
-- leave, so tiles come back from the pool; the object group's objects get trigger colliders.
-- Logs "hello: ..." lines.

local DemoTiles = {}

function DemoTiles.Run()
  local text = Orv.AssetsUtils.LoadTextAsset("Map/Town/town")
  if text == nil then
    Engine.Debug.Log("hello: no tile map in the content")
    return
  end
  local root = Engine.GameObject.New("TownMap")
  local made, reused, seen = 0, 0, {}
  local map = Tessmap.Map.New(text, "Map/Town/town", root, nil, 0,
    Tessmap.Map.TextureLoader(function(path) return Orv.AssetsUtils.LoadTexture2D(path) end),
    Tessmap.Map.SpriteLoader(function(path) return Orv.AssetsUtils.LoadSpriteFromAltas(path) end))
  Engine.Debug.Log(string.format("hello: tile map %dx%d with %d tile layers", map.Width, map.Height,
    map:GetTileLayersCount()))
  local ground, deco = map:GetLayer(0), map:GetLayer(2)
  -- The object group's objects get colliders under their layer's object.
  local objects = map:GetAllObjects()
  local colliders = map:GenerateCollidersFromLayer("Things", true, true)
  local node = map.MapNode
  Engine.Debug.Log(string.format("hello: map objects %d, colliders %d, document %s %s", objects.Length, colliders.Length,
    node.Name, tostring(node:Attribute("orientation"))))
  local function count(x, y)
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
      map:DestroyAllTile()
      Engine.Debug.Log(string.format("hello: tiles made %d, reused %d", made, reused))
      return
    end
    for y = 0, H - 1 do map:DestroyTile(left, y) end
    left = left + 1
    for y = 0, H - 1 do map:SetupTile(left + W - 1, y); count(left + W - 1, y) end
  end
  UpdateBeat:Add(pan)
end

return DemoTiles
