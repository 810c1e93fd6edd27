-- The example's web view: takes a page out of the package (an archive, which only the file
-- utilities read) into the writable folder, copies it into place there with a file copy job,
-- and opens it in the web-view manager the first scene holds on the object "WebView". The
-- manager logs the page's events itself.

local Pending = require("App.Pending")

local DemoWebView = {}

local function Open(path)
  local holder = Engine.GameObject.Find("WebView")
  local mgr = holder and holder:GetComponent("WebViewMgr")
  if not mgr then
    Engine.Debug.LogWarning("hello: no web-view manager in this scene")
    return
  end
  mgr:SetUrl("file://" .. path)
  Engine.Debug.Log("hello: web page opening from " .. path)
end

function DemoWebView.Run()
  local files = Orv.FileUtils.Instance
  local root = files:GetWritablePath() .. "/webview-demo"
  files:CreateDirectory(root .. "/staged")
  Orv.FileUtils.Copy(files:FullPathForFilename("Data/page.html"), root .. "/staged/page.html")
  local coper = Orv.FileCoper.Create(root .. "/staged/page.html", root .. "/page.html")
  if not coper:Open() then
    Engine.Debug.LogWarning("hello: web page not staged: " .. tostring(coper.Error.Description))
    return
  end
  coper.OnHandleFileFinishCallback = Orv.FileCoper.OnFileCoperFinish(function(c, err)
    if err then
      Engine.Debug.LogWarning("hello: web page copy failed: " .. tostring(err.Description))
      Pending.Finish("webview")
      return
    end
    Open(root .. "/page.html")
    -- The manager tells scripts nothing: give the page a moment to finish before quitting.
    coroutine.start(function()
      coroutine.wait(0.3)
      Pending.Finish("webview")
    end)
  end)
  Pending.Begin("webview")
  coper:AsynHandleFile()
end

return DemoWebView
