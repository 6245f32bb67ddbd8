-- The demo's game-server session: connects to the address the resource
-- server publishes in "TW/GameServer.txt", logs in, and reads the answer with
-- the Packet readers. What the server says is logged (and so shown by the
-- in-game log viewer).
local Play = require("Logic/Demo/Play")

local GameServer = {}

local account = "newcomer"

-- Handlers other demo modules add for server commands: [main * 256 + sub] = fn(packet).
local handlers = {}
function GameServer.On(main, sub, fn) handlers[main * 256 + sub] = fn end

local function OnConnected()
  Debug.Log("Demo: connected to the game server, logging in as " .. account)
  local p = Packet.sendPacket
  p:Clear()
  p:AddString(Packet.EncodingType.Utf8, account, 1)
  OrvNetwork.SendPacket(1, 0, p)  -- main kind 1 carries no sub kind on the wire
end

local function OnLoginAnswer(packet)
  local result = packet:ReadInt32()
  local greeting = packet:ReadString(Packet.EncodingType.Unicode, packet:ReadUInt16() * 2, 0)
  ServerData.ServerNo = packet:ReadByte()
  ServerData.GameYear = packet:ReadInt32()
  ServerData.GameSeason = packet:ReadByte()
  ServerData.GameMonth = packet:ReadByte()
  ServerData.GameWeek = packet:ReadByte()
  ServerData.GameDay = packet:ReadByte()
  ServerData.GameHour = packet:ReadByte()
  ServerData.GameMin = packet:ReadByte()
  Debug.Log("Demo: the game server answers (" .. result .. "): " .. greeting)
  Debug.Log(string.format("Demo: server %d, game clock year %d month %d day %d %02d:%02d", ServerData.ServerNo,
    ServerData.GameYear, ServerData.GameMonth, ServerData.GameDay, ServerData.GameHour, ServerData.GameMin))
  -- A move target, as the roles send it: two uint16 map-pixel coordinates
  -- (not when a player drives the demo: then the player's walks send them).
  if Play.handsOff then return end
  local move = Packet.sendPacket
  move:Clear()
  move:AddUshort(300)
  move:AddUshort(10)
  OrvNetwork.SendPacket(4, 1, move)
end

local function OnCommand(main, sub, packet)
  local handler = handlers[main * 256 + sub]
  if handler then
    handler(packet)
  elseif main == 1 and sub == 2 then
    OnLoginAnswer(packet)
  elseif main == 4 and sub == 1 then
    Debug.Log(string.format("Demo: the game server confirms the move to (%d, %d)", packet:ReadUInt16(),
      packet:ReadUInt16()))
  else
    Debug.Log("Demo: game server command " .. main .. "/" .. sub .. " (" .. packet.Length .. " bytes)")
  end
end

function GameServer.Start()
  OrvNetwork.onCommand = OnCommand
  OrvNetwork.onSocketConnected = OnConnected
  OrvNetwork.onSocketError = function(code)
    Debug.LogWarning("Demo: the game server cannot be reached (socket error " .. code .. ")")
  end
  OrvResource.DownloadText_Async("GameServer.txt", true, false, function(text)
    local host, port = text:match("^%s*([^:%s]+):(%d+)")
    if not host then
      Debug.LogWarning("Demo: no game server address in TW/GameServer.txt")
      return
    end
    Debug.Log("Demo: connecting to the game server at " .. host .. ":" .. port)
    OrvNetwork.Connect(host, tonumber(port))
  end)
end

return GameServer
