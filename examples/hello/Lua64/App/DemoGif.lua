-- An animated GIF from the content: the template's UniGifImage loads the text asset
-- "Gifs/spinner" when it starts and plays it; its decoder's log line gives the picture's
-- frames, size and loop count.

local DemoGif = {}

function DemoGif.Run()
  local template = Orv.AssetsUtils.Load("UI/Gif/GifPicture")
  local picture = Orv.AssetsUtils.NewGameObject(template, false)
  local app = Engine.GameObject.Find("GameApplication")
  if app then picture.transform:SetParent(app.transform, false) end
  Engine.Debug.Log("hello: GIF picture " .. picture.name .. " made")
end

return DemoGif
