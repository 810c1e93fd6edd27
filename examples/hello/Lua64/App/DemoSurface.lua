-- Script forms of the framework's surface: a layer check on the file-access instance, and the
-- timer driver's beat, which reaches scripts as an opaque value.
local M = {}

function M.Run()
  local files = Orv.FileUtils.Instance
  local bom = "\239\187\191" .. "hello"
  local plain = files:GetVaildData(bom)
  Engine.Debug.Log("hello: layer check on the instance: bom " .. tostring(files:IsBom(bom)) ..
                   ", compressed " .. tostring(files:IsCompress(bom)) .. ", data '" .. plain:ToBytes() .. "'")

  local loop = Orv.TimerLoop.Instance
  local beat = loop.UpdateBeat
  Engine.Debug.Log("hello: opaque beat " .. tostring(beat) .. ", same each read " .. tostring(beat == loop.UpdateBeat) ..
                   ", differs from the co-beat " .. tostring(beat ~= loop.CoUpdateBeat))
end

return M
