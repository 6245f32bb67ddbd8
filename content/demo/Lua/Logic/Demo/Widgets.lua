-- The demo's widget panel (right side): a dropdown, a slider whose fill
-- turns from red through yellow to green, an input field and a recycling
-- list of 10,000 entries. The panel is the window template "widgets_panel"
-- drawn with the nine-slice frames of scripts/draw-widget-frames (both in
-- the bundle demo_widgets). The list keeps a pool of cells that fits its
-- view and fills a cell here whenever it is bound to an entry.
local Widgets = {}

local NAMES = { "小明", "Lily", "狐狸 Fox", "商人", "阿花", "Tom", "勇者 Hero", "Mira" }
local TITLES = { "劍士", "法師", "Ranger", "Bard", "牧師", "Knight" }

local list, glue, dropdown, slider, sliderValue, field

-- A cell is shown for entry `index` (0-based).
local function FillCell(index, cell)
  local n = index + 1
  cell:Find("Index").gameObject:GetComponent("Text").text = string.format("#%05d", n)
  local name = NAMES[index % #NAMES + 1]
  local title = TITLES[math.floor(index / 3) % #TITLES + 1]
  cell:Find("Name").gameObject:GetComponent("Text").text =
    string.format("%s · %s Lv.%d", name, title, index % 60 + 1)
end

local function OnPanel(name, template)
  if not template then
    Debug.LogWarning("Demo: no widget panel")
    return
  end
  local panel = template:Instantiate()
  local root = panel.transform:Find("WidgetsPanel")

  dropdown = root:Find("Dropdown").gameObject:GetComponent("UIDropdown")
  dropdown:AddListener(function(value)
    Debug.Log("Demo: dropdown shows " .. dropdown.captionText .. " (" .. value .. ")")
  end)

  slider = root:Find("Slider").gameObject:GetComponent("Slider")
  sliderValue = root:Find("SliderValue").gameObject:GetComponent("Text")
  slider:AddValueChangedListener(function(v)
    sliderValue.text = string.format("%d%%", math.floor(v * 100 + 0.5))
  end)

  field = root:Find("InputField").gameObject:GetComponent("UIInputField")
  field:Initialize(function(id)
    return string.format("<quad id=%s a=chat_emoji s=smile w=22 h=22 c=1 o=5 size=22 />", id)
  end)

  local listObject = root:Find("List").gameObject
  list = listObject:GetComponent("LoopVerticalScrollRect")
  glue = listObject:GetComponent("UILoopScrollRect")
  -- The ends are reported on every scroll step near them: log arrivals only.
  local at = nil
  local function Arrived(where)
    if at ~= where then Debug.Log("Demo: list at its " .. where) end
    at = where
  end
  glue:Initialize(false, FillCell, function() Arrived("top") end, function() Arrived("bottom") end)
  glue:Reset(10000, true)
  Debug.Log("Demo: widget panel " .. name .. " open with a list of 10000 entries")

  -- Show the widgets moving by themselves for a while: the slider sweeps,
  -- the dropdown changes, the list jumps far down and is flicked on.
  coroutine.start(function()
    coroutine.wait(0.6)
    dropdown.value = 2
    field.text = "你好 Hello!"
    list:ScrollToCell(4321)
    Debug.Log("Demo: list jumped to entry 4322")
    list.velocity = Vector2.New(0, 2600)
    for step = 1, 12 do
      slider.value = 0.5 + 0.04 * step
      coroutine.wait(0.05)
    end
  end)
end

function Widgets.Start()
  OrvResource.LoadRes("widget_frames", "widgets", function(name, atlas)
    if not atlas then Debug.LogWarning("Demo: no widget frames atlas") end
    OrvResource.LoadRes("widgets_panel", "widgets", OnPanel)
  end)
end

return Widgets
