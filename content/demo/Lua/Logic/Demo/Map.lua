-- The demo's map: map 1001 (built by `orv-tools map build` from
-- content/demo/Maps/1001, drawn by scripts/draw-demo-map) fills the screen
-- behind everything. Its own camera draws the map layer first; the main
-- camera keeps drawing the rest on top, so what other modules place around
-- the world origin stays where it is while the map scrolls with the player.
--
-- The player (role 0) starts on the path left of the L-shaped wall; a click
-- on the map walks it there (the camera follows). Without a pointer (the
-- headless run) a scripted click walks it round the wall to the pond, unless
-- the run is driven by real input (Play.handsOff). Stopping on the event
-- door (just below its portal) triggers it.
local Play = require("Logic/Demo/Play")

local Map = {}

local MAP_ID, DOOR_MAP = "1001", 1001
local MAP_LAYER = 8
local START = { 1130, 700 }      -- map pixels: below the wall's long arm
local TARGET = { 1250, 560 }     -- inside the L: round the wall's end
local state, waited, clickAt = "wait", 0, nil
local player
local frames = 0

local function Log(text) Debug.Log("Demo map: " .. text) end

-- Role 0, dressed like the characters of Characters.lua (their picture
-- files arrive with the same update).
local function MakePlayer()
  local m = Role_Manager.instance
  m:Initialize()
  if m.RoleArrayCount > 0 then return m:GetRole(0) end
  local role = m:AddRole3dBase()
  role:Initialize(eRole_Kind.eRole_Kind_Role)
  role:SetMainID(1)
  local ok, err = pcall(function()
    local show = role:CreateManPicShow()
    show:SetManPicDataFile(1, 0, "man/body.pic")
    show:SetManPicDataFile(1, 1, "man/tunic.pic")
    show:SetManPicDataFile(1, 2, "man/hat.pic")
    show.ManID = 1
    show:FixManShowPos()
  end)
  if not ok then Log("player display: " .. tostring(err)) end
  LuaHelper.SetLayerRecursively(role.transform, MAP_LAYER)
  return role
end

local function MakeCamera()
  local main = Camera.main
  local go = GameObject.New("MapCamera")
  local cam = go:AddComponent("Camera")
  cam.depth = (main and main.depth or 0) - 1
  cam.cullingMask = 2 ^ MAP_LAYER
  cam.orthographicSize = 2.8
  if main then
    main.clearFlags = 3  -- depth only: the map shows through
    main.cullingMask = main.cullingMask - 2 ^ MAP_LAYER
  end
  return cam
end

-- Clicks on the map: a box behind everything on the map layer.
local function MakeTouchArea(cam)
  local ok, err = pcall(function()
    cam.gameObject:AddComponent("PhysicsRaycaster")
    local now = MapManager.NowMap
    local go = GameObject.New("MapTouch")
    go.layer = MAP_LAYER
    go.transform.position = Vector3.New(now.Width * 0.005, -now.Height * 0.005, 1.2)
    go.transform.localScale = Vector3.New(now.Width * 0.01, now.Height * 0.01, 0.01)
    go:AddComponent("BoxCollider")  -- a unit box, scaled over the whole map
    local hub = go:AddComponent("UIEvent")
    hub:SetListener(2, function() MapManager.instance:DoMouseDown() end)
    hub:SetListener(3, function() MapManager.instance:DoMouseUp() end)
    hub:SetListener(4, function() MapManager.DoMouseClick() end)
  end)
  if not ok then Log("no clicks on the map: " .. tostring(err)) end
end

local function OnLoaded()
  local m = MapManager.instance
  Log(string.format("map %s loaded, %dx%d pixels, camera at (%.2f, %.2f)", MapManager.MapID,
    MapManager.NowMap.Width, MapManager.NowMap.Height, m.MainCamera.transform.position.x,
    m.MainCamera.transform.position.y))
  Log("event doors: " .. m.MapEventDoor.DoorCount)
  MakeTouchArea(m.MainCamera)
  Play.WatchDoors(m.MapEventDoor)
  state = "running"
  if not Play.handsOff then clickAt = Time.time end
end

local function Begin()
  local cam = MakeCamera()
  local role = MakePlayer()
  player = role
  local m = MapManager.instance
  m.gameObject.layer = MAP_LAYER
  Event_Data.Initialize()
  MapManager.Initialize()
  m:SetCameraFocusRole(role)
  Role_Manager.instance:SetRolePos(0, START[1], START[2])
  state = "list"
  Log("camera " .. cam.gameObject.name .. ", waiting for the map list")
end

-- Call once the bundle index is in (OrvResource.loadSourceList).
function Map.Start() state = "start" end

function Map.Update(dt)
  if state == "start" and OrvResource.initialized then
    Begin()
  elseif state == "list" then
    waited = waited + dt
    -- The door table and the map list arrive from the bundles; give up on
    -- the table after 5 s (the map then has no doors).
    if MapManager.HasMapData(MAP_ID) and (Event_Data.initialized or waited > 5) then
      state = "loading"
      MapManager.LuaLoadMap(MAP_ID, DOOR_MAP, OnLoaded, false)
    end
  end
  -- The player's display and the click marker make their renderers as they
  -- go: keep them on the map layer, which the map camera draws.
  frames = frames + 1
  if state == "running" and frames % 5 == 0 then
    if player then LuaHelper.SetLayerRecursively(player.transform, MAP_LAYER) end
    local flag = MapManager.instance.TargetPositionFlag
    if flag then LuaHelper.SetLayerRecursively(flag.transform, MAP_LAYER) end
  end
  if state == "running" and clickAt and Time.time >= clickAt then
    clickAt = nil
    local ok, goal = MapManager.instance:RoleMoveTo(MapManager.MapToWorld(TARGET[1], TARGET[2]))
    Log("scripted click at map pixel (" .. TARGET[1] .. ", " .. TARGET[2] .. "): walking = " .. tostring(ok))
  end
end

return Map
