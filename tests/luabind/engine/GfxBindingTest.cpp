// SPDX-License-Identifier: MIT
// The drawing classes as scripts use them: textures, sprites, materials.
#include <gtest/gtest.h>

#include "engine/gfx/RenderDevice.h"
#include "luabind/State.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

// Exercises the drawing classes from Lua on a headless device. One test makes textures, sprites
// and materials and checks them by value, then collects garbage to see what a held sprite keeps
// alive. The other builds a scene, runs a frame and reads single pixels back from a screenshot.
class GfxBindingTest : public test::LuaStateTest {
 protected:
  // The scene test relies on this size: its aspect, screen points and sampled pixels are all
  // worked out for 160 by 120.
  std::unique_ptr<engine::RenderDevice> MakeDevice() override {
    return engine::SdlRenderDevice::CreateHeadless(160, 120);
  }
};

// A 2 by 2 texture takes 2 * 2 * 4 = 16 bytes, so the 5 bytes of 'short' are refused. The PNG is
// taken before Apply(false, true), after which the texture is no longer readable. The pivot is
// given as a fraction and read in pixels: 0.5 of a width of 2 is 1.
TEST_F(GfxBindingTest, ScriptsMakeTexturesSpritesAndMaterialsThatLiveAsLongAsTheyAreHeld) {
  Run(R"(
    local t = Texture2D.New(2, 2)
    t.name = 'made'
    assert(t.width == 2 and t.height == 2 and t.isReadable)
    -- two rows from the bottom: red, green / blue, white
    assert(t:LoadRawTextureData('\255\0\0\255\0\255\0\255\0\0\255\255\255\255\255\255'))
    assert(not t:LoadRawTextureData('short'))
    local c = t:GetPixel(1, 0)
    assert(c.g == 1 and c.r == 0, 'pixel (1, 0) is green')
    assert(t:SetPixels32(0, 1, 1, 1, '\1\2\3\4'))
    assert(#t:GetPixels32() == 16)
    local png = t:EncodeToPNG()
    local u = Texture2D.New(1, 1)
    assert(u:LoadImage(png) and u.width == 2)
    t:Apply(false, true)
    assert(not t.isReadable)
    keep = Sprite.Create(u, Rect(0, 0, 2, 1), Vector2(0.5, 0), 100)
    assert(keep.pixelsPerUnit == 100 and keep.rect.width == 2 and keep.pivot.x == 1)
    assert(Sprite.Create(u, Rect(0, 0, 3, 1), Vector2(0, 0)) == nil, 'a rectangle outside the texture')
    local m = Material.New('Sprites/Additive')
    assert(m.shaderName == 'Sprites/Additive')
    local copy = Material.New(m)
    assert(copy.shaderName == 'Sprites/Additive' and copy ~= m)
    assert(not pcall(Material.New, 'Nope'))
  )");
  // The first script's locals are out of reach once it has ended. Lua runs an object's finalizer
  // in one collection and frees its memory in a later one, hence two.
  Run("collectgarbage() collectgarbage()");
  // Only the sprite (and through it its texture) is still held by the script.
  Run("assert(keep.texture.width == 2)");
}

// An orthographicSize of 3 shows 6 units over 120 pixels, 20 pixels a unit. World (1, 0) therefore
// lands at 80 + 20 = 100 across and 60 up, and the line at y = -2 at 60 - 40 = 20. The glow is
// drawn over the hero, but cyan times red is black, so adding it must leave the centre at 200.
TEST_F(GfxBindingTest, ScriptsBuildASceneOfCamerasSpritesAndLinesAndCaptureIt) {
  Run(R"(
    local cam = GameObject.New('cam'):AddComponent('Camera')
    cam.orthographicSize = 3
    cam.backgroundColor = Color(0, 0, 0, 1)
    cam.clearFlags = CameraClearFlags.SolidColor
    assert(Camera.main == cam and Camera.allCamerasCount == 1)
    assert(math.abs(cam.aspect - 160 / 120) < 1e-6 and cam.pixelRect.width == 160)
    local p = cam:WorldToScreenPoint(Vector3(1, 0, 0))
    assert(math.abs(p.x - 100) < 1e-4 and math.abs(p.y - 60) < 1e-4)
    local w = cam:ScreenToWorldPoint(Vector3(100, 60, 0))
    assert(math.abs(w.x - 1) < 1e-4)
    assert(cam:WorldToViewportPoint(Vector3(0, 0, 0)).x == 0.5)

    local tex = Texture2D.New(4, 4)
    local red = string.rep(string.char(200, 0, 0, 255), 16)
    tex:LoadRawTextureData(red)
    tex:Apply()
    local go = GameObject.New('hero')
    local sr = go:AddComponent('SpriteRenderer')
    sr.sprite = Sprite.Create(tex, Rect(0, 0, 4, 4), Vector2(0.5, 0.5), 4)  -- one unit, 20 pixels
    sr.flipX = true
    sr.sortingOrder = 3
    assert(sr.sortingLayerName == 'Default' and SortingLayer.NameToID('Default') == 0)
    local glow = GameObject.New('glow'):AddComponent('SpriteRenderer')
    glow.sprite = sr.sprite
    glow.material = Material.New('Sprites/Additive')
    glow.color = Color(0, 1, 1, 1)  -- cyan tint: adds nothing to red's red channel
    glow.sortingOrder = 4
    assert(glow.material.shaderName == 'Sprites/Additive')

    local line = GameObject.New('line'):AddComponent('LineRenderer')
    line.positionCount = 2
    line:SetPosition(0, Vector3(-4, -2, 0))
    line:SetPosition(1, Vector3(4, -2, 0))
    line.startWidth = 0.2 line.endWidth = 0.2
    line.startColor = Color(0, 0, 1, 1) line.endColor = Color(0, 0, 1, 1)
    assert(line:GetPosition(1).x == 4)
    local group = go:AddComponent('SortingGroup')
    group.sortingOrder = 3
    assert(group.sortingLayerName == 'Default')
  )");
  // The objects are drawn only when a frame runs, so the capture has to follow it.
  runFrames(1);
  Run(R"(
    local shot = ScreenCapture.CaptureScreenshotAsTexture()
    assert(shot.width == 160 and shot.height == 120)
    local c = shot:GetPixel(80, 60)
    assert(math.abs(c.r - 200 / 255) < 0.01 and c.g == 0 and c.b == 0, 'red plus zero red: ' .. c.r .. ' ' .. c.g)
    local l = shot:GetPixel(10, 20)  -- the line at y = -2 is 20 pixels above the bottom
    assert(l.b == 1 and l.r == 0, 'the blue line')
  )");
}

}  // namespace
