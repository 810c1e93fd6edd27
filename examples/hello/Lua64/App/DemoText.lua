-- The example's texts: the language table (keys match without regard to case; a key in both
-- table files keeps the main file's value), the current language, the word filter over the
-- shipped "Lang/badwords.txt" (exact and fuzzy), a clipboard round trip and a badge state,
-- each logged as a "hello: ..." line.

local Pending = require("App.Pending")

local DemoText = {}

function DemoText.Run()
  local Lang = Orv.Lang
  Engine.Debug.Log("hello: lang greeting '" .. Lang.Get("GREETING") .. "'")
  local farewell = Lang.Get("farewell")
  Engine.Debug.Log("hello: lang farewell has " .. select(2, farewell:gsub("\n", "")) .. " line break")
  Engine.Debug.Log("hello: lang shared '" .. Lang.Get("shared") .. "', extra '" .. Lang.Get("extra.only") .. "'")
  Engine.Debug.Log("hello: lang missing '" .. Lang.Get("no.such.key") .. "'")

  local i18n = Orv.I18nUtils.Instance
  local before = i18n.CurLang
  i18n.CurLang = "en"
  Engine.Debug.Log("hello: current language '" .. before .. "' then '" .. i18n.CurLang .. "'")

  local filter = FilterWord.CreateInstance()
  Engine.Debug.Log("hello: filter exact '" .. filter:Filter("oh darn, what the heck", false) .. "'")
  Engine.Debug.Log("hello: filter fuzzy '" .. filter:Filter("d-a-r-n it", true) .. "' holds "
    .. tostring(filter:HasFilterWord("d-a-r-n it", true)))

  Orv.ClipboardExtension.CopyToClipboard("copied text")
  Engine.Debug.Log("hello: clipboard '" .. Orv.ClipboardExtension.GetClipboardString() .. "'")

  -- A badge state handed to the bridge reaches its action on the main thread's next pass.
  local badges = Orv.RedDotBrige.Instance
  Pending.Begin("badge")
  badges.OnRedChange = function(state)
    Engine.Debug.Log("hello: badge state " .. tostring(state))
    Pending.Finish("badge")
  end
  badges:CRedDotStateCallBack('{"mail":1}')
end

return DemoText
