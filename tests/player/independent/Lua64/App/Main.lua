-- A routine the script starts fails on its own: the script handled the call, so the start-up
-- stands and the frames go on.
local frames = 0

function Main()
  local ok = pcall(function()
    Orv.LuaBehaviour.CreateAsyncBehaviour("Nope/Missing", function() error("the routine fails on its own") end)
  end)
  print("independent: call handled " .. tostring(ok))
  UpdateBeat:Add(function()
    frames = frames + 1
    if frames == 3 then
      print("independent: frames go on")
      Engine.Application.Quit()
    end
  end)
end
