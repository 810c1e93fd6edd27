-- The example's assets, from the bundles that orv-pack builds out of examples/hello/bundles:
-- a template made into an object at start, sprites looked up by name, and a template loaded
-- with a callback.

local DemoAssets = {}

function DemoAssets.Run()
  local assets = Orv.AssetsUtils

  local hello = assets.Load("UI/Panels/Hello")
  local panel = assets.NewGameObject(hello, false)
  Engine.Debug.Log("hello: made " .. panel.name .. " with " .. panel.transform.childCount .. " children")

  local star = assets.LoadSprite("UI/Icons/Items/star")
  Engine.Debug.Log("hello: sprite " .. star.name .. " of " .. star.rect.width .. "x" .. star.rect.height)
  local gem = assets.LoadSpriteFromAltas("UI/Icons/Items/gem")
  Engine.Debug.Log("hello: atlas sprite " .. gem.name)

  -- The bundle is read on a worker; the callback runs on the main thread a frame or more later.
  assets.LoadAsync("UI/Panels/Banner", function(banner)
    Engine.Debug.Log("hello: loaded " .. banner.name .. " by callback")
  end, false)
end

return DemoAssets
