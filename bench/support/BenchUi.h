// SPDX-License-Identifier: MIT
// The UI the benchmarks draw: one canvas (reference resolution = the screen)
// with 300 images (panels, a third translucent) and 60 texts (Chinese and
// Latin, sizes 18 and 24). Used alone (bench/ui.cpp) and over the crowded
// map (bench/gfx.cpp).
#pragma once

#include <string>
#include <vector>

#include "engine/gfx/Color.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace orv::bench {

struct BenchUi {
  engine::Canvas* canvas = nullptr;
  std::vector<engine::Text*> texts;

  void Build(float width, float height) {
    using namespace orv::engine;
    canvas = Canvas::Create("UI");
    canvas->referenceResolution = {width, height};
    auto box = [&](const std::string& name, float x, float y, float w, float h) {
      RectTransform* rt = RectTransform::Create(name, canvas->transform());
      rt->setAnchors({0, 0}, {0, 0});
      rt->setPivot({0, 0});
      rt->setSizeDelta({w, h});
      rt->setAnchoredPosition({x, y});
      return rt;
    };
    for (int i = 0; i < 300; ++i) {
      auto* img = box("image", static_cast<float>((i % 20) * 63), static_cast<float>((i / 20) * 47), 56, 40)
                      ->gameObject()
                      ->AddComponent<Image>();
      img->setColor(Color::FromBytes(static_cast<uint8_t>(40 + i % 50), 60, 90, i % 3 == 0 ? 160 : 255));
    }
    const char* samples[] = {"遊戲版本不符", "Game version", "前往下載新版本？", "確定 OK", "System 系統", "Loading 100 %"};
    for (int i = 0; i < 60; ++i) {
      auto* t = box("text", static_cast<float>((i % 6) * 210 + 4), static_cast<float>((i / 6) * 70 + 8), 200, 40)
                    ->gameObject()
                    ->AddComponent<Text>();
      t->setFontSize(i % 2 ? 18 : 24);
      t->setColor(Color::White());
      t->setText(samples[i % 6] + std::string(" ") + std::to_string(i));
      texts.push_back(t);
    }
  }

  // The UI's work before drawing: the pre-render phase (rebuild queue) and
  // the canvas taking every mesh to the screen into `dry`, a sprite batch
  // begun without a renderer, so nothing reaches SDL.
  void Overhead(engine::RenderDevice& device, engine::SpriteBatch& dry) {
    engine::CanvasUpdateRegistry::PerformUpdate();
    engine::RenderContext ctx{device, nullptr, nullptr, &dry};
    canvas->DrawOverlay(ctx);
  }
};

}  // namespace orv::bench
