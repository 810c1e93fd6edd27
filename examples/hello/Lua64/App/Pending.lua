-- The example's outstanding asynchronous work, by name: the example quits only once every
-- demo that started something has seen it answered (or after a frame limit).
local Pending = { names = {} }

function Pending.Begin(name)
  Pending.names[name] = (Pending.names[name] or 0) + 1
end

function Pending.Finish(name)
  local n = Pending.names[name]
  if n == nil then return end
  if n <= 1 then Pending.names[name] = nil else Pending.names[name] = n - 1 end
end

function Pending.Empty()
  return next(Pending.names) == nil
end

-- The outstanding names, sorted, for a log line.
function Pending.Describe()
  local list = {}
  for name in pairs(Pending.names) do list[#list + 1] = name end
  table.sort(list)
  return table.concat(list, ", ")
end

return Pending
