-- The example's HTTP transfers. Always: plain GETs of the file log by a file: address and of a
-- missing file (""). With a server in ORV_EXAMPLE_HTTP ("http://127.0.0.1:port"): a download
-- in 3 parts with progress and its MD5, a data request that falls back from a host that never
-- answers (ORV_EXAMPLE_STALL, "127.0.0.1:port") with a 1 s time-out, and a translation.

local Pending = require("App.Pending")
local cjson = require("cjson")

local DemoTransfers = {}

-- Results of the server transfers, logged in one line once all three have answered.
local results = {}
local function report(key, text)
  results[key] = text
  if results.download and results.fallback and results.translation then
    Engine.Debug.Log("hello: transfers: " .. results.download .. "; " .. results.fallback .. "; " .. results.translation)
  end
end

local function fileGets()
  local data = Engine.Application.persistentDataPath
  local web = Orv.WebRequestUtils.Instance
  Pending.Begin("file gets")
  local left = 2
  local function done()
    left = left - 1
    if left == 0 then Pending.Finish("file gets") end
  end
  web:RequestGetText("file://" .. data .. "/log.txt", function(text)
    Engine.Debug.Log("hello: log file read by address holds the file log line: " ..
      tostring(text:find("file log on", 1, true) ~= nil))
    done()
  end)
  web:RequestGetText("file://" .. data .. "/no-such-file.txt", function(text)
    Engine.Debug.Log("hello: missing file reads '" .. text .. "'")
    done()
  end)
end

local function download(base)
  local dest = Engine.Application.persistentDataPath .. "/Downloads/pack.bin"
  local task = Orv.HttpDownloadTask.New(base .. "/pack.bin")
  local reports = 0
  task.OnTaskProgressCallback = function(t, held, size) reports = reports + 1 end
  task.OnTaskFinishCallback = function(t, err)
    if err then
      report("download", "download failed: " .. tostring(err.Description))
    else
      report("download", "downloaded in 3 parts, md5 " .. Orv.Md5.FileGen(dest) ..
        ", progress seen " .. tostring(reports > 0 or t.CurProcess == 100))
    end
    Pending.Finish("download")
  end
  Pending.Begin("download")
  task:DownloadToFile(3, dest)
end

local function fallback(base, stall)
  local request = Orv.HttpRequest.New("http://" .. stall .. "/hello.txt")
  request.Timeout = 1
  request.CandidateHosts = base:gsub("^http://", "")
  local task = Orv.HttpDataTask.New()
  task.OnTaskFinishCallback = function(t, text, err)
    report("fallback", "data request fell back and read '" .. tostring(text) .. "', error " .. tostring(err))
    Pending.Finish("data request")
  end
  Pending.Begin("data request")
  task:Start(request)
end

local function translate()
  Pending.Begin("translation")
  Orv.GoogleTranslator.Instance:TranslateText("en", "de", "Hello", function(ok, json)
    local text = ok and cjson.decode(json).data.translations[1].translatedText or ""
    report("translation", "translated 'Hello' to '" .. text .. "'")
    Pending.Finish("translation")
  end)
end

function DemoTransfers.Run()
  fileGets()
  local base = os.getenv("ORV_EXAMPLE_HTTP")
  if base == nil or base == "" then
    Engine.Debug.Log("hello: no example HTTP server, transfers skipped")
    return
  end
  download(base)
  fallback(base, os.getenv("ORV_EXAMPLE_STALL") or "127.0.0.1:9")
  translate()
end

return DemoTransfers
