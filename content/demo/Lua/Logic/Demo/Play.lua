-- The player's actions in the demo, and whether the demo plays itself.
--
-- Without a player the demo plays itself: the login button is clicked by the
-- script, the character walks to a point and the player's chat line is sent.
-- Runs driven by real input (the end-to-end tests: orv-client --input, or a
-- pointer under Xvfb) set the environment variable ORV_DEMO_HANDS_OFF=1;
-- then the scripts do nothing a player would do.
--
-- Each player action writes one marker line when it happens, however it was
-- caused:
--   "Demo: login clicked"            the login window's button
--   "Demo: walking to <x>,<y>"       the player's character sets off (map pixels)
--   "Demo: arrived"                  ... and stops at the end of its path
--   "Demo: chat opened"              the chat's input line takes the keyboard
--   "Demo: chat sent <text>"         Return in it sends the line to the server
--   "Demo: other player moved"       the game server moves the other player
--   "Demo: door triggered"           the character stops on the event door
local Play = {}

local flag = os.getenv("ORV_DEMO_HANDS_OFF")
Play.handsOff = flag ~= nil and flag ~= "" and flag ~= "0"

function Play.Mark(text) Debug.Log("Demo: " .. text) end

-- The player's character (role 0): a marker when it sets off and when it
-- stops. On every stop the role manager hides the click marker and checks
-- whether the character stands at an event door (which calls the door's
-- portalEventCheck, see Play.WatchDoors).
function Play.WatchPlayer(role)
  role:SetStartMoveCallback(function(target)
    local at = MapManager.WorldToMap(target)
    Play.Mark(string.format("walking to %d,%d", at.x, at.y))
    role:SetStopMoveCallBack(function()
      Play.Mark("arrived")
      Role_Manager.instance:RoleStopMoveTrigger(0)
    end, {})
  end, {})
end

-- The event doors of the loaded map: a stop at one triggers it.
function Play.WatchDoors(doors)
  doors:InitializeLuaAdapter(function(slot)
    Play.Mark("door triggered")
    Debug.Log("Demo: door event slot " .. tostring(slot))
  end, function() return nil end, function() end)
end

return Play
