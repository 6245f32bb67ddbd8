// SPDX-License-Identifier: MIT
// What a frame of UI costs on the headless software renderer at 1280 x 720.
//
// The UI: 300 images (panels, some translucent) and 60 texts (Chinese and
// Latin, two sizes) on one canvas. The world: 100 characters of 11 sprite
// layers each (128 x 160 pixels, one texture) under one camera.
//
//   UiFrame / CombinedFrame        Engine::RunFrame with nothing changing:
//                                  the frame time.
//   UiOverhead / CombinedOverhead  the engine's work before anything is
//                                  drawn: the pre-render phase (rebuild
//                                  queue), the render list's build (keys,
//                                  sort), and the canvas taking every mesh to
//                                  the screen (transform, tint, clip,
//                                  classify) into a sprite batch that has no
//                                  renderer, so nothing reaches SDL.
//   UiSdlOnly (reference)          the same SDL calls the UI frame makes,
//                                  replayed straight: the floor for drawing.
//   UiTextChangedEachFrame         one of the 60 texts gets a new string each
//                                  frame: the rebuild queue lays out and
//                                  rebuilds that one only.
//
// Targets (combined frame): frame <= 20 ms, overhead <= 0.3 ms. The program
// prints the glyph rasterisations of the first frame and of 100 later
// frames that lay out again (expected 0).
#include <benchmark/benchmark.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/gfx/RenderList.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace orv::engine;

namespace {

constexpr int kW = 1280, kH = 720;

struct Scene {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<Engine> engine;
  Canvas* canvas = nullptr;
  std::vector<Text*> texts;

  explicit Scene(bool world) {
    Log::SetConsole(false);
    Time::SetClock(clock);
    engine = std::make_unique<Engine>(SdlRenderDevice::CreateHeadless(kW, kH));
    if (world) BuildWorld();
    BuildUi();
    Frame();
  }
  ~Scene() {
    engine.reset();
    Time::SetClock(nullptr);
  }
  void Frame() {
    clock->Advance(1.0 / 30);
    engine->RunFrame();
  }

  void BuildWorld() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->setOrthographicSize(kH / 200.0f);
    auto tex = Texture::Create(128, 160, "layer");
    auto px = tex->pixels();
    for (size_t i = 0; i < px.size(); i += 4) {
      const size_t p = i / 4;
      const bool edge = p % 128 < 8 || p % 128 > 119;
      px[i] = 200, px[i + 1] = 120, px[i + 2] = 80, px[i + 3] = edge ? 0 : 255;
    }
    tex->MarkAllDirty();
    tex->Apply();
    auto sprite = Sprite::Create(tex, Rect{0, 0, 128, 160});
    for (int c = 0; c < 100; ++c) {
      GameObject* role = GameObject::Create("role");
      role->transform()->setPosition({-6.0f + (c % 10) * 1.3f, -3.0f + (c / 10) * 0.65f, 0.0f});
      for (int l = 0; l < 11; ++l) {
        GameObject* layer = GameObject::Create("layer");
        layer->transform()->SetParent(role->transform(), false);
        auto* sr = layer->AddComponent<SpriteRenderer>();
        sr->setSprite(sprite);
        sr->sortingOrder = l;
      }
    }
  }

  void BuildUi() {
    canvas = Canvas::Create("UI");
    canvas->referenceResolution = {kW, kH};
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
                      ->gameObject()->AddComponent<Image>();
      img->setColor(Color::FromBytes(40 + i % 50, 60, 90, i % 3 == 0 ? 160 : 255));
    }
    const char* samples[] = {"遊戲版本不符", "Game version", "前往下載新版本？", "確定 OK", "System 系統",
                             "Loading 100 %"};
    for (int i = 0; i < 60; ++i) {
      auto* t = box("text", static_cast<float>((i % 6) * 210 + 4), static_cast<float>((i / 6) * 70 + 8), 200, 40)
                    ->gameObject()->AddComponent<Text>();
      t->setFontSize(i % 2 ? 18 : 24);
      t->setColor(Color::White());
      t->setText(samples[i % 6] + std::string(" ") + std::to_string(i));
      texts.push_back(t);
    }
  }

  // The engine's work before drawing (see the top of the file).
  void Overhead(SpriteBatch& dry) {
    CanvasUpdateRegistry::PerformUpdate();
    engine->renderList().Build();
    RenderContext ctx{engine->device(), nullptr, nullptr, &dry};
    canvas->DrawOverlay(ctx);
  }
};

void Report(benchmark::State& state, Scene& s) {
  state.counters["canvas_rects"] = s.canvas->drawStats().rectangles;
  state.counters["canvas_polygons"] = s.canvas->drawStats().polygons;
}

void BM_UiFrame(benchmark::State& state) {
  Scene s(false);
  for (auto _ : state) s.Frame();
  Report(state, s);
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond);

void BM_UiOverhead(benchmark::State& state) {
  Scene s(false);
  SpriteBatch dry;
  dry.Begin(nullptr);
  for (auto _ : state) s.Overhead(dry);
  Report(state, s);
}
BENCHMARK(BM_UiOverhead)->Unit(benchmark::kMicrosecond);

// Reference: the UI frame's SDL calls, recorded once from the canvas's
// meshes and replayed without the engine.
void BM_UiSdlOnly(benchmark::State& state) {
  Scene s(false);
  struct Op {
    SDL_Texture* texture;
    SDL_Rect src;
    SDL_FRect dst;
    SDL_Color color;
  };
  std::vector<Op> ops;
  for (Graphic* g : s.canvas->GraphicsInDrawOrder()) {
    SDL_Texture* tex = g->MainTexture(s.engine->device());
    int tw = 1, th = 1;
    if (tex) SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const glm::mat4 m = g->rectTransform()->localToWorldMatrix();
    const auto& v = g->mesh().vertices();
    for (size_t q = 0; q + 3 < v.size(); q += 4) {
      if (v[q].color.a == 0) continue;
      const glm::vec4 a = m * glm::vec4(v[q].position, 0, 1), b = m * glm::vec4(v[q + 2].position, 0, 1);
      Op op{tex, {}, {std::round(a.x), std::round(kH - a.y), std::round(b.x - a.x), std::round(a.y - b.y)},
            {v[q].color.r, v[q].color.g, v[q].color.b, v[q].color.a}};
      op.src = {static_cast<int>(std::lround(v[q].uv.x * tw)), static_cast<int>(std::lround(v[q].uv.y * th)),
                static_cast<int>(op.dst.w), static_cast<int>(op.dst.h)};
      ops.push_back(op);
    }
  }
  SDL_Renderer* r = s.engine->device().renderer();
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const Op& op : ops) {
      if (op.texture) {
        SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
        SDL_SetTextureAlphaMod(op.texture, op.color.a);
        SDL_RenderCopyF(r, op.texture, &op.src, &op.dst);
      } else {
        SDL_SetRenderDrawColor(r, op.color.r, op.color.g, op.color.b, op.color.a);
        SDL_RenderFillRectF(r, &op.dst);
      }
    }
    SDL_RenderFlush(r);
  }
  state.counters["ops"] = static_cast<double>(ops.size());
}
BENCHMARK(BM_UiSdlOnly)->Unit(benchmark::kMillisecond);

void BM_UiTextChangedEachFrame(benchmark::State& state) {
  Scene s(false);
  int n = 0;
  for (auto _ : state) {
    s.texts[static_cast<size_t>(n % 60)]->setText("前往下載 " + std::to_string(n % 1000));
    ++n;
    s.Frame();
  }
}
BENCHMARK(BM_UiTextChangedEachFrame)->Unit(benchmark::kMillisecond);

void BM_CombinedFrame(benchmark::State& state) {
  Scene s(true);
  for (auto _ : state) s.Frame();
  Report(state, s);
  state.counters["world_drawn"] = s.engine->renderList().stats().drawn;
}
BENCHMARK(BM_CombinedFrame)->Unit(benchmark::kMillisecond);

void BM_CombinedOverhead(benchmark::State& state) {
  Scene s(true);
  SpriteBatch dry;
  dry.Begin(nullptr);
  for (auto _ : state) s.Overhead(dry);
  Report(state, s);
}
BENCHMARK(BM_CombinedOverhead)->Unit(benchmark::kMicrosecond);

void PrintRasterisations() {
  Scene s(false);
  const int64_t first = GlyphAtlas::TotalRasterizations();
  // Every text laid out again (a new string, then its old one back) for 100 frames.
  for (int f = 0; f < 100; ++f) {
    for (Text* t : s.texts) {
      const std::string old = t->text();
      t->setText(old + " ");
      t->setText(old);
    }
    s.texts[static_cast<size_t>(f % 60)]->rectTransform()->setSizeDelta({200.0f + static_cast<float>(f % 7), 40});
    s.Frame();
  }
  std::printf("glyph rasterisations: %lld in the first frame, %lld in 100 frames laying out again\n",
              static_cast<long long>(first), static_cast<long long>(GlyphAtlas::TotalRasterizations() - first));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRasterisations();
  return 0;
}
