-- The demo game's main module. The client calls LuaArtifact.Initialize once
-- when the boot reaches HotfixRunning, LuaArtifact.Update every frame after
-- that, and LuaArtifact.OnApplicationPause when the window is minimised or
-- restored.
local Greeter = require("Logic/Demo/Greeter")
local Characters = require("Logic/Demo/Characters")
local GameServer = require("Logic/Demo/GameServer")

LuaArtifact = LuaArtifact or {}

local frames = 0

local function OnBasePackage(what)
  local welcome = OrvResource.ReadText("Z_AssetsBundleData/Welcome.txt", true)
  Debug.Log("Demo: " .. what .. " installed; Welcome.txt has " .. #welcome .. " bytes")
  -- With the resources in place, log in to the game server.
  GameServer.Start()
end

function LuaArtifact.Initialize()
  Debug.Log(Greeter.Hello("the demo game"))
  Debug.Log("Demo: LuaArtifact.Initialize, the demo game is running")
  -- The base package: .zfp packs listed in BasePackageList.txt, unpacked into
  -- the persistent data folder as they arrive. Only what changed is fetched.
  local folder = "TW/" .. OrvResource.resourceVersion .. "/BasePackage/"
  OrvResource.DownLoadUpdateUrl(folder, "BasePackageList.txt", true, false, nil, "", OnBasePackage, { "the base package" })
  Characters.Start()
end

function LuaArtifact.Update()
  frames = frames + 1
  Characters.Update(Time.deltaTime)
  if frames == 1 then
    Debug.Log("Demo: first LuaArtifact.Update")
  end
  if frames % 60 == 0 then
    Debug.Log(string.format("Demo: %d frames, game time %.1f s", frames, Time.time))
  end
end

function LuaArtifact.OnApplicationPause(paused)
  Debug.Log("Demo: paused = " .. tostring(paused))
end
