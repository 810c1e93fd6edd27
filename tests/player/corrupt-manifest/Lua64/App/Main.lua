-- Never runs: the package's manifest is corrupt, so the start-up ends before any script.
function Main() Engine.Debug.Log("corrupt-manifest: Main ran") end
