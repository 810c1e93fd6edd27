-- Sound and the widget extensions: background music, and the app-wide click sound that every
-- button's click listener (AddClickListener) plays before its action; the view demo uses it.

local DemoWidgets = {}

function DemoWidgets.Run()
  local music = Orv.SoundManager.Instance:PlayBackground("Sound/theme")
  Engine.Debug.Log("hello: music " .. music.clip.name .. " playing " .. tostring(music.isPlaying))
  Orv.Core.ButtonSoundEffect = "Sound/click"
  Orv.Core.GlobalSoundOpen = true
end

return DemoWidgets
