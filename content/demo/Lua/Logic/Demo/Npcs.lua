-- The NPCs on the map come from the story tables alone (the source is
-- content/demo/Story/events.json): adding one is a matter of data. Every
-- "Client_Npc" record whose NpcSceneID is the map shown
--   - stands at (NpcSceneX, NpcSceneY), map pixels, facing npc_to_fase
--     (eDirection: 0 up, then clockwise to 7);
--   - wears the picture file whose name is the text of slot PIC3DID of the
--     strings "Client_k7" (for instance "man/merchant.pic", built from
--     content/demo/Pictures/merchant.json);
--   - says the lines of its talk npc_free_talk (a slot of "Client_k4", whose
--     lines are in "Client_k5") in the chat panel, once when it appears and
--     again in turn with the other NPCs.
local Chat = require("Logic/Demo/Chat")
local Characters = require("Logic/Demo/Characters")

local Npcs = {}

local SLOTS = 30            -- the role manager's NPC slots
local NAME_COLOR = "#ffcc66"
local AGAIN = 4             -- seconds between two NPCs' repeated lines

local pictures = false
local done = false
local talkers = {}          -- { name = ..., lines = { ... }, next = last line said again }

local function Log(text) Debug.Log("Demo: " .. text) end

local function MapReady()
  return MapManager.initialized and not MapManager.instance.bLoadMap and MapManager.NowMap.Height > 0
end

-- The text of a slot of "Client_k7", or nil.
local function Str(slot)
  if slot <= 0 then return nil end
  local ok, s = Event_Data.GetStrData(slot, sStr6byte_Attrib.New())
  if ok and s.str_memo ~= "" then return s.str_memo end
  return nil
end

-- The NPC's lines of a talk (slot of "Client_k4"); none for slot 0.
local function TalkLines(talk)
  local lines = {}
  if talk <= 0 then return lines end
  for i = 1, Event_Data.GetNpcAutoTalkLineMax(talk) do
    local line = Event_Data.GetNpcAutoTalkStr(talk, i)
    if line ~= "" then lines[#lines + 1] = line end
  end
  return lines
end

local function Say(who, line)
  Log(who .. " says: " .. line)
  Chat.AddLine("<color=" .. NAME_COLOR .. ">" .. who .. "</color>: " .. line)
end

-- Every NPC says its first line, then one NPC speaks every few seconds.
local function Talk()
  coroutine.start(function()
    while not Chat.IsOpen() do coroutine.wait(0.2) end
    for _, t in ipairs(talkers) do
      for _, line in ipairs(t.lines) do
        Say(t.name, line)
        coroutine.wait(0.8)
      end
    end
    local turn = 0
    while true do
      coroutine.wait(AGAIN)
      turn = turn % #talkers + 1
      local t = talkers[turn]
      t.next = t.next % #t.lines + 1
      Say(t.name, t.lines[t.next])
    end
  end)
end

local function Place()
  local manager = Role_Manager.instance
  local map = tonumber(MapManager.MapID)
  local slot = 0
  for i = 1, Event_Data.npc_record_Num - 1 do
    local ok, npc = Event_Data.GetNpcData(i)
    if ok and npc.NpcSceneID == map then
      local picture = Str(npc.PIC3DID)
      if slot >= SLOTS then
        Log("no NPC slot left for " .. npc.Name)
      elseif not picture then
        Log("NPC " .. npc.Name .. " has no picture (PIC3DID " .. npc.PIC3DID .. " names no string)")
      else
        local role = manager:GetNpc(slot)
        role:SetMainID(npc.NpcID)
        role:SetNpcId(npc.NpcID, false)
        role:GetManPicShow():SetManPicDataFile(4, 0, picture)
        role:Red3dSetDir(npc.npc_to_fase % 8)
        manager:NpcSetPos(slot, npc.NpcSceneX, npc.NpcSceneY)
        slot = slot + 1
        Log(string.format("NPC %s (%d) stands at (%d, %d) on map %d, wearing %s", npc.Name, npc.NpcID,
          npc.NpcSceneX, npc.NpcSceneY, map, picture))
        local lines = TalkLines(npc.npc_free_talk)
        if #lines > 0 then talkers[#talkers + 1] = { name = npc.Name, lines = lines, next = 0 } end
      end
    end
  end
  Log(string.format("%d NPCs placed, %d of them from the story tables", slot, slot))
  if #talkers > 0 then Talk() end
end

local function Update()
  if done or not pictures or not MapReady() then return end
  done = true
  if Event_Data.initialized then
    Place()
  else
    Log("no story tables, so no NPCs")
  end
end

-- Places the NPCs once the map is shown and the picture files are in.
function Npcs.Start()
  Characters.OnReady(function() pictures = true end)
  UpdateBeat:Add(Update)
end

return Npcs
