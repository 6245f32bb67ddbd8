-- The demo's characters: picture files made with `orv-tools manpic` from the
-- drawings of scripts/draw-demo-pictures, fetched through the update pipeline
-- (TW/<version>/Pictures/PictureList.txt) and shown in the three display
-- modes side by side: single sprite (left), atlas (middle), multi renderer
-- (right). Each column has a walker in a tunic and hat, the same character
-- riding a boar, a fox with its collar and a merchant.
local Characters = {}

local MODES = { "SingleSprite", "Atlas", "MultiRenderer" }
local COLUMN_X = { -2.7, 0.0, 2.7 }
local Kind = eRole_Kind
local Act = eNpc_Action

local shows = {}   -- { show = display, turns = true/false }
local ready = {}   -- functions to call once the picture files are in
local redraw, turn = 0, 0

-- A display under an object standing at (x, y): its foot point.
local roots = {}
local function NewDisplay(name, kind, mode, x, y)
  local root = GameObject.New(name)
  roots[#roots + 1] = root
  root.transform.position = Vector3.New(x, y, 0)
  local go = GameObject.New(name .. " display")
  go.transform:SetParent(root.transform, false)
  local show = go:AddComponent("ManPic_Role_Show")
  show:Initialize(kind, nil)
  show:SetMode(mode)
  return show
end

-- The walker's layers: body, tunic and hat.
function Characters.Dress(show)
  show:SetManPicDataFile(1, 0, "man/body.pic")
  show:SetManPicDataFile(1, 1, "man/tunic.pic")
  show:SetManPicDataFile(1, 2, "man/hat.pic")
  show.ManID = 1
  show:FixManShowPos()
end

local function Build()
  for column, mode in ipairs(MODES) do
    local x = COLUMN_X[column]
    local walker = NewDisplay(mode .. " walker", Kind.eRole_Kind_Role, mode, x - 0.6, -0.7)
    Characters.Dress(walker)
    walker:Role3dSetAct(Act.Action_Walk)
    shows[#shows + 1] = { show = walker, turns = true }

    local rider = NewDisplay(mode .. " rider", Kind.eRole_Kind_Role, mode, x + 0.55, -0.7)
    Characters.Dress(rider)
    rider:Role3dSetAct(Act.Action_Walk)
    rider:Red3dSetDir(eDirection.right_under)
    rider:SetMoveToolAct(Act.Action_SIT)
    rider:SetbDrawMoveToolFirst(true)
    rider:Set_MoveTool_Pos_Bas(ManPic_Role_Show.GetRawOff(64, -64))
    rider:SetManPicDataFile(3, 0, "man/boar.pic")
    shows[#shows + 1] = { show = rider, turns = true, offset = 3 }

    local fox = NewDisplay(mode .. " fox", Kind.eRole_Kind_Pet, mode, x - 0.6, -2.6)
    fox:SetShowNpcId(1, false)
    fox:Role3dSetAct(Act.Action_Walk)
    fox:SetManPicDataFile(4, 0, "man/fox.pic")
    fox:SetManPicDataFile(5, 0, "man/collar.pic")
    shows[#shows + 1] = { show = fox, turns = true, offset = 5 }

    local merchant = NewDisplay(mode .. " merchant", Kind.eRole_Kind_Npc, mode, x + 0.55, -2.6)
    merchant:SetShowNpcId(2, false)
    merchant:Red3dSetDir(eDirection.left_under)
    merchant:SetManPicDataFile(4, 0, "man/merchant.pic")
    shows[#shows + 1] = { show = merchant, turns = false }
  end
  Debug.Log("Demo: " .. #shows .. " character displays in " .. #MODES .. " modes")
  for _, fn in ipairs(ready) do fn() end
end

-- Calls fn once the picture files are in (Roles.lua dresses its roles then).
function Characters.OnReady(fn) ready[#ready + 1] = fn end

-- Puts the side-by-side showcase away: on the map the same characters walk
-- as roles (Roles.lua).
function Characters.Hide()
  for _, root in ipairs(roots) do root:SetActive(false) end
  shows = {}
end

-- Fetches the picture files, then puts the characters on screen.
function Characters.Start()
  local folder = "TW/" .. OrvResource.resourceVersion .. "/Pictures/"
  OrvResource.DownLoadUpdateUrl(folder, "PictureList.txt", false, false, nil, "", Build, {})
end

-- Every frame: the displays redraw every 80 ms (the role manager's pace) and
-- the walking ones turn to the next direction every 1.2 s.
function Characters.Update(dt)
  redraw = redraw + dt
  turn = turn + dt
  if turn >= 1.2 then
    turn = 0
    for _, s in ipairs(shows) do
      if s.turns then s.show:Red3dSetDir((s.show.m_Dir + 1) % 8) end
    end
  end
  if redraw >= 0.08 then
    redraw = 0
    for _, s in ipairs(shows) do s.show:ManPic_Show_Update() end
  end
end

return Characters
