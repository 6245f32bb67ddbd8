// SPDX-License-Identifier: MIT
// What a frame of UI costs on the headless software renderer at 1280 x 720
// (the UI of bench/support/BenchUi.h: 300 images and 60 texts). The same UI
// over the crowded map is in bench/gfx.cpp (BM_Frame_Layers_Batch_WithUi,
// BM_Overhead_WithUi).
//
//   UiFrame                  Engine::RunFrame with nothing changing.
//   UiOverhead               the engine's work before anything is drawn: the
//                            pre-render phase (rebuild queue) and the canvas
//                            taking every mesh to the screen (transform, tint,
//                            clip, classify) into a sprite batch that has no
//                            renderer, so nothing reaches SDL.
//   UiSdlOnly (reference)    the same SDL calls the UI frame would make,
//                            replayed straight through SDL (the frame itself
//                            draws its 1:1 copies and fills onto the frame
//                            surface with the same bytes, see RunBlitter).
//   UiTextChangedEachFrame   one of the 60 texts gets a new string each
//                            frame: the rebuild queue lays out and rebuilds
//                            that one only.
//
// The program also prints the glyph rasterisations of the first frame and
// of 100 later frames that lay every text out again (expected 0).
#include <benchmark/benchmark.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/gfx/RenderList.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/BenchUi.h"

using namespace orv::engine;

namespace {

constexpr int kW = 1280, kH = 720;

struct Scene {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<Engine> engine;
  orv::bench::BenchUi ui;
  Canvas* canvas = nullptr;
  std::vector<Text*>& texts = ui.texts;

  Scene() {
    Log::SetConsole(false);
    Time::SetClock(clock);
    engine = std::make_unique<Engine>(SdlRenderDevice::CreateHeadless(kW, kH));
    ui.Build(kW, kH);
    canvas = ui.canvas;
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
  void Overhead(SpriteBatch& dry) { ui.Overhead(engine->device(), dry); }
};

void Report(benchmark::State& state, Scene& s) {
  state.counters["canvas_rects"] = s.canvas->drawStats().rectangles;
  state.counters["canvas_polygons"] = s.canvas->drawStats().polygons;
}

void BM_UiFrame(benchmark::State& state) {
  Scene s;
  for (auto _ : state) s.Frame();
  Report(state, s);
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond);

void BM_UiOverhead(benchmark::State& state) {
  Scene s;
  SpriteBatch dry;
  dry.Begin(nullptr);
  for (auto _ : state) s.Overhead(dry);
  Report(state, s);
}
BENCHMARK(BM_UiOverhead)->Unit(benchmark::kMicrosecond);

// Reference: the UI frame's SDL calls, recorded once from the canvas's
// meshes and replayed without the engine.
void BM_UiSdlOnly(benchmark::State& state) {
  Scene s;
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
  Scene s;
  int n = 0;
  for (auto _ : state) {
    s.texts[static_cast<size_t>(n % 60)]->setText("前往下載 " + std::to_string(n % 1000));
    ++n;
    s.Frame();
  }
}
BENCHMARK(BM_UiTextChangedEachFrame)->Unit(benchmark::kMillisecond);

void PrintRasterisations() {
  Scene s;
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
