-- The demo's characters as roles on the map: the player's own character
-- (role 0, walks where a click on the map sends it; the camera follows it),
-- another player (role 1, moved by the game server: command 4/5) and the
-- fox as a pet, dressed with the picture files once Characters.lua has
-- fetched them. The NPCs come from the story tables (Npcs.lua).
--
-- Roles.Start runs before the map starts (Map.lua takes role 0 as the main
-- role, places it and sends it walking with its scripted click) and adds
-- Roles.Update to the per-frame beat. The roles live on the map's layer, so
-- the map camera draws them and they scroll with the map. Once the map is
-- loaded the others stand on it and the map manager's timers redraw and walk
-- every role; until then this module drives the two updates itself.
local GameServer = require("Logic/Demo/GameServer")
local Characters = require("Logic/Demo/Characters")
local Play = require("Logic/Demo/Play")

local Roles = {}

local Kind = eRole_Kind
local OTHER_ID = 2002
local PLAYER_ID = 1001
local MAP_LAYER = 8  -- the layer the map camera draws (Map.lua)

-- Map pixels on map 1001: where the other player stands when the map arrives.
local OTHER_START = { 1560, 700 }
local PETS = {
  { slot = 0, id = 1, picture = "man/fox.pic", dress = "man/collar.pic", at = { 1030, 830 } },
}

local manager
local placed = false
local redrawAt, walkAt = 0, 0

local function Dress(show, rides)
  show:SetMode("SingleSprite")
  show:SetManPicDataFile(1, 0, "man/body.pic")
  show:SetManPicDataFile(1, 1, "man/tunic.pic")
  show:SetManPicDataFile(1, 2, "man/hat.pic")
  if rides then
    show:SetMoveToolAct(eNpc_Action.Action_SIT)
    show:SetbDrawMoveToolFirst(true)
    show:Set_MoveTool_Pos_Bas(ManPic_Role_Show.GetRawOff(64, -64))
    show:SetManPicDataFile(3, 0, "man/boar.pic")
  end
  show.ManID = 1
  show:FixManShowPos()
end

local function Place()
  manager:SetRolePos(1, OTHER_START[1], OTHER_START[2])
  manager:Red3dSetDir(1, eDirection.left_under)
  for _, p in ipairs(PETS) do manager:SetPetPos(p.slot, p.at[1], p.at[2]) end
  Debug.Log(string.format("Demo: roles on map %s: the player and another player", MapManager.MapID))
end

-- The pictures are in: dress everyone.
local function Build()
  Dress(manager:Get_ManPic_Role_Show(Kind.eRole_Kind_Role, 0), false)
  Dress(manager:Get_ManPic_Role_Show(Kind.eRole_Kind_Role, 1), true)
  for _, p in ipairs(PETS) do
    local pet = manager:GetPet(p.slot)
    pet:SetMainID(p.id)
    pet:SetNpcId(p.id, false)
    pet:GetManPicShow():SetManPicDataFile(4, 0, p.picture)
    pet:GetManPicShow():SetManPicDataFile(5, 0, p.dress)
  end
  Debug.Log("Demo: " .. manager.RoleArrayCount .. " player roles and the pets dressed")
end

-- 4/5 from the game server: another player walks to a map pixel. A move
-- that comes before the map is kept and made once the roles stand on it.
local pending = {}
local function MoveOther(id, x, y)
  local idx = manager:GetRoleIdx(id)
  if idx < 0 then return end
  manager:RoleStartMove(idx, x, y, false)
  Debug.Log(string.format("Demo: the game server moves player %d to (%d, %d)", id, x, y))
  Play.Mark("other player moved")
end

local function OnOtherMove(packet)
  local id, x, y = packet:ReadInt32(), packet:ReadUInt16(), packet:ReadUInt16()
  if placed then MoveOther(id, x, y) else pending[id] = { x, y } end
end

function Roles.Start()
  manager = Role_Manager.instance
  manager.gameObject.layer = MAP_LAYER  -- the pools, and every role in them, take it
  manager:Initialize()
  for i = 0, 1 do
    local role = manager:AddRole3dBase()
    role:SetMainID(i == 0 and PLAYER_ID or OTHER_ID)
    manager:CreateManPicShow()
    manager:SetManPicShowToRole(i, i)
  end
  Play.WatchPlayer(manager:GetRole(0))
  GameServer.On(4, 5, OnOtherMove)
  UpdateBeat:Add(function() Roles.Update(Time.deltaTime) end)
  Characters.OnReady(Build)
end

local function MapReady()
  return MapManager.initialized and not MapManager.instance.bLoadMap and MapManager.NowMap.Height > 0
end

function Roles.Update(dt)
  if not manager then return end
  if MapReady() then
    if not placed then
      -- Map.lua loads the map once the story tables are in (or it gave up on them).
      placed = true
      Place()
      Characters.Hide()
      for id, at in pairs(pending) do MoveOther(id, at[1], at[2]) end
      pending = {}
    end
    return
  end
  -- No map running yet: the roles keep their own pace.
  redrawAt = redrawAt + dt
  walkAt = walkAt + dt
  if walkAt >= 0.03 then
    walkAt = 0
    manager:Role_Manager_Moving_Update()
  end
  if redrawAt >= 0.08 then
    redrawAt = 0
    manager:Role_Manager_Update(false)
  end
end

return Roles
