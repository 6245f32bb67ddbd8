-- The demo's game server, run by orv-tools gamesim beside the resource
-- server (scripts/demo). It speaks the client's framing; this script gives
-- the answers. Commands of the demo:
--   1     login: an account name (one-byte count, UTF-8)
--         answer 1/2: int32 result (0 = welcome), a greeting (uint16 count of
--         UTF-16 code units + UTF-16LE), the server number (byte) and the game
--         clock (int32 year, then season, month, week, day, hour, minute bytes)
--   4/1   move target (two uint16 map-pixel coordinates): confirmed as 4/1,
--         and another player (id 2002) sets off towards it, staying near its
--         post: answer 4/5 with the int32 id and the two uint16 map-pixel
--         coordinates it walks to
--   4/2   stop position of the player (two uint16): the other player walks
--         back towards its post (4/5 again)
--   6/1   a chat line (one-byte count, UTF-8, rich-text markup allowed): echoed
--         to the sender as 6/2, the same bytes

-- Text as the client's Packet.WriteString writes it (ASCII only here).
local function utf16(text)
  return struct.pack("<H", #text) .. text:gsub(".", "%0\0")
end

local logins = 0
-- The other player of the demo and the place it returns to.
other_id, post_x, post_y = 2002, 1560, 700
moves = 0

function on_command(main, sub, payload)
  if main == 1 then
    local n = payload:byte(1) or 0
    local account = payload:sub(2, 1 + n)
    logins = logins + 1
    local greeting = "Welcome, " .. account .. "! You are visitor " .. logins .. " of the demo server."
    send(1, 2, struct.pack("<i", 0) .. utf16(greeting) .. struct.pack("<B", 7)
      .. struct.pack("<iBBBBBB", 1024, 2, 5, 3, 14, 9, 30))
  elseif main == 4 and sub == 1 then
    send(4, 1, payload)
    local x, y = struct.unpack("<HH", payload)
    moves = moves + 1
    -- The other player heads for the player's target, but stays near its
    -- post (250 pixels aside and below, 120 above).
    local ox = math.max(post_x - 250, math.min(x, post_x + 250))
    local oy = math.max(post_y - 120, math.min(y, post_y + 250))
    send(4, 5, struct.pack("<iHH", other_id, ox, oy))
  elseif main == 4 and sub == 2 and #payload >= 4 then
    send(4, 5, struct.pack("<iHH", other_id, post_x, post_y + (moves % 2) * 64))
  elseif main == 6 and sub == 1 then
    send(6, 2, payload)
  end
end
