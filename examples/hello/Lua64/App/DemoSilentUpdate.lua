-- The example's silent update: with ORV_EXAMPLE_UPDATE_PREFIX (an address prefix that serves
-- "<version>.zip") it fetches and unpacks the version's archive in the background, logging the
-- wait, the start of each step, each report that reaches its total and the end as "hello: ..." lines; without it, it
-- logs that it skipped.

local Pending = require("App.Pending")

local DemoSilentUpdate = {}

local stepNames = { [1] = "download", [2] = "unpack" }

function DemoSilentUpdate.Run()
  local prefix = os.getenv("ORV_EXAMPLE_UPDATE_PREFIX")
  if prefix == nil or prefix == "" then
    Engine.Debug.Log("hello: silent update skipped, no ORV_EXAMPLE_UPDATE_PREFIX")
    return
  end
  local silent = SilentUpdateMgr.Instance
  silent:Ready(false, true, prefix)
  if silent:IsFinish() then
    Engine.Debug.Log("hello: silent update " .. silent.Version .. " already installed")
    return
  end
  silent.mOpenWaitCallBack = SilentUpdateMgr.OpenWaitCallBack(function()
    Engine.Debug.Log("hello: silent update wait opened")
    return true
  end)
  local lastStep = nil
  silent.mGetProgressCallBack = SilentUpdateMgr.GetProgressCallBack(function(step, cur, total)
    local name = stepNames[step] or tostring(step)
    if step ~= lastStep then
      lastStep = step
      Engine.Debug.Log("hello: silent update " .. name .. " under way")
    end
    if cur == total then Engine.Debug.Log("hello: silent update " .. name .. " " .. cur .. "/" .. total) end
  end)
  silent.mEndWaitCallBack = SilentUpdateMgr.EndWaitCallBack(function(err)
    local files = Orv.FileUtils.Instance
    files:PurgeCachedEntries()
    local text = files:GetTextFromFile("Data/silent.txt") or ""
    Engine.Debug.Log("hello: silent update finished, error " .. tostring(err) .. ", installed " ..
      tostring(silent:IsFinish()) .. ", Data/silent.txt says '" .. text .. "'")
    Pending.Finish("silent update")
  end)
  Pending.Begin("silent update")
  silent:StartUpdate()
end

return DemoSilentUpdate
