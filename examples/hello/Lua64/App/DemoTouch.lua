-- A 3D camera panned by touch. The player injects a finger (its --touch option, as the player
-- check does) that goes down beside the UI, moves 100 pixels to the right and lifts; the
-- camera's CameraTouch reports the press and the release, and the release's line tells where
-- the pan left the camera (100 pixels x 0.1 x the pan gain 3 against the camera's right).
-- Without injected touches it only makes the camera.

local DemoTouch = {}

function DemoTouch.Run()
  local go = Orv.AssetsUtils.NewGameObject("TouchCamera", "Camera", "CameraTouch")
  go.transform.position = Vector3.New(0, 50, -10)
  local touch = go:GetComponent("CameraTouch")
  touch.touchDown = Orv.CameraTouch.TouchDelegate(function(camera)
    Engine.Debug.Log("hello: touch camera down on " .. camera.name)
  end)
  touch.touchUp = Orv.CameraTouch.TouchDelegate(function(camera)
    local p = camera.transform.position
    Engine.Debug.Log(string.format("hello: touch camera up on %s, panned to x=%.1f y=%.1f", camera.name, p.x, p.y))
  end)
  touch.touchCancel = Orv.CameraTouch.TouchDelegate(function(camera)
    Engine.Debug.Log("hello: touch camera cancelled: the touch was the UI's")
  end)
  local root = Orv.CameraTouch.GetRootGameObjectByName("TouchCamera")
  Engine.Debug.Log("hello: touch camera is a scene root: " .. tostring(root == go))
  -- The example switches scenes: under the application's object the camera stays.
  local app = Engine.GameObject.Find("GameApplication")
  if app then go.transform:SetParent(app.transform, true) end
end

return DemoTouch
