-- The demo game's main module. The client calls LuaArtifact.Initialize once
-- when the boot reaches HotfixRunning, LuaArtifact.Update every frame after
-- that, and LuaArtifact.OnApplicationPause when the window is minimised or
-- restored.
local Greeter = require("Logic/Demo/Greeter")
local GameServer = require("Logic/Demo/GameServer")
local Characters = require("Logic/Demo/Characters")
local Login = require("Logic/Demo/Login")
local Chat = require("Logic/Demo/Chat")
local Media = require("Logic/Demo/Media")
local Map = require("Logic/Demo/Map")
local Widgets = require("Logic/Demo/Widgets")
local Roles = require("Logic/Demo/Roles")
local Npcs = require("Logic/Demo/Npcs")
local Platform = require("Logic/Demo/Platform")
local Crowd = require("Logic/Demo/Crowd")

LuaArtifact = LuaArtifact or {}

local frames = 0

-- What the bundles gave: the data table's rows, shown in the base font.
local items = {}
local label

local function ShowText()
  if not label or #items == 0 then return end
  local parts = {}
  for _, item in ipairs(items) do parts[#parts + 1] = item.name .. " " .. item.price end
  label.text = "Loaded from bundles: " .. table.concat(parts, ", ")
end

-- A data table: int32 count, then per row a byte-counted name and an int32 price.
local function OnItems(name, reader)
  local n = reader:ReadInt32()
  for i = 1, n do
    items[#items + 1] = { name = reader:ReadString(), price = reader:ReadInt32() }
  end
  Debug.Log("Demo: " .. name .. " has " .. n .. " rows")
  pcall(ShowText)
end

-- The title: a canvas with a text in the base font, built from a template.
local function OnTitle(name, template)
  if not template then return end
  local title = template:Instantiate()
  local text = title.transform:Find("Label").gameObject:GetComponent("Text")
  label = text
  pcall(ShowText)  -- the rows join the title where Text is scripted
  Debug.Log("Demo: template " .. name .. " built " .. title.name .. " with a text in the base font")
end

local function OnHero(name, texture)
  if not texture then return end
  local go = GameObject.New("DemoHero")
  go.transform.localPosition = Vector3.New(-4.6, -1.5, 0)
  go.transform.localScale = Vector3.New(1.6, 1.6, 1)
  local renderer = go:AddComponent("SpriteRenderer")
  renderer.sprite = Sprite.Create(texture, Rect.New(0, 0, texture.width, texture.height), Vector2.New(0.5, 0.5))
  Debug.Log("Demo: sprite " .. name .. " from its bundle")
end

local function OnBadge(name, template)
  if not template then return end
  local badge = template:Instantiate()
  Debug.Log("Demo: template " .. name .. " built " .. badge.name)
end

local function OnBundles()
  -- The index the update just fetched, then the base fonts (they stay loaded
  -- under their own locks) and the demo's assets.
  OrvResource.loadSourceList()
  OrvResource.LoadRes("title", "demo", OnTitle)
  OrvResource.LoadRes("hero", "demo", OnHero)
  OrvResource.LoadRes("badge", "demo", OnBadge)
  OrvResource.LoadData("demo_items", OnItems, "rows")
  Login.Start()
  Chat.Start()
  Media.Start()
  Map.Start()
  Widgets.Start()
end

local function OnBasePackage(what)
  local welcome = OrvResource.ReadText("Z_AssetsBundleData/Welcome.txt", true)
  Debug.Log("Demo: " .. what .. " installed; Welcome.txt has " .. #welcome .. " bytes")
  -- With the resources in place, log in to the game server, and fetch the
  -- asset bundles and their index like any other update.
  GameServer.Start()
  Platform.StartAvatar()
  local folder = "TW/" .. OrvResource.resourceVersion .. "/Bundles/"
  OrvResource.DownLoadUpdateUrl(folder, "BundleList.txt", false, false, nil, "", OnBundles, {})
end

function LuaArtifact.Initialize()
  Debug.Log(Greeter.Hello("the demo game"))
  Debug.Log("Demo: LuaArtifact.Initialize, the demo game is running")
  -- The base package: .zfp packs listed in BasePackageList.txt, unpacked into
  -- the persistent data folder as they arrive. Only what changed is fetched.
  local folder = "TW/" .. OrvResource.resourceVersion .. "/BasePackage/"
  OrvResource.DownLoadUpdateUrl(folder, "BasePackageList.txt", true, false, nil, "", OnBasePackage, { "the base package" })
  Roles.Start()
  Npcs.Start()
  Crowd.Start()
  Characters.Start()
  Platform.Start()
end

function LuaArtifact.Update()
  frames = frames + 1
  Characters.Update(Time.deltaTime)
  Map.Update(Time.deltaTime)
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
