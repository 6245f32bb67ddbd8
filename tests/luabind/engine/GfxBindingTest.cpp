// SPDX-License-Identifier: MIT
// The drawing classes as scripts use them: textures, sprites, materials.
#include <gtest/gtest.h>

#include "luabind/State.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

class GfxBindingTest : public orv::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    state = std::make_unique<lua::State>();
    state->OpenNativeLibraries();
    state->Bind();
    state->Start();
  }
  void TearDown() override {
    state.reset();
    EngineTest::TearDown();
  }
  void Run(const std::string& code) { ASSERT_NO_THROW(state->DoString(code, "=test")) << code; }
  std::unique_ptr<lua::State> state;
};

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
  Run("collectgarbage() collectgarbage()");
  // Only the sprite (and through it its texture) is still held by the script.
  Run("assert(keep.texture.width == 2)");
}

}  // namespace
