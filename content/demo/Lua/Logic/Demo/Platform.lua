-- Platform services in the demo: push messages from the game-server
-- simulator's push endpoint (the setting push.endpoint), logged as they come,
-- and the player's avatar: a picture from the base package picked, shrunk,
-- encoded and uploaded to the simulator's HTTPS side, downloaded back and
-- shown under the log strip at the top left.
local Play = require("Logic/Demo/Play")
local Platform = {}

-- The player's photo key: kind, server, player, version.
local KIND, SERVER, PLAYER, VER = "1", "7", "2001", "1"

local function ShowAvatar(texture)
  if not texture then
    Debug.LogWarning("Demo: no avatar picture came back")
    return
  end
  local go = GameObject.New("DemoAvatar")
  -- The default camera shows 120 pixels a unit around the screen's centre:
  -- about 100 x 100 pixels, its centre at (70, 270) from the top left.
  go.transform.localPosition = Vector3.New(-4.75, 0.75, 0)
  local scale = 100 / texture.width
  go.transform.localScale = Vector3.New(scale, scale, 1)
  local renderer = go:AddComponent("SpriteRenderer")
  renderer.sprite = Sprite.Create(texture, Rect.New(0, 0, texture.width, texture.height), Vector2.New(0.5, 0.5))
  renderer.sortingOrder = 50
  Debug.Log("Demo: avatar " .. texture.width .. "x" .. texture.height .. " downloaded from the game server and shown")
end

-- The social sign-in against the simulator's stand-in: the browser opens its
-- approval page, which sends it back to the client's loopback listener; then
-- one graph read. Without a display there is no browser, and the log says so.
function Platform.SignIn()
  OrvFacebook.Init()
  OrvFacebook.Login(function(result)
    Debug.Log("Demo: social sign-in: " .. tostring(result))
    if OrvFacebook.isLoggedIn then
      OrvFacebook.API("me", function(answer) Debug.Log("Demo: the graph says " .. tostring(answer)) end)
    end
  end, "public_profile")
end

-- After the base package is in the persistent folder.
function Platform.StartAvatar()
  local address = RMSGlobal.Upload_PATH .. "/TW/BigHead"
  PhotoEditor.CreateObject(address, address, 30, true)
  UI = UI or {}
  UI.UpdateUIPhoto = function(code)
    Debug.Log("Demo: avatar upload answered " .. tostring(code))
    if tonumber(code) == 9 then PhotoEditor.loadTexture(KIND, SERVER, PLAYER, VER, ShowAvatar, true) end
  end
  PhotoEditor.PickPath = Application.persistentDataPath .. "/Avatar/avatar.png"
  PhotoEditor.TakePhotoPick(KIND, SERVER, PLAYER, VER)
end

function Platform.Start()
  FirebaseMessage.OnInitialized = function()
    Debug.Log("Demo: push service " .. FirebaseMessage.DependencyStatus)
    FirebaseMessage.SubscribueAsync("demo")
  end
  FirebaseMessage.OnTokenReceived = function(token)
    Debug.Log("Demo: push registration token of " .. #token .. " characters")
  end
  FirebaseMessage.OnMessageReceived = function(title, body)
    Debug.Log("Demo: push message " .. title .. ": " .. body)
  end
  FirebaseMessage.InitializeFirebase()
  -- Signing in is the player's choice (it opens the system browser): a run
  -- driven by real input leaves it alone.
  if not Play.handsOff then Platform.SignIn() end
end

return Platform
