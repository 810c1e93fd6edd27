-- The example's zip extraction: copies a small archive from the package into the writable
-- folder and unpacks it there on a worker, logging each progress report and the finish as
-- "hello: ..." lines.

local Pending = require("App.Pending")

local DemoUnzip = {}

function DemoUnzip.Run()
  local files = Orv.FileUtils.Instance
  local root = files:GetWritablePath() .. "/unzip-demo"
  files:CreateDirectory(root)
  Orv.FileUtils.Copy(files:FullPathForFilename("Data/sample.zip"), root .. "/sample.zip")

  local unzip = Orv.Unzip.Create(root .. "/sample.zip", root .. "/unpacked")
  unzip.OnUnzipProgressCallback = Orv.Unzip.OnUnzipProgress(function(u, cur, total)
    Engine.Debug.Log("hello: unzip progress " .. cur .. "/" .. total)
  end)
  unzip.OnUnzipFinishCallback = Orv.Unzip.OnUnzipFinish(function(u, err)
    if err then
      Engine.Debug.LogWarning("hello: unzip failed: " .. tostring(err.Description))
    else
      local text = files:GetTextFromFile(root .. "/unpacked/readme.txt") or ""
      Engine.Debug.Log("hello: unzip finished, readme says '" .. text:gsub("%s+$", "") .. "'")
    end
    Pending.Finish("unzip")
  end)
  if not unzip:Open() then
    Engine.Debug.LogWarning("hello: unzip cannot open the archive: " .. tostring(unzip.Error.Description))
    return
  end
  Pending.Begin("unzip")
  unzip:AsynUnzip()
end

return DemoUnzip
