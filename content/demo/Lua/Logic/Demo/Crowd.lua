-- A crowd on the map, for measuring a busy scene: when the persistent folder
-- holds "crowd.txt" with a number (scripts/demo writes it from ORV_DEMO_CROWD),
-- that many more players stand on the map once it is loaded, dressed like the
-- player, and walk about: every second a tenth of them set off towards a point
-- up to 400 map pixels away (the role manager finds a free target near a
-- blocked one). Without the file the module does nothing.
local Characters = require("Logic/Demo/Characters")

local Crowd = {}

local FIRST_ID = 5000
local manager
local first, count = 0, 0
local dressed, placed = false, false
local beat, turn = 0, 0
local seed = 12345

-- A small fixed sequence, so that every run walks the same crowd.
local function Next(n)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed % n
end

local function MapReady()
  return MapManager.initialized and not MapManager.instance.bLoadMap and MapManager.NowMap.Height > 0
end

local function Dress()
  for i = first, first + count - 1 do
    local show = manager:Get_ManPic_Role_Show(eRole_Kind.eRole_Kind_Role, i)
    show:SetMode("SingleSprite")
    Characters.Dress(show)
  end
  dressed = true
end

local function Place()
  local map = MapManager.NowMap
  for i = first, first + count - 1 do
    manager:SetRolePos(i, 200 + Next(map.Width - 400), 200 + Next(map.Height - 400))
    manager:Red3dSetDir(i, Next(8))
  end
  placed = true
  Debug.Log(string.format("Demo: a crowd of %d players on map %s", count, MapManager.MapID))
end

local function Wander()
  local map = MapManager.NowMap
  for _ = 1, math.max(1, math.floor(count / 10)) do
    local i = first + Next(count)
    local at = MapManager.WorldToMap(manager:GetRole(i).RolePos)
    local x = math.max(100, math.min(map.Width - 100, at.x + Next(801) - 400))
    local y = math.max(100, math.min(map.Height - 100, at.y + Next(801) - 400))
    manager:RoleStartMove(i, x, y, false)
  end
end

-- Call after Roles.Start, so that the crowd's roles follow the demo's own.
function Crowd.Start()
  count = tonumber((OrvResource.ReadText("crowd.txt", true):match("%d+"))) or 0
  if count <= 0 then return end
  manager = Role_Manager.instance
  first = manager.RoleArrayCount
  for i = 0, count - 1 do
    local role = manager:AddRole3dBase()
    role:SetMainID(FIRST_ID + i)
    manager:CreateManPicShow()
    manager:SetManPicShowToRole(first + i, first + i)
  end
  Characters.OnReady(Dress)
  UpdateBeat:Add(function() Crowd.Update(Time.deltaTime) end)
end

function Crowd.Update(dt)
  if not dressed or not MapReady() then return end
  if not placed then Place() end
  beat = beat + dt
  if beat >= 1 then
    beat = 0
    Wander()
  end
end

return Crowd
