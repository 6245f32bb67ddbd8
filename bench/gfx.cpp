// SPDX-License-Identifier: MIT
// What drawing a crowded map costs, on the headless software renderer at
// 1280 x 720 (release build).
//
// The scene (MapScene): 100 characters spread over the view, each a root
// object at its map depth z = 1.1 (H - foot y) / H with 11 layer children
// 0.00001 apart, walking a little every frame. Two forms of the characters:
//   Layers    11 sprite renderers per character, 128 x 160 frames cut from
//             one 512 x 512 atlas per layer slot (the multi-renderer mode)
//   Composed  one renderer per character showing its own 256 x 256 texture
//             (the single-sprite mode)
// With the UI of bench/support/BenchUi.h over it (300 images, 60 texts, a
// canvas as an overlay pass of the same render list): the combined frame.
//
// Benchmarks, each with its reference in the same run:
//   BM_Overhead_RenderList   engine work before drawing: Prepare, keys, sort
//   BM_Overhead_Reference    the former way: walk every component, cast,
//                            stable_sort with a comparator that recomputes
//                            world positions through a function call per
//                            comparison
//   BM_Frame_<form>_Batch     a whole engine frame through the sprite batch
//   BM_Frame_<form>_Geometry  the same frame with SDL_RenderGeometry for
//                            every quad (the batch's fast path switched off)
//   BM_Frame_Layers_Batch_WithUi  the layers frame with the UI over it
//                            (target <= 20 ms)
//   BM_Frame_<...>_SdlCopy   the same frames with every 1:1 copy through
//                            SDL_RenderCopy instead of the batch's direct
//                            blits from the textures' runs of opaque and
//                            translucent pixels and its direct fills (same
//                            bytes, see RunBlitter)
//   BM_Frame_Composed_Batch_Reupload[_SdlCopy]  the composed frame with
//                            every character's texture uploaded again each
//                            frame (as a frame switch in single-sprite mode
//                            does), so the direct blits remake their runs
//   BM_Frame_Zoomed_Batch[_SdlCopy]  the demo map's case: the composed
//                            characters, their pictures new on two frames of
//                            five, over a tiled wallpaper, all seen through
//                            the map camera's zoom (every copy stretched
//                            bilinearly; RunBlitter::BlitScaled against SDL)
//   BM_Overhead_WithUi       the render list's build plus the UI's work
//                            before drawing (pre-render phase, meshes to the
//                            screen into a batch without a renderer);
//                            target <= 0.3 ms
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/gfx/RenderList.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "support/BenchUi.h"

using namespace orv::engine;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kCharacters = 100;
constexpr int kLayers = 11;
constexpr float kMapHeightPx = 2000.0f;

// A texture of figures as character frames look: per 128 x 160 cell an
// opaque ellipse of varied colour with a soft edge, transparent around it
// (about half the cell), so the blend sees the runs of clear and solid
// pixels real pictures have.
std::shared_ptr<Texture> Figures(int w, int h, unsigned seed) {
  auto t = Texture::Create(w, h, "figures");
  std::mt19937 rng(seed);
  auto px = t->pixels();
  const int cw = std::min(w, 128), ch = std::min(h, 160);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = ((x % cw) - cw * 0.5f) / (cw * 0.4f), dy = ((y % ch) - ch * 0.5f) / (ch * 0.45f);
      const float d = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp((1.0f - d) * 20.0f, 0.0f, 1.0f);
      const uint32_t v = rng();
      uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
      p[0] = uint8_t(96 + (v & 63)), p[1] = uint8_t(64 + ((v >> 8) & 63)), p[2] = uint8_t(32 + ((v >> 16) & 63));
      p[3] = uint8_t(a * 255.0f + 0.5f);
    }
  t->MarkAllDirty();
  t->Apply();
  return t;
}

enum class Form { Layers, Composed };

struct MapScene {
  std::unique_ptr<Engine> engine;
  std::vector<Transform*> roots;
  std::vector<std::shared_ptr<Texture>> textures;

  orv::bench::BenchUi ui;

  // [in] zoomed: the map camera's view of a map wider than 900 pixels
  // (orthographic size 2.8: every picture drawn 1.29 times its size, with
  // the textures' default bilinear filter), over a wallpaper of 256 x 256
  // opaque tiles.
  explicit MapScene(Form form, bool withUi = false, bool zoomed = false) {
    engine = std::make_unique<Engine>(SdlRenderDevice::CreateHeadless(kWidth, kHeight));
    engine->setTargetFrameRate(0);
    auto* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
    cam->setOrthographicSize(zoomed ? 2.8f : 3.6f);  // 3.6: 100 pixels per unit
    cam->transform()->setPosition({6.4f, -3.6f, -10});
    if (zoomed) Wallpaper();
    Build(form);
    if (withUi) ui.Build(kWidth, kHeight);
    engine->RunFrame();  // uploads
  }
  ~MapScene() {
    roots.clear();
    engine.reset();
  }

  void Build(Form form) {
    std::vector<std::shared_ptr<Sprite>> layerSprites;
    if (form == Form::Layers)
      for (int l = 0; l < kLayers; ++l) {
        textures.push_back(Figures(512, 512, 100 + l));
        layerSprites.push_back(Sprite::Create(textures.back(), {128.0f * (l % 4), 160.0f * (l % 3), 128, 160},
                                              {0.5f, 0.1f}, 100));
      }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0.0f, 12.8f), y(-7.2f, 0.0f);
    for (int c = 0; c < kCharacters; ++c) {
      GameObject* root = GameObject::Create("role");
      const glm::vec3 pos{x(rng), y(rng), 0};
      root->transform()->setPosition({pos.x, pos.y, 1.1f * (kMapHeightPx + pos.y * 100) / kMapHeightPx});
      roots.push_back(root->transform());
      if (form == Form::Layers) {
        for (int l = 0; l < kLayers; ++l) {
          GameObject* child = GameObject::Create("layer");
          child->transform()->SetParent(root->transform(), false);
          child->transform()->setLocalPosition({0, 0, -0.00001f * l});
          child->AddComponent<SpriteRenderer>()->setSprite(layerSprites[l]);
        }
      } else {
        textures.push_back(Figures(256, 256, 1000 + c));
        root->AddComponent<SpriteRenderer>()->setSprite(
            Sprite::Create(textures.back(), {0, 0, 256, 256}, {0.25f, 0.25f}, 100));
      }
    }
  }

  void Wallpaper() {
    for (int ty = 0; ty < 3; ++ty)
      for (int tx = 0; tx < 5; ++tx) {
        auto tile = Texture::Create(256, 256, "tile");
        std::mt19937 rng(500 + ty * 5 + tx);
        auto px = tile->pixels();
        for (size_t i = 0; i < px.size(); i += 4) {
          const uint32_t v = rng();
          px[i] = uint8_t(40 + (v & 31)), px[i + 1] = uint8_t(120 + ((v >> 8) & 31)), px[i + 2] = uint8_t(40 + (v >> 16 & 15));
          px[i + 3] = 255;
        }
        tile->MarkAllDirty();
        tile->Apply();
        textures.push_back(tile);
        GameObject* go = GameObject::Create("wallpaper");
        go->transform()->setPosition({2.56f * tx, -2.56f * ty, 5.0f});  // behind every character
        go->AddComponent<SpriteRenderer>()->setSprite(Sprite::Create(tile, {0, 0, 256, 256}, {0, 1}, 100));
      }
  }

  // Everyone takes a step; the depth follows the foot.
  void Walk(int frame) {
    const float d = (frame & 1) ? 0.01f : -0.01f;
    for (Transform* t : roots) {
      glm::vec3 p = t->position();
      p.x += d;
      p.y += d * 0.5f;
      p.z = 1.1f * (kMapHeightPx + p.y * 100) / kMapHeightPx;
      t->setPosition(p);
    }
  }
};

// The render list's build, and with the UI the canvas's work before drawing too.
void Overhead(benchmark::State& state, bool withUi) {
  MapScene scene(Form::Layers, withUi);
  RenderList& list = scene.engine->renderList();
  SpriteBatch dry;  // begun without a renderer: the UI's quads stop there
  dry.Begin(nullptr);
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Walk(frame++);
    state.ResumeTiming();
    list.Build();
    if (withUi) scene.ui.Overhead(scene.engine->device(), dry);
    benchmark::DoNotOptimize(list.stats().prepared);
  }
  state.counters["renderers"] = list.stats().prepared;
  if (withUi) state.counters["ui_rects"] = scene.ui.canvas->drawStats().rectangles;
}
void BM_Overhead_RenderList(benchmark::State& state) { Overhead(state, false); }
void BM_Overhead_WithUi(benchmark::State& state) { Overhead(state, true); }
BENCHMARK(BM_Overhead_RenderList)->Unit(benchmark::kMillisecond);

// The former key: (order, -z), with z read from the transform on every call.
__attribute__((noinline)) std::tuple<int, float> FormerSortKey(const Renderer* r) {
  return {r->sortingOrder, -r->transform()->position().z};
}

void BM_Overhead_Reference(benchmark::State& state) {
  MapScene scene(Form::Layers);
  int frame = 0;
  std::vector<Renderer*> renderers;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Walk(frame++);
    state.ResumeTiming();
    renderers.clear();
    for (const auto& go : scene.engine->objects())
      for (const auto& c : go->components()) {
        if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* r = dynamic_cast<Renderer*>(c.get())) renderers.push_back(r);
      }
    std::stable_sort(renderers.begin(), renderers.end(),
                     [](const Renderer* a, const Renderer* b) { return FormerSortKey(a) < FormerSortKey(b); });
    benchmark::DoNotOptimize(renderers.data());
  }
  state.counters["renderers"] = static_cast<double>(renderers.size());
}
BENCHMARK(BM_Overhead_Reference)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Overhead_WithUi)->Unit(benchmark::kMillisecond);

void Frame(benchmark::State& state, Form form, bool geometryOnly, bool withUi = false, bool directBlits = true,
           bool reupload = false, bool zoomed = false) {
  MapScene scene(form, withUi, zoomed);
  scene.engine->renderList().batch().setGeometryOnly(geometryOnly);
  scene.engine->renderList().batch().setDirectBlits(directBlits);
  scene.engine->renderList().batch().ResetStats();
  int frame = 0;
  for (auto _ : state) {
    scene.Walk(frame++);
    // Zoomed, like the roles' redraw every 80 ms at 30 frames per second:
    // every character's picture new on two frames of five.
    if (reupload && (!zoomed || frame % 5 < 2))
      for (auto& t : scene.textures) {
        if (zoomed && t->name() == "tile") continue;
        t->MarkAllDirty();
        t->Apply();
      }
    scene.engine->RunFrame();
  }
  const auto& s = scene.engine->renderList().batch().stats();
  state.counters["copies/frame"] = static_cast<double>(s.copies) / static_cast<double>(frame + 1);
  state.counters["geometry/frame"] = static_cast<double>(s.geometryQuads) / static_cast<double>(frame + 1);
  state.counters["blits/frame"] = static_cast<double>(s.blits) / static_cast<double>(frame + 1);
  state.counters["fills/frame"] = static_cast<double>(s.fills) / static_cast<double>(frame + 1);
  state.counters["direct_fills/frame"] = static_cast<double>(s.directFills) / static_cast<double>(frame + 1);
}
void BM_Frame_Layers_Batch(benchmark::State& s) { Frame(s, Form::Layers, false); }
void BM_Frame_Layers_Geometry(benchmark::State& s) { Frame(s, Form::Layers, true); }
void BM_Frame_Composed_Batch(benchmark::State& s) { Frame(s, Form::Composed, false); }
void BM_Frame_Composed_Geometry(benchmark::State& s) { Frame(s, Form::Composed, true); }
void BM_Frame_Layers_Batch_WithUi(benchmark::State& s) { Frame(s, Form::Layers, false, true); }
void BM_Frame_Layers_Batch_WithUi_SdlCopy(benchmark::State& s) { Frame(s, Form::Layers, false, true, false); }
void BM_Frame_Layers_Batch_SdlCopy(benchmark::State& s) { Frame(s, Form::Layers, false, false, false); }
void BM_Frame_Composed_Batch_SdlCopy(benchmark::State& s) { Frame(s, Form::Composed, false, false, false); }
void BM_Frame_Composed_Batch_Reupload(benchmark::State& s) { Frame(s, Form::Composed, false, false, true, true); }
void BM_Frame_Composed_Batch_Reupload_SdlCopy(benchmark::State& s) {
  Frame(s, Form::Composed, false, false, false, true);
}
// The demo's map: composed characters redrawn as they walk, zoomed.
void BM_Frame_Zoomed_Batch(benchmark::State& s) { Frame(s, Form::Composed, false, false, true, true, true); }
void BM_Frame_Zoomed_Batch_SdlCopy(benchmark::State& s) { Frame(s, Form::Composed, false, false, false, true, true); }
BENCHMARK(BM_Frame_Zoomed_Batch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Zoomed_Batch_SdlCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Layers_Batch_WithUi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Layers_Batch_WithUi_SdlCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Layers_Batch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Layers_Batch_SdlCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Composed_Batch_SdlCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Layers_Geometry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Composed_Batch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Composed_Geometry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Composed_Batch_Reupload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Composed_Batch_Reupload_SdlCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
