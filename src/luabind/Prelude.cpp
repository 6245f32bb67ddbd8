// SPDX-License-Identifier: MIT
// The Lua prelude every state runs: the value types (plain tables sharing one
// metatable per type, so passing a Vector3 across the boundary allocates no
// userdata), and, at the start step, script routines and per-frame beats.
#include "luabind/Prelude.h"

namespace orv::lua {

// Holds two Lua chunks as string constants. The first builds five value types through one
// valuetype helper, leaves them as globals and returns their metatables in the order of slots 1 to
// 5 in Stack.h, so the two lists must stay in step. The second is given a log function, installs
// the beats and the coroutine helpers, and returns a driver closure. That closure shares the
// waiting table and the now clock with the helpers: a routine records what it waits for and
// yields, and a later driver call finds the entry and resumes it.
const char* const kValueTypesPrelude = R"LUA(
local sqrt, acos, cos, sin, abs, min, max = math.sqrt, math.acos, math.cos, math.sin, math.abs, math.min, math.max
local rawget, setmetatable, getmetatable, type, format = rawget, setmetatable, getmetatable, type, string.format

local function valuetype(name, getters, statics)
  local T = {}
  T.__typename = name
  T.__index = function(t, k)
    local m = rawget(T, k)
    if m ~= nil then return m end
    local g = getters[k]
    if g then return g(t) end
    return nil
  end
  setmetatable(T, {
    __call = function(_, ...) return T.New(...) end,
    __index = function(_, k) local s = statics[k]; if s then return s() end end,
  })
  return T
end

-- Vector3 ----------------------------------------------------------------------
local V3get, V3static = {}, {}
Vector3 = valuetype("Vector3", V3get, V3static)
local Vector3 = Vector3
local function v3(x, y, z) return setmetatable({x = x, y = y, z = z}, Vector3) end
function Vector3.New(x, y, z) return v3(x or 0, y or 0, z or 0) end
function Vector3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vector3.Cross(a, b) return v3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x) end
function Vector3.Magnitude(a) return sqrt(a.x * a.x + a.y * a.y + a.z * a.z) end
function Vector3.SqrMagnitude(a) return a.x * a.x + a.y * a.y + a.z * a.z end
function Vector3.Distance(a, b) return Vector3.Magnitude(a - b) end
function Vector3.Normalize(a)
  local m = Vector3.Magnitude(a)
  if m > 1e-5 then return v3(a.x / m, a.y / m, a.z / m) end
  return v3(0, 0, 0)
end
function Vector3.Lerp(a, b, t)
  t = min(max(t, 0), 1)
  return v3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end
function Vector3.Scale(a, b) return v3(a.x * b.x, a.y * b.y, a.z * b.z) end
function Vector3:Set(x, y, z) self.x, self.y, self.z = x or 0, y or 0, z or 0; return self end
function Vector3:Clone() return v3(self.x, self.y, self.z) end
function Vector3:Get() return self.x, self.y, self.z end
V3get.magnitude = Vector3.Magnitude
V3get.sqrMagnitude = Vector3.SqrMagnitude
V3get.normalized = Vector3.Normalize
V3static.zero = function() return v3(0, 0, 0) end
V3static.one = function() return v3(1, 1, 1) end
V3static.up = function() return v3(0, 1, 0) end
V3static.down = function() return v3(0, -1, 0) end
V3static.left = function() return v3(-1, 0, 0) end
V3static.right = function() return v3(1, 0, 0) end
V3static.forward = function() return v3(0, 0, 1) end
V3static.back = function() return v3(0, 0, -1) end
Vector3.__add = function(a, b) return v3(a.x + b.x, a.y + b.y, a.z + b.z) end
Vector3.__sub = function(a, b) return v3(a.x - b.x, a.y - b.y, a.z - b.z) end
Vector3.__mul = function(a, b)
  if type(a) == "number" then return v3(b.x * a, b.y * a, b.z * a) end
  if type(b) == "number" then return v3(a.x * b, a.y * b, a.z * b) end
  return v3(a.x * b.x, a.y * b.y, a.z * b.z)
end
Vector3.__div = function(a, d) return v3(a.x / d, a.y / d, a.z / d) end
Vector3.__unm = function(a) return v3(-a.x, -a.y, -a.z) end
Vector3.__eq = function(a, b)
  local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
  return dx * dx + dy * dy + dz * dz < 1e-10
end
Vector3.__tostring = function(a) return format("(%.2f, %.2f, %.2f)", a.x, a.y, a.z) end

-- Vector2 ----------------------------------------------------------------------
local V2get, V2static = {}, {}
Vector2 = valuetype("Vector2", V2get, V2static)
local Vector2 = Vector2
local function v2(x, y) return setmetatable({x = x, y = y}, Vector2) end
function Vector2.New(x, y) return v2(x or 0, y or 0) end
function Vector2.Dot(a, b) return a.x * b.x + a.y * b.y end
function Vector2.Magnitude(a) return sqrt(a.x * a.x + a.y * a.y) end
function Vector2.SqrMagnitude(a) return a.x * a.x + a.y * a.y end
function Vector2.Distance(a, b) return Vector2.Magnitude(a - b) end
function Vector2.Normalize(a)
  local m = Vector2.Magnitude(a)
  if m > 1e-5 then return v2(a.x / m, a.y / m) end
  return v2(0, 0)
end
function Vector2.Lerp(a, b, t)
  t = min(max(t, 0), 1)
  return v2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t)
end
function Vector2:Set(x, y) self.x, self.y = x or 0, y or 0; return self end
function Vector2:Clone() return v2(self.x, self.y) end
function Vector2:Get() return self.x, self.y end
V2get.magnitude = Vector2.Magnitude
V2get.sqrMagnitude = Vector2.SqrMagnitude
V2get.normalized = Vector2.Normalize
V2static.zero = function() return v2(0, 0) end
V2static.one = function() return v2(1, 1) end
V2static.up = function() return v2(0, 1) end
V2static.down = function() return v2(0, -1) end
V2static.left = function() return v2(-1, 0) end
V2static.right = function() return v2(1, 0) end
Vector2.__add = function(a, b) return v2(a.x + b.x, a.y + b.y) end
Vector2.__sub = function(a, b) return v2(a.x - b.x, a.y - b.y) end
Vector2.__mul = function(a, b)
  if type(a) == "number" then return v2(b.x * a, b.y * a) end
  if type(b) == "number" then return v2(a.x * b, a.y * b) end
  return v2(a.x * b.x, a.y * b.y)
end
Vector2.__div = function(a, d) return v2(a.x / d, a.y / d) end
Vector2.__unm = function(a) return v2(-a.x, -a.y) end
Vector2.__eq = function(a, b)
  local dx, dy = a.x - b.x, a.y - b.y
  return dx * dx + dy * dy < 1e-10
end
Vector2.__tostring = function(a) return format("(%.2f, %.2f)", a.x, a.y) end

-- Color ------------------------------------------------------------------------
local Cget, Cstatic = {}, {}
Color = valuetype("Color", Cget, Cstatic)
local Color = Color
local function col(r, g, b, a) return setmetatable({r = r, g = g, b = b, a = a}, Color) end
function Color.New(r, g, b, a) return col(r or 0, g or 0, b or 0, a or 1) end
function Color.Lerp(x, y, t)
  t = min(max(t, 0), 1)
  return col(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t)
end
function Color:Clone() return col(self.r, self.g, self.b, self.a) end
Cstatic.white = function() return col(1, 1, 1, 1) end
Cstatic.black = function() return col(0, 0, 0, 1) end
Cstatic.clear = function() return col(0, 0, 0, 0) end
Cstatic.red = function() return col(1, 0, 0, 1) end
Cstatic.green = function() return col(0, 1, 0, 1) end
Cstatic.blue = function() return col(0, 0, 1, 1) end
Cstatic.yellow = function() return col(1, 0.92156863, 0.015686275, 1) end
Cstatic.gray = function() return col(0.5, 0.5, 0.5, 1) end
Color.__add = function(x, y) return col(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a) end
Color.__sub = function(x, y) return col(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a) end
Color.__mul = function(x, y)
  if type(x) == "number" then x, y = y, x end
  if type(y) == "number" then return col(x.r * y, x.g * y, x.b * y, x.a * y) end
  return col(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a)
end
Color.__eq = function(x, y)
  return abs(x.r - y.r) < 1e-5 and abs(x.g - y.g) < 1e-5 and abs(x.b - y.b) < 1e-5 and abs(x.a - y.a) < 1e-5
end
Color.__tostring = function(c) return format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a) end

-- Quaternion -------------------------------------------------------------------
local Qget, Qstatic = {}, {}
Quaternion = valuetype("Quaternion", Qget, Qstatic)
local Quaternion = Quaternion
local function quat(x, y, z, w) return setmetatable({x = x, y = y, z = z, w = w}, Quaternion) end
function Quaternion.New(x, y, z, w) return quat(x or 0, y or 0, z or 0, w or 1) end
function Quaternion.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
-- Rotation by Euler angles in degrees: z, then x, then y.
function Quaternion.Euler(x, y, z)
  if type(x) == "table" then x, y, z = x.x, x.y, x.z end
  local r = math.pi / 360
  local cx, sx, cy, sy, cz, sz = cos(x * r), sin(x * r), cos(y * r), sin(y * r), cos(z * r), sin(z * r)
  return quat(sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz,
              cx * cy * cz + sx * sy * sz)
end
function Quaternion.AngleAxis(angle, axis)
  local n = Vector3.Normalize(axis)
  local h = angle * math.pi / 360
  local s = sin(h)
  return quat(n.x * s, n.y * s, n.z * s, cos(h))
end
function Quaternion.Angle(a, b)
  local d = min(abs(Quaternion.Dot(a, b)), 1)
  return 2 * acos(d) * 180 / math.pi
end
function Quaternion.Inverse(q) return quat(-q.x, -q.y, -q.z, q.w) end
function Quaternion:Clone() return quat(self.x, self.y, self.z, self.w) end
Qstatic.identity = function() return quat(0, 0, 0, 1) end
Quaternion.__mul = function(a, b)
  if getmetatable(b) == Vector3 then
    -- rotate a vector: q * v * q^-1
    local x, y, z, w = a.x, a.y, a.z, a.w
    local tx, ty, tz = 2 * (y * b.z - z * b.y), 2 * (z * b.x - x * b.z), 2 * (x * b.y - y * b.x)
    return v3(b.x + w * tx + y * tz - z * ty, b.y + w * ty + z * tx - x * tz, b.z + w * tz + x * ty - y * tx)
  end
  return quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
              a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end
Quaternion.__eq = function(a, b) return Quaternion.Dot(a, b) > 1 - 1e-6 end
Quaternion.__tostring = function(q) return format("(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w) end

-- Rect -------------------------------------------------------------------------
local Rget, Rstatic = {}, {}
Rect = valuetype("Rect", Rget, Rstatic)
local Rect = Rect
local function rect(x, y, w, h) return setmetatable({x = x, y = y, width = w, height = h}, Rect) end
function Rect.New(x, y, w, h) return rect(x or 0, y or 0, w or 0, h or 0) end
function Rect:Contains(p) return p.x >= self.x and p.x < self.x + self.width and p.y >= self.y and p.y < self.y + self.height end
function Rect:Overlaps(o)
  return o.x < self.x + self.width and o.x + o.width > self.x and o.y < self.y + self.height and o.y + o.height > self.y
end
Rget.xMin = function(r) return r.x end
Rget.yMin = function(r) return r.y end
Rget.xMax = function(r) return r.x + r.width end
Rget.yMax = function(r) return r.y + r.height end
Rget.center = function(r) return v2(r.x + r.width / 2, r.y + r.height / 2) end
Rget.size = function(r) return v2(r.width, r.height) end
Rget.position = function(r) return v2(r.x, r.y) end
Rstatic.zero = function() return rect(0, 0, 0, 0) end
Rect.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.width == b.width and a.height == b.height end
Rect.__tostring = function(r) return format("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height) end

return Vector2, Vector3, Color, Quaternion, Rect
)LUA";

// Run at the start step. Receives the native log function; returns the beat
// function the per-frame driver calls with (kind, time, deltaTime):
// 1 Update, 2 LateUpdate, 3 FixedUpdate.
const char* const kStartPrelude = R"LUA(
local logError = ...
local create, resume, yield, status, running = coroutine.create, coroutine.resume, coroutine.yield, coroutine.status, coroutine.running
local traceback, pairs, ipairs, type, unpack = debug.traceback, pairs, ipairs, type, unpack

-- Per-frame beats: listeners run in the order they were added.
local function beat(name)
  local b = {list = {}}
  function b:Add(fn, owner) self.list[#self.list + 1] = {fn = fn, owner = owner} end
  function b:Remove(fn, owner)
    for i, e in ipairs(self.list) do
      if e.fn == fn and e.owner == owner then table.remove(self.list, i); return end
    end
  end
  function b:Clear() self.list = {} end
  return b
end
UpdateBeat, LateUpdateBeat, FixedUpdateBeat = beat("Update"), beat("LateUpdate"), beat("FixedUpdate")

-- Script routines, resumed by the per-frame driver.
local waiting = {}   -- co -> {time = t} or {frames = n} or {fixed = true}
local now = 0

local function step(co, ...)
  local ok, err = resume(co, ...)
  if not ok then
    waiting[co] = nil
    logError(traceback(co, tostring(err)))
  elseif status(co) == "dead" then
    waiting[co] = nil
  end
end

function coroutine.start(fn, ...)
  local co = create(fn)
  step(co, ...)
  return co
end
function coroutine.wait(seconds, co)
  co = co or running()
  waiting[co] = {time = now + (seconds or 0)}
  return yield()
end
function coroutine.step(frames, co)
  co = co or running()
  waiting[co] = {frames = frames or 1}
  return yield()
end
function coroutine.waitfixed(co)
  co = co or running()
  waiting[co] = {fixed = true}
  return yield()
end
function coroutine.stop(co) waiting[co] = nil end

local function runList(b)
  local list = b.list
  for i = 1, #list do
    local e = list[i]
    if e then
      local ok, err
      if e.owner ~= nil then ok, err = xpcall(function() e.fn(e.owner) end, traceback)
      else ok, err = xpcall(e.fn, traceback) end
      if not ok then logError(err) end
    end
  end
end

return function(kind, time, dt)
  now = time
  if kind == 1 then
    runList(UpdateBeat)
    local ready = {}
    for co, w in pairs(waiting) do
      if w.time and w.time <= now then ready[#ready + 1] = co
      elseif w.frames then
        w.frames = w.frames - 1
        if w.frames <= 0 then ready[#ready + 1] = co end
      end
    end
    for _, co in ipairs(ready) do waiting[co] = nil; step(co) end
  elseif kind == 2 then
    runList(LateUpdateBeat)
  else
    runList(FixedUpdateBeat)
    local ready = {}
    for co, w in pairs(waiting) do if w.fixed then ready[#ready + 1] = co end end
    for _, co in ipairs(ready) do waiting[co] = nil; step(co) end
  end
end
)LUA";

}  // namespace orv::lua
