-- The bridge's start script. It defines the beat events (UpdateBeat, LateUpdateBeat,
-- FixedUpdateBeat), the routines that wait across frames (coroutine.start and friends) and the
-- value classes (Vector2, Vector3, Vector4, Quaternion, Color). The bridge runs it once per
-- runtime, passing a table of its own helpers, and keeps the functions it returns: the beat
-- raisers it calls each frame and the value classes it gives engine values.
local native = ...

local type, error, rawget, setmetatable, getmetatable = type, error, rawget, setmetatable, getmetatable
local xpcall, pcall, tostring, tonumber, ipairs = xpcall, pcall, tostring, tonumber, ipairs
local sqrt, sin, cos, acos, abs, min, max, pi = math.sqrt, math.sin, math.cos, math.acos, math.abs, math.min, math.max, math.pi
local format = string.format
local traceback = debug.traceback
local create, resume, yield, status, running = coroutine.create, coroutine.resume, coroutine.yield, coroutine.status, coroutine.running

local LOG_ERROR = 2
local RAD_TO_DEG = 180 / pi

-- The message handler of handler calls: a string error gets the stack once; other error
-- values travel unchanged.
local function handler(e)
  if type(e) == "string" then return traceback(e, 2) end
  return e
end

local function callable(f)
  if type(f) == "function" then return true end
  local mt = getmetatable(f)
  return mt ~= nil and type(mt) == "table" and mt.__call ~= nil
end

---------------------------------------------------------------------------------------- events

local Event = {}
Event.__index = Event

-- event(name) makes an event object; the three beats are events.
function event(name)
  return setmetatable({ name = name or "event", list = {}, depth = 0, dirty = false }, Event)
end

-- Handlers run in the order they were added; the same handler may be added twice.
function Event:Add(fn, obj)
  if not callable(fn) then error(format("%s:Add expects a function, got %s", self.name, type(fn)), 2) end
  local list = self.list
  list[#list + 1] = { fn = fn, obj = obj, live = true }
end

local function compact(self)
  local kept = {}
  for _, h in ipairs(self.list) do
    if h.live then kept[#kept + 1] = h end
  end
  self.list, self.dirty = kept, false
end

-- Removes the first entry of fn with the same obj; true when one was removed. During a raise
-- the entry is only marked, so that the running loop keeps its places.
function Event:Remove(fn, obj)
  for _, h in ipairs(self.list) do
    if h.live and h.fn == fn and h.obj == obj then
      h.live, self.dirty = false, true
      if self.depth == 0 then compact(self) end
      return true
    end
  end
  return false
end

function Event:Count()
  local n = 0
  for _, h in ipairs(self.list) do
    if h.live then n = n + 1 end
  end
  return n
end

function Event:Clear()
  for _, h in ipairs(self.list) do h.live = false end
  self.dirty = true
  if self.depth == 0 then compact(self) end
end

-- Calls every handler as fn(obj, ...) (or fn(...) without obj). A handler added during the
-- raise runs from the next raise; one removed during it does not run if it has not yet. Every
-- handler runs even after one fails: the first failure is raised at the end, later ones go to
-- the log so that none is lost.
function Event:Raise(...)
  local list, first = self.list, nil
  self.depth = self.depth + 1
  for i = 1, #list do
    local h = list[i]
    if h.live then
      local ok, err
      if h.obj ~= nil then
        ok, err = xpcall(h.fn, handler, h.obj, ...)
      else
        ok, err = xpcall(h.fn, handler, ...)
      end
      if not ok then
        if first == nil then first = err else native.log(LOG_ERROR, tostring(err)) end
      end
    end
  end
  self.depth = self.depth - 1
  if self.depth == 0 and self.dirty then compact(self) end
  if first ~= nil then error(first, 0) end
end
Event.__call = Event.Raise

UpdateBeat = event("UpdateBeat")
LateUpdateBeat = event("LateUpdateBeat")
FixedUpdateBeat = event("FixedUpdateBeat")

-------------------------------------------------------------------------------------- routines

local routines = setmetatable({}, { __mode = "k" })  -- routine -> "live" | "stopped"
local waits = {}                                     -- waits registered, in order
local frame = 0                                      -- counts update beats

-- Resumes a routine; the error text with the routine's own stack when it failed.
local function step(co, ...)
  local ok, err = resume(co, ...)
  if status(co) == "dead" then routines[co] = nil end
  if not ok then return traceback(co, tostring(err)) end
  return nil
end

-- coroutine.start(f, ...) runs f as a routine until its first wait and returns the routine. An
-- error before that wait is raised here.
function coroutine.start(f, ...)
  if not callable(f) then error("coroutine.start expects a function, got " .. type(f), 2) end
  local co = create(f)
  routines[co] = "live"
  local err = step(co, ...)
  if err then error(err, 0) end
  return co
end

local function current(what)
  local co = running()
  if co == nil or routines[co] == nil then
    error("coroutine." .. what .. " must be called inside a routine started by coroutine.start", 3)
  end
  return co
end

local function wait(w)
  w.since = frame
  waits[#waits + 1] = w
  return yield()
end

-- Resumes after `seconds` of frame time (the update beat's scaled delta) have passed, counted
-- from the next update.
function coroutine.wait(seconds)
  local co = current("wait")
  local t = tonumber(seconds)
  if t == nil then error("coroutine.wait expects a number of seconds", 2) end
  return wait({ co = co, time = t })
end

-- Resumes at the `frames`-th next update (default 1: the next frame).
function coroutine.step(frames)
  local co = current("step")
  return wait({ co = co, frames = tonumber(frames) or 1 })
end

-- Resumes at the first update from the next on in which pred() returns true.
function coroutine.waituntil(pred)
  local co = current("waituntil")
  if not callable(pred) then error("coroutine.waituntil expects a function", 2) end
  return wait({ co = co, pred = pred })
end

-- Stops a routine: it is not resumed again. Stopping a finished or unknown value does nothing.
function coroutine.stop(co)
  if co ~= nil and routines[co] ~= nil then routines[co] = "stopped" end
end

local EPSILON = 1e-6  -- absorbs the rounding of summed frame times

-- Whether the wait is over this frame, and an error text when its predicate failed.
local function due(w, dt)
  if w.time then
    w.time = w.time - dt
    return w.time <= EPSILON
  end
  if w.frames then
    w.frames = w.frames - 1
    return w.frames <= 0
  end
  local ok, res = xpcall(w.pred, handler)
  if not ok then return true, tostring(res) end
  return res and true or false
end

-- Resumes the routines due this frame; waits made meanwhile wait for the next frames. Returns
-- the first routine error (later ones are logged).
local function tick(dt)
  local list = waits
  if #list == 0 then return nil end
  waits = {}
  local kept, first = {}, nil
  for i = 1, #list do
    local w = list[i]
    if routines[w.co] == "live" then
      local err
      if w.since >= frame then
        kept[#kept + 1] = w
      else
        local done, perr = due(w, dt)
        if perr then
          routines[w.co], err = nil, perr
        elseif done then
          err = step(w.co)
        else
          kept[#kept + 1] = w
        end
      end
      if err then
        if first == nil then first = err else native.log(LOG_ERROR, err) end
      end
    end
  end
  for i = 1, #waits do kept[#kept + 1] = waits[i] end
  waits = kept
  return first
end

-- The update: the beat's handlers, then the routines due (both run even when the other fails).
local function update(dt, unscaledDt)
  frame = frame + 1
  local ok, err = pcall(Event.Raise, UpdateBeat, dt, unscaledDt)
  local routineErr = tick(dt)
  if not ok then
    if routineErr then native.log(LOG_ERROR, routineErr) end
    error(err, 0)
  end
  if routineErr then error(routineErr, 0) end
end

local function late()
  LateUpdateBeat:Raise()
end

local function fixed(fixedDt)
  FixedUpdateBeat:Raise(fixedDt)
end

--------------------------------------------------------------------------------- value classes

local function clamp(x, lo, hi)
  if x < lo then return lo end
  if x > hi then return hi end
  return x
end

-- A value class: instances are tables {fields} with the class as metatable; `props` are read
-- like fields (v.magnitude), `statics` are read from the class (Vector3.zero, a new value each
-- time); calling the class is calling New.
local function valueClass(name, props, statics)
  local cls = { __name = name }
  cls.__index = function(t, k)
    local m = rawget(cls, k)
    if m ~= nil then return m end
    local p = props[k]
    if p ~= nil then return p(t) end
    return nil
  end
  setmetatable(cls, {
    __call = function(_, ...) return cls.New(...) end,
    __index = function(_, k)
      local s = statics[k]
      if s ~= nil then return s() end
      return nil
    end,
  })
  return cls
end

local function numberOnly(what)
  error(what .. " can only be multiplied by a number", 3)
end

-- Vector2 ---------------------------------------------------------------------------------------
local v2props, v2statics = {}, {}
Vector2 = valueClass("Vector2", v2props, v2statics)
local function v2(x, y) return setmetatable({ x = x or 0, y = y or 0 }, Vector2) end
Vector2.New = v2
function Vector2:Set(x, y) self.x, self.y = x or 0, y or 0 return self end
function Vector2:Get() return self.x, self.y end
function Vector2:Clone() return v2(self.x, self.y) end
function Vector2:SqrMagnitude() return self.x * self.x + self.y * self.y end
function Vector2:Magnitude() return sqrt(self.x * self.x + self.y * self.y) end
function Vector2:Normalize()
  local m = self:Magnitude()
  if m > 1e-5 then return v2(self.x / m, self.y / m) end
  return v2(0, 0)
end
function Vector2.Dot(a, b) return a.x * b.x + a.y * b.y end
function Vector2.Distance(a, b) return sqrt((a.x - b.x) ^ 2 + (a.y - b.y) ^ 2) end
function Vector2.Lerp(a, b, t)
  t = clamp(t, 0, 1)
  return v2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t)
end
function Vector2.Scale(a, b) return v2(a.x * b.x, a.y * b.y) end
Vector2.__add = function(a, b) return v2(a.x + b.x, a.y + b.y) end
Vector2.__sub = function(a, b) return v2(a.x - b.x, a.y - b.y) end
Vector2.__mul = function(a, b)
  if type(a) == "number" then return v2(b.x * a, b.y * a) end
  if type(b) == "number" then return v2(a.x * b, a.y * b) end
  numberOnly("Vector2")
end
Vector2.__div = function(a, d) return v2(a.x / d, a.y / d) end
Vector2.__unm = function(a) return v2(-a.x, -a.y) end
Vector2.__eq = function(a, b) return a.x == b.x and a.y == b.y end
Vector2.__tostring = function(a) return format("(%g, %g)", a.x, a.y) end
v2props.magnitude = Vector2.Magnitude
v2props.sqrMagnitude = Vector2.SqrMagnitude
v2props.normalized = Vector2.Normalize
v2statics.zero = function() return v2(0, 0) end
v2statics.one = function() return v2(1, 1) end
v2statics.up = function() return v2(0, 1) end
v2statics.down = function() return v2(0, -1) end
v2statics.left = function() return v2(-1, 0) end
v2statics.right = function() return v2(1, 0) end

-- Vector3 ---------------------------------------------------------------------------------------
local v3props, v3statics = {}, {}
Vector3 = valueClass("Vector3", v3props, v3statics)
local function v3(x, y, z) return setmetatable({ x = x or 0, y = y or 0, z = z or 0 }, Vector3) end
Vector3.New = v3
function Vector3:Set(x, y, z) self.x, self.y, self.z = x or 0, y or 0, z or 0 return self end
function Vector3:Get() return self.x, self.y, self.z end
function Vector3:Clone() return v3(self.x, self.y, self.z) end
function Vector3:SqrMagnitude() return self.x * self.x + self.y * self.y + self.z * self.z end
function Vector3:Magnitude() return sqrt(self.x * self.x + self.y * self.y + self.z * self.z) end
function Vector3:Normalize()
  local m = self:Magnitude()
  if m > 1e-5 then return v3(self.x / m, self.y / m, self.z / m) end
  return v3(0, 0, 0)
end
function Vector3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vector3.Cross(a, b) return v3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x) end
function Vector3.Distance(a, b) return sqrt((a.x - b.x) ^ 2 + (a.y - b.y) ^ 2 + (a.z - b.z) ^ 2) end
function Vector3.Lerp(a, b, t)
  t = clamp(t, 0, 1)
  return v3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end
function Vector3.Scale(a, b) return v3(a.x * b.x, a.y * b.y, a.z * b.z) end
-- The angle between two vectors, in degrees.
function Vector3.Angle(a, b)
  local d = sqrt(a:SqrMagnitude() * b:SqrMagnitude())
  if d < 1e-15 then return 0 end
  return acos(clamp(Vector3.Dot(a, b) / d, -1, 1)) * RAD_TO_DEG
end
Vector3.__add = function(a, b) return v3(a.x + b.x, a.y + b.y, a.z + b.z) end
Vector3.__sub = function(a, b) return v3(a.x - b.x, a.y - b.y, a.z - b.z) end
Vector3.__mul = function(a, b)
  if type(a) == "number" then return v3(b.x * a, b.y * a, b.z * a) end
  if type(b) == "number" then return v3(a.x * b, a.y * b, a.z * b) end
  numberOnly("Vector3")
end
Vector3.__div = function(a, d) return v3(a.x / d, a.y / d, a.z / d) end
Vector3.__unm = function(a) return v3(-a.x, -a.y, -a.z) end
Vector3.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.z == b.z end
Vector3.__tostring = function(a) return format("(%g, %g, %g)", a.x, a.y, a.z) end
v3props.magnitude = Vector3.Magnitude
v3props.sqrMagnitude = Vector3.SqrMagnitude
v3props.normalized = Vector3.Normalize
v3statics.zero = function() return v3(0, 0, 0) end
v3statics.one = function() return v3(1, 1, 1) end
v3statics.up = function() return v3(0, 1, 0) end
v3statics.down = function() return v3(0, -1, 0) end
v3statics.left = function() return v3(-1, 0, 0) end
v3statics.right = function() return v3(1, 0, 0) end
v3statics.forward = function() return v3(0, 0, 1) end
v3statics.back = function() return v3(0, 0, -1) end

-- Vector4 ---------------------------------------------------------------------------------------
local v4props, v4statics = {}, {}
Vector4 = valueClass("Vector4", v4props, v4statics)
local function v4(x, y, z, w) return setmetatable({ x = x or 0, y = y or 0, z = z or 0, w = w or 0 }, Vector4) end
Vector4.New = v4
function Vector4:Set(x, y, z, w) self.x, self.y, self.z, self.w = x or 0, y or 0, z or 0, w or 0 return self end
function Vector4:Get() return self.x, self.y, self.z, self.w end
function Vector4:Clone() return v4(self.x, self.y, self.z, self.w) end
function Vector4:SqrMagnitude() return Vector4.Dot(self, self) end
function Vector4:Magnitude() return sqrt(Vector4.Dot(self, self)) end
function Vector4:Normalize()
  local m = self:Magnitude()
  if m > 1e-5 then return v4(self.x / m, self.y / m, self.z / m, self.w / m) end
  return v4(0, 0, 0, 0)
end
function Vector4.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Vector4.Lerp(a, b, t)
  t = clamp(t, 0, 1)
  return v4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
end
Vector4.__add = function(a, b) return v4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w) end
Vector4.__sub = function(a, b) return v4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w) end
Vector4.__mul = function(a, b)
  if type(a) == "number" then return v4(b.x * a, b.y * a, b.z * a, b.w * a) end
  if type(b) == "number" then return v4(a.x * b, a.y * b, a.z * b, a.w * b) end
  numberOnly("Vector4")
end
Vector4.__div = function(a, d) return v4(a.x / d, a.y / d, a.z / d, a.w / d) end
Vector4.__unm = function(a) return v4(-a.x, -a.y, -a.z, -a.w) end
Vector4.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.z == b.z and a.w == b.w end
Vector4.__tostring = function(a) return format("(%g, %g, %g, %g)", a.x, a.y, a.z, a.w) end
v4props.magnitude = Vector4.Magnitude
v4props.sqrMagnitude = Vector4.SqrMagnitude
v4props.normalized = Vector4.Normalize
v4statics.zero = function() return v4(0, 0, 0, 0) end
v4statics.one = function() return v4(1, 1, 1, 1) end

-- Quaternion ------------------------------------------------------------------------------------
local qprops, qstatics = {}, {}
Quaternion = valueClass("Quaternion", qprops, qstatics)
local function quat(x, y, z, w) return setmetatable({ x = x or 0, y = y or 0, z = z or 0, w = w or 1 }, Quaternion) end
Quaternion.New = quat
function Quaternion:Set(x, y, z, w) self.x, self.y, self.z, self.w = x or 0, y or 0, z or 0, w or 1 return self end
function Quaternion:Get() return self.x, self.y, self.z, self.w end
function Quaternion:Clone() return quat(self.x, self.y, self.z, self.w) end
function Quaternion.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Quaternion:Normalize()
  local m = sqrt(Quaternion.Dot(self, self))
  if m < 1e-15 then return quat(0, 0, 0, 1) end
  return quat(self.x / m, self.y / m, self.z / m, self.w / m)
end
function Quaternion:Inverse()
  local n = Quaternion.Dot(self, self)
  if n == 0 then return quat(0, 0, 0, 1) end
  return quat(-self.x / n, -self.y / n, -self.z / n, self.w / n)
end
-- Rotation by x, y, z degrees: around z first, then x, then y (as the engine does).
function Quaternion.Euler(x, y, z)
  if type(x) == "table" then x, y, z = x.x, x.y, x.z end
  local k = pi / 360
  local qx = quat(sin(x * k), 0, 0, cos(x * k))
  local qy = quat(0, sin(y * k), 0, cos(y * k))
  local qz = quat(0, 0, sin(z * k), cos(z * k))
  return qy * qx * qz
end
-- Rotation by `angle` degrees around `axis`.
function Quaternion.AngleAxis(angle, axis)
  local n = axis:Normalize()
  local h = angle * pi / 360
  local s = sin(h)
  return quat(n.x * s, n.y * s, n.z * s, cos(h))
end
-- The angle between two rotations, in degrees.
function Quaternion.Angle(a, b)
  local d = min(abs(Quaternion.Dot(a, b)), 1)
  if d > 1 - 1e-6 then return 0 end
  return acos(d) * 2 * RAD_TO_DEG
end
-- q * q2 combines rotations; q * v rotates a Vector3.
Quaternion.__mul = function(a, b)
  if getmetatable(b) == Vector3 then
    local tx, ty, tz = 2 * (a.y * b.z - a.z * b.y), 2 * (a.z * b.x - a.x * b.z), 2 * (a.x * b.y - a.y * b.x)
    return v3(b.x + a.w * tx + (a.y * tz - a.z * ty), b.y + a.w * ty + (a.z * tx - a.x * tz), b.z + a.w * tz + (a.x * ty - a.y * tx))
  end
  return quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
              a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
              a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
              a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end
Quaternion.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.z == b.z and a.w == b.w end
Quaternion.__tostring = function(a) return format("(%g, %g, %g, %g)", a.x, a.y, a.z, a.w) end
qprops.normalized = Quaternion.Normalize
qstatics.identity = function() return quat(0, 0, 0, 1) end

-- Color -----------------------------------------------------------------------------------------
local cprops, cstatics = {}, {}
Color = valueClass("Color", cprops, cstatics)
local function color(r, g, b, a) return setmetatable({ r = r or 0, g = g or 0, b = b or 0, a = a or 1 }, Color) end
Color.New = color
function Color:Set(r, g, b, a) self.r, self.g, self.b, self.a = r or 0, g or 0, b or 0, a or 1 return self end
function Color:Get() return self.r, self.g, self.b, self.a end
function Color:Clone() return color(self.r, self.g, self.b, self.a) end
function Color.Lerp(a, b, t)
  t = clamp(t, 0, 1)
  return color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t)
end
Color.__add = function(a, b) return color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a) end
Color.__sub = function(a, b) return color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a) end
Color.__mul = function(a, b)
  if type(a) == "number" then return color(b.r * a, b.g * a, b.b * a, b.a * a) end
  if type(b) == "number" then return color(a.r * b, a.g * b, a.b * b, a.a * b) end
  return color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a)
end
Color.__div = function(a, d) return color(a.r / d, a.g / d, a.b / d, a.a / d) end
Color.__eq = function(a, b) return a.r == b.r and a.g == b.g and a.b == b.b and a.a == b.a end
Color.__tostring = function(a) return format("RGBA(%g, %g, %g, %g)", a.r, a.g, a.b, a.a) end
cprops.grayscale = function(c) return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b end
cstatics.red = function() return color(1, 0, 0, 1) end
cstatics.green = function() return color(0, 1, 0, 1) end
cstatics.blue = function() return color(0, 0, 1, 1) end
cstatics.white = function() return color(1, 1, 1, 1) end
cstatics.black = function() return color(0, 0, 0, 1) end
cstatics.yellow = function() return color(1, 1, 0, 1) end
cstatics.cyan = function() return color(0, 1, 1, 1) end
cstatics.magenta = function() return color(1, 0, 1, 1) end
cstatics.gray = function() return color(0.5, 0.5, 0.5, 1) end
cstatics.grey = cstatics.gray
cstatics.clear = function() return color(0, 0, 0, 0) end

return {
  update = update, late = late, fixed = fixed,
  Vector2 = Vector2, Vector3 = Vector3, Vector4 = Vector4, Quaternion = Quaternion, Color = Color,
}
