-- The demo's chat panel (bottom left): rich-text lines with names in colour,
-- links and animated emoji, appearing one after another. The panel is the
-- window template "chat_panel"; the emoji are the sprite atlas "chat_emoji"
-- drawn by scripts/draw-chat-emoji (both in the bundle demo_chat). A click
-- on a link reaches Text.OnClickUrl, which logs it. The player's own line
-- goes to the game server as command 6/1 and comes back as 6/2 (the demo
-- server echoes it), like any chat line from outside. The player types it
-- in the input line at the bottom of the panel (a click there opens the
-- chat, Return sends); when the demo plays itself it sends a line of its own.
local Play = require("Logic/Demo/Play")

local Chat = {}

local LINE_WIDTH = 494
local MAX_LINES = 8
local GAP = 3

local function Emoji(id, name, frames)
  return string.format("<quad id=%d a=chat_emoji s=%s w=22 h=22 c=%d o=5 size=22 />", id, name, frames)
end

local function Link(target, shown)
  return "<url=" .. target .. "><color=#66ccff>" .. shown .. "</color></url>"
end

-- The system's and the other players' lines, shown in turn (and again from
-- the top). The NPCs' talk comes from the story tables (Npcs.lua).
local TALK = {
  "<color=#a0a0b0>[系統 System]</color> <b>Welcome</b> to the demo! <size=20>大</size>字, <i>italic</i>, "
    .. "中文與 English 混排，自動換行。",
  "<color=#88ddff>小明</color>: Look what I found: " .. Link("item:12", "[Sword of Dawn]") .. " " .. Emoji(2, "wink", 3),
  "<color=#ff99cc>Lily</color>: 好漂亮！" .. Emoji(3, "heart", 4) .. " Meet me at " .. Link("map:plaza", "the plaza"),
  "<color=#b0ff90>狐狸 Fox</color>: <i>yips happily</i> " .. Emoji(4, "laugh", 2),
}

local linesRoot
local lines = {}
local nextTalk = 1

-- Stacks the lines from the bottom up, newest last; the oldest go.
local function Restack()
  while #lines > MAX_LINES do
    GameObject.Destroy(table.remove(lines, 1).gameObject)
  end
  local y = 0
  for i = #lines, 1, -1 do
    local rt = lines[i].gameObject:GetComponent("RectTransform")
    rt.anchoredPosition = Vector2.New(0, y)
    y = y + rt.sizeDelta.y + GAP
  end
end

local function AddLine(markup)
  local go = GameObject.New("ChatLine")
  local rt = go:AddComponent("RectTransform")
  rt:SetParent(linesRoot, false)
  rt.anchorMin = Vector2.New(0, 0)
  rt.anchorMax = Vector2.New(0, 0)
  rt.pivot = Vector2.New(0, 0)
  rt.sizeDelta = Vector2.New(LINE_WIDTH, 400)
  local text = go:AddComponent("UIText")
  text.fontSize = 16
  text.color = Color.New(0.93, 0.94, 0.97, 1)
  text.text = markup
  rt.sizeDelta = Vector2.New(LINE_WIDTH, math.max(24, text.preferredHeight + 4))
  lines[#lines + 1] = text
  Restack()
end

local function Talk()
  AddLine(TALK[nextTalk])
  nextTalk = nextTalk % #TALK + 1
end

local MY_NAME = "<color=#c0ffc0>newcomer</color> <color=#8890a0>(via server)</color>: "
local MY_LINE = "大家好！Hello everyone " .. Emoji(5, "heart", 4)

-- The player's line to the game server (one-byte count, UTF-8).
local function Say(text)
  local status = OrvNetwork.instance:Status()
  if status ~= ENetStatus.Connected and status ~= ENetStatus.CanLogin then return false end
  local p = Packet.sendPacket
  p:Clear()
  p:AddString(Packet.EncodingType.Utf8, text, 1)
  OrvNetwork.SendPacket(6, 1, p)
  return true
end

-- The title bar: a gradient, and someone typing (dots that come and go).
local function DecorateTitle(panel)
  local bar = panel.transform:Find("ChatPanel/TitleBar").gameObject
  local gradient = bar:AddComponent("GradientColor")
  gradient.direction = 0
  gradient.colorTop = Color.New(1, 1, 1, 1)
  gradient.colorBottom = Color.New(0.55, 0.6, 0.8, 1)
  gradient:Refresh()
  local dots = bar.transform:Find("Typing").gameObject:AddComponent("UITextGif")
  dots.texts = { "Lily 輸入中 .", "Lily 輸入中 ..", "Lily 輸入中 ..." }
  dots.interval = 0.4
end

-- The input line: a click gives it the keyboard (the chat opens), Return
-- sends what was typed and empties it; the line keeps the keyboard for the
-- next one (Return ends the edit, then takes it up again: no new opening).
local function WatchInput(panel)
  local field = panel.transform:Find("ChatPanel/Say").gameObject:GetComponent("InputField")
  local open, sent = false, 0  -- sent: frames in which the send's own retake is expected
  UpdateBeat:Add(function()
    if field.isFocused and not open and sent == 0 then Play.Mark("chat opened") end
    sent = field.isFocused and 0 or math.max(0, sent - 1)
    open = field.isFocused
  end)
  field:AddEndEditListener(function(text)
    if text == "" then return end
    if Say(text) then
      Play.Mark("chat sent " .. text)
      sent = 2
      field.text = ""
    else
      Debug.LogWarning("Demo: not connected, the chat line stays in the input line")
    end
  end)
end

local function OnPanel(name, template)
  if not template then return end
  local panel = template:Instantiate()
  linesRoot = panel.transform:Find("ChatPanel/Lines")
  DecorateTitle(panel)
  WatchInput(panel)
  Debug.Log("Demo: chat panel " .. name .. " open")
  coroutine.start(function()
    for _ = 1, 3 do Talk() end
    local said = Play.handsOff  -- a player says their own lines
    while true do
      coroutine.wait(1.6)
      if not said then said = Say(MY_LINE) end
      Talk()
    end
  end)
end

-- A line from elsewhere (an NPC's talk): false while the panel is not open.
function Chat.AddLine(markup)
  if not linesRoot then return false end
  AddLine(markup)
  return true
end

function Chat.IsOpen() return linesRoot ~= nil end

-- Clicking a link in a chat line.
function Text.OnClickUrl(target, position)
  Debug.Log(string.format("Demo: chat link %s clicked at (%d, %d)", target, position.x, position.y))
end

-- Loads the emoji atlas and the panel (after the bundles' index is in), and
-- takes the chat commands from the game server (passing on the others).
function Chat.Start()
  local others = OrvNetwork.onCommand
  OrvNetwork.onCommand = function(main, sub, packet)
    if main == 6 and sub == 2 then
      local n = packet:ReadByte()
      if linesRoot then AddLine(MY_NAME .. packet:ReadString(Packet.EncodingType.Utf8, n, 0)) end
    elseif others then
      others(main, sub, packet)
    end
  end
  OrvResource.LoadRes("chat_emoji", "chat", function(name, atlas)
    if not atlas then Debug.LogWarning("Demo: no chat emoji atlas") end
    OrvResource.LoadRes("chat_panel", "chat", OnPanel)
  end)
end

return Chat
