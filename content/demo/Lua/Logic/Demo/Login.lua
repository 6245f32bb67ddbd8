-- The demo's login window and top bar, built as window templates from the
-- bundle "login" (pictures drawn by scripts/draw-login-pictures and packed
-- into the sprite atlas "login_ui").
--
-- The window opens with its show animation; its "Log in" button closes it
-- with the hide animation (in a run without a display the script clicks it
-- itself, a moment after the window opened, unless the run is driven by real
-- input: Play.handsOff); once it has gone, the top bar slides in at the top
-- right and stays.
local Play = require("Logic/Demo/Play")

local Login = {}

local window, topBar

-- The window's own script module: the object UI_Login runs module UILogin.
UILogin = UILogin or {}
function UILogin.Initialize(go)
  Debug.Log("Login: window " .. go.name .. " initialised")
end

local function ShowTopBar(name, template)
  if not template then return end
  local go = template:Instantiate()
  topBar = go:GetComponent("UIController")
  topBar:Initialize("UITopBar")
  topBar:FindText("Money").text = LuaHelper.GetMoneyString(1234567.4)
  topBar:FindText("Gems").text = tostring(88)
  topBar:Open({})
  -- Slide in from above the screen.
  local bar = topBar:FindGameObject("Bar").transform
  bar.anchoredPosition = Vector2.New(-10, 70)
  Tween.AnchorPos(bar, Vector2.New(-10, -40), 0.35):SetEase(Ease.OutBack):OnComplete(function()
    Debug.Log("Login: top bar shown with " .. topBar:FindText("Money").text .. " coins")
  end)
end

local function OnLogIn(hub)
  Play.Mark("login clicked")
  Debug.Log("Login: \"Log in\" clicked, closing the window with its animation")
  window.onVisible = function(visible)
    if visible then return end
    Debug.Log("Login: window closed after its hide animation")
    OrvResource.LoadRes("login_topbar", "login", ShowTopBar)
  end
  window:Close({ by = "button" })
end

local function OnWindow(name, template)
  if not template then
    Debug.LogError("Login: no window template " .. name)
    return
  end
  local go = template:Instantiate()
  window = go:GetComponent("UIController")
  window:Initialize("UILogin")
  window.onAnimationStart = function() Debug.Log("Login: show animation started") end
  window.onOpen = function(args) return true end
  -- The badges and the avatar: an atlas sprite and a loose picture copied
  -- into a dynamic atlas page.
  local avatar = window:FindRawImage("Avatar")
  local fromPage = OrvAtlas.GetFromABText(avatar, "login/login.ab", "avatar")
  Debug.Log("Login: avatar from a dynamic atlas page (" .. OrvAtlas.pageCount .. " page, newly added " ..
            tostring(fromPage) .. ")")
  local hub = window:FindEvent("LoginButton")
  hub:SetListener(4, OnLogIn)
  window:Open({ by = "boot" })
  Debug.Log("Login: window open at the centre, waiting for \"Log in\"")
  if not Play.handsOff and not os.getenv("DISPLAY") and not os.getenv("WAYLAND_DISPLAY") then
    -- No one to click: press and release the button after a moment.
    Tween.Float(0, 1, 0.8, nil):OnComplete(function()
      Debug.Log("Login: no display, clicking \"Log in\" from the script")
      hub:OnPointerDown()
      hub:OnPointerUp()
      hub:OnPointerClick()
    end)
  end
end

local function OnAtlas(name, atlas)
  if atlas then Debug.Log("Login: atlas " .. name .. " ready, coin sprite " .. tostring(OrvAtlas.Get(name, "coin") ~= nil)) end
end

function Login.Start()
  OrvAtlas.Initialize({ "login_ui" })
  OrvResource.LoadRes("login_ui", "login", OnAtlas)
  OrvResource.LoadRes("login_window", "login", OnWindow)
end

return Login
