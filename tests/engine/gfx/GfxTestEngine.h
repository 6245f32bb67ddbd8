// SPDX-License-Identifier: MIT
// Drawing tests: an engine on the headless software renderer with a camera
// showing 8 x 6 world units on 160 x 120 pixels (20 pixels per unit), and
// small builders for textures and sprites.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "support/GoldenImage.h"
#include "support/TestEngine.h"

namespace orv::test {

class GfxTestEngine : public EngineTest {
 protected:
  static constexpr int kWidth = 160, kHeight = 120;
  std::unique_ptr<engine::RenderDevice> MakeDevice() override {
    return engine::SdlRenderDevice::CreateHeadless(kWidth, kHeight);
  }
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(engine().device().renderer()) << "no software renderer";
    camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    camera->setOrthographicSize(3.0f);
    camera->setBackgroundColor(engine::Color::FromBytes(20, 20, 20));
  }

  // A w x h texture of one colour (bytes), applied.
  static std::shared_ptr<engine::Texture> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    auto t = engine::Texture::Create(w, h, "solid");
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
    t->LoadRawTextureData(px);
    t->Apply();
    return t;
  }
  // 32 x 32 in four quadrants: bottom-left red, bottom-right green,
  // top-left blue, top-right white; shows orientation and mirroring.
  static std::shared_ptr<engine::Texture> Quadrants() {
    auto t = engine::Texture::Create(32, 32, "quadrants");
    std::vector<uint8_t> px;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool right = x >= 16, top = y >= 16;
        if (!top && !right) px.insert(px.end(), {230, 30, 30, 255});
        if (!top && right) px.insert(px.end(), {30, 230, 30, 255});
        if (top && !right) px.insert(px.end(), {30, 30, 230, 255});
        if (top && right) px.insert(px.end(), {240, 240, 240, 255});
      }
    t->LoadRawTextureData(px);
    t->Apply();
    return t;
  }
  // A sprite over the whole texture, 32 pixels per unit unless given.
  static std::shared_ptr<engine::Sprite> Whole(const std::shared_ptr<engine::Texture>& t, glm::vec2 pivot = {0.5f, 0.5f},
                                               float ppu = 32.0f) {
    return engine::Sprite::Create(t, {0, 0, float(t->width()), float(t->height())}, pivot, ppu);
  }
  // A sprite renderer on a new object at `pos`.
  engine::SpriteRenderer* Place(const std::shared_ptr<engine::Sprite>& s, glm::vec3 pos, const char* name = "sprite") {
    auto* go = engine::GameObject::Create(name);
    go->transform()->setPosition(pos);
    auto* r = go->AddComponent<engine::SpriteRenderer>();
    r->setSprite(s);
    return r;
  }
  // Draws one frame and reads it back.
  Image Draw() {
    runFrames(1);
    return ReadFrame(engine().device());
  }
  // Pixel (x, y) from the top-left of the last frame.
  static std::array<int, 4> Px(const Image& img, int x, int y) {
    const uint8_t* p = img.At(x, y);
    return {p[0], p[1], p[2], p[3]};
  }

  engine::Camera* camera = nullptr;
};

}  // namespace orv::test
