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
//   ChatLines                1,000 chat lines (UIText: a coloured name, CJK
//                            and Latin words, a link and an animated emoji
//                            each) all given new strings, laid out, meshed
//                            (the link boxes, the placeholders) and drawn in
//                            one frame, their underlines and emoji placed.
//   ChatLinesPlainText       the same lines as plain text (markup removed) in
//                            engine Texts: what the markup, links and emoji cost.
//   ChatLinesSdlTtf (reference)  the same 1,000 lines as plain text (markup
//                            removed) rendered the usual SDL2_ttf way:
//                            TTF_RenderUTF8_Blended into a surface, a texture
//                            from it, one copy to the screen, in the same
//                            primary font (the default UI font's file).
//
//   LoopListScroll           the recycling list of 10,000 cells (an image each)
//                            scrolled by 37 units a frame, back and forth
//                            through the whole list: the frame's CPU time
//                            and its allocations (counted by a global
//                            operator new) once the pool is full; target 0.
//   LoopListScrollLabels     the same with a text label per cell, given its
//                            entry's string (from a table made beforehand)
//                            as the cell is bound.
//   LoopListIdle (reference) the same list standing still.
//
// The program also prints the glyph rasterisations of the first frame and
// of 100 later frames that lay every text out again (expected 0), and those
// of 20 frames of new chat lines after the first (expected 0).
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
#include "client/media/OrvAtlas.h"
#include "engine/assets/SpriteAtlas.h"
#include "client/ui/UIText.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Font.h"
#include "support/BenchUi.h"
#include "support/CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/LoopVerticalScrollRect.h"
#include "engine/ui/RectMask2D.h"

#include <SDL_ttf.h>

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

// A chat line: markup for UIText, and the same line as it reads (for SDL2_ttf).
struct ChatLine {
  std::string markup, plain;
};
ChatLine MakeChatLine(int i, int round) {
  const std::string name = "玩家" + std::to_string(i % 97);
  const std::string words = round % 2 ? "你好！Look at " : "快來看 this: ";
  const std::string item = "[Sword " + std::to_string((i + round) % 50) + "]";
  ChatLine l;
  l.markup = "<color=#ffcc66>" + name + "</color>: " + words + "<url=item:" + std::to_string(i) + "><color=#66ccff>" +
             item + "</color></url> <quad id=1 a=sprite_emoji s=wave w=20 h=20 c=3 o=4 size=20 />";
  l.plain = name + ": " + words + item + " ";
  return l;
}

struct ChatScene {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<Engine> engine;
  std::vector<Text*> lines;
  bool plain = false;
  int round = 0;

  explicit ChatScene(bool plainText = false) : plain(plainText) {
    Log::SetConsole(false);
    Time::SetClock(clock);
    engine = std::make_unique<Engine>(SdlRenderDevice::CreateHeadless(kW, kH));
    // The emoji atlas, as a bundle's atlas entry is read.
    auto page = Texture::Create(64, 16, "emoji_page");
    std::string json = R"({"pages": ["emoji_page"], "sprites": [)";
    for (int i = 0; i < 3; ++i) {
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) page->SetPixel(16 * i + x, y, Color(1, 0.8f - 0.2f * i, 0.2f, 1));
      json += std::string(i ? "," : "") + R"({"name": "wave)" + std::to_string(i) + R"(", "page": 0, "rect": [)" +
              std::to_string(16 * i) + ", 0, 16, 16]}";
    }
    json += "]}";
    page->Apply();
    AssetSource source;
    source.resolve = [page](const std::string&, AssetType) { return std::static_pointer_cast<Object>(page); };
    orv::OrvAtlas::OnAtlasLoaded("sprite_emoji", SpriteAtlas::Parse("sprite_emoji", json, source));
    Canvas* canvas = Canvas::Create("Chat");
    canvas->referenceResolution = {kW, kH};
    for (int i = 0; i < 1000; ++i) {
      RectTransform* rt = RectTransform::Create("line", canvas->transform());
      rt->setAnchors({0, 0}, {0, 0});
      rt->setPivot({0, 0});
      rt->setSizeDelta({318, 22});
      rt->setAnchoredPosition({static_cast<float>((i % 4) * 320), static_cast<float>(((i / 4) % 32) * 22 + 4)});
      Text* t = plain ? rt->gameObject()->AddComponent<Text>() : rt->gameObject()->AddComponent<orv::UIText>();
      t->setFontSize(16);
      t->setColor(Color::White());
      lines.push_back(t);
    }
    NewLines();
    Frame();
    Frame();
  }
  ~ChatScene() {
    engine.reset();
    orv::OrvAtlas::ResetClassStateForTests();
    Time::SetClock(nullptr);
  }
  void NewLines() {
    ++round;
    for (size_t i = 0; i < lines.size(); ++i) {
      ChatLine l = MakeChatLine(static_cast<int>(i), round);
      lines[i]->setText(plain ? std::move(l.plain) : std::move(l.markup));
    }
  }
  void Frame() {
    clock->Advance(1.0 / 30);
    engine->RunFrame();
  }
};

void BM_ChatLines(benchmark::State& state) {
  ChatScene s;
  for (auto _ : state) {
    s.NewLines();
    s.Frame();
  }
  state.counters["lines"] = 1000;
}
BENCHMARK(BM_ChatLines)->Unit(benchmark::kMillisecond);

void BM_ChatLinesPlainText(benchmark::State& state) {
  ChatScene s(true);
  for (auto _ : state) {
    s.NewLines();
    s.Frame();
  }
  state.counters["lines"] = 1000;
}
BENCHMARK(BM_ChatLinesPlainText)->Unit(benchmark::kMillisecond);

void BM_ChatLinesSdlTtf(benchmark::State& state) {
  Log::SetConsole(false);
  auto device = SdlRenderDevice::CreateHeadless(kW, kH);
  SDL_Renderer* r = device->renderer();
  if (TTF_Init() != 0) {
    state.SkipWithError("no SDL2_ttf");
    return;
  }
  TTF_Font* font = TTF_OpenFont(Font::FindDefaultPath().c_str(), 16);
  if (!font) {
    state.SkipWithError("no default font");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    ++round;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (int i = 0; i < 1000; ++i) {
      const ChatLine l = MakeChatLine(i, round);
      SDL_Surface* surf = TTF_RenderUTF8_Blended(font, l.plain.c_str(), SDL_Color{255, 255, 255, 255});
      if (!surf) continue;
      SDL_Texture* tex = SDL_CreateTextureFromSurface(r, surf);
      const SDL_FRect dst{static_cast<float>((i % 4) * 320), static_cast<float>(kH - ((i / 4) % 32) * 22 - 4 - 22),
                          static_cast<float>(surf->w), static_cast<float>(surf->h)};
      SDL_RenderCopyF(r, tex, nullptr, &dst);
      SDL_DestroyTexture(tex);
      SDL_FreeSurface(surf);
    }
    SDL_RenderFlush(r);
  }
  TTF_CloseFont(font);
  TTF_Quit();
  state.counters["lines"] = 1000;
}
BENCHMARK(BM_ChatLinesSdlTtf)->Unit(benchmark::kMillisecond);

// The recycling list: a view of 300 x 500 over 10,000 cells of 40 + 4.
class BenchCell : public Component, public ILoopScrollCell {
  ORV_COMPONENT(BenchCell)

 public:
  BenchCell() = default;
  BenchCell(const BenchCell& o) : Component(o) {}
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }
  void ScrollCellIndex(int i) override {
    index = i;
    if (labels && label) label->setText((*labels)[static_cast<size_t>(i)]);
  }
  void Awake() override { label = gameObject()->GetComponentInChildren<Text>(true); }
  int index = -1;
  Text* label = nullptr;
  static const std::vector<std::string>* labels;
};
const std::vector<std::string>* BenchCell::labels = nullptr;

struct LoopScene {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<Engine> engine;
  LoopVerticalScrollRect* list = nullptr;
  RectTransform* content = nullptr;
  std::vector<std::string> labels;
  float y = 0, step = 37;

  explicit LoopScene(bool withLabels) {
    Log::SetConsole(false);
    Time::SetClock(clock);
    engine = std::make_unique<Engine>(SdlRenderDevice::CreateHeadless(kW, kH));
    for (int i = 0; i < 10000; ++i) labels.push_back("#" + std::to_string(100000 + i).substr(1) + " entry");
    BenchCell::labels = withLabels ? &labels : nullptr;
    Canvas* canvas = Canvas::Create("LoopCanvas");
    canvas->referenceResolution = {kW, kH};
    RectTransform* view = RectTransform::Create("List", canvas->transform());
    view->setAnchors({0, 0}, {0, 0});
    view->setPivot({0, 0});
    view->setSizeDelta({300, 500});
    view->setAnchoredPosition({960, 110});
    view->gameObject()->AddComponent<Image>()->setColor(Color::FromBytes(28, 34, 54));
    view->gameObject()->AddComponent<RectMask2D>();
    content = RectTransform::Create("Content", view);
    RectTransform* cell = RectTransform::Create("Cell", content);
    cell->setSizeDelta({0, 40});
    cell->gameObject()->AddComponent<Image>()->setColor(Color::FromBytes(44, 54, 84));
    if (withLabels) {
      RectTransform* l = RectTransform::Create("Label", cell);
      l->StretchToParent();
      auto* t = l->gameObject()->AddComponent<Text>();
      t->setFontSize(15);
      t->setColor(Color::White());
      t->raycastTarget = false;
    }
    cell->gameObject()->AddComponent<BenchCell>();
    list = view->gameObject()->AddComponent<LoopVerticalScrollRect>();
    list->setContent(content);
    list->setCellTemplate(cell);
    list->spacing = 4;
    list->movementType = MovementType::Unrestricted;
    list->inertia = false;
    list->setTotalCount(10000);
    Frame();
    // Once through the whole list and back: the pool is full, every label's
    // glyphs are in the atlas, the lists have their capacity.
    const long frames = static_cast<long>(2 * 10000 * 44 / step) + 10;
    for (long i = 0; i < frames; ++i) Scroll();
  }
  ~LoopScene() {
    BenchCell::labels = nullptr;
    engine.reset();
    Time::SetClock(nullptr);
  }
  void Frame() {
    clock->Advance(1.0 / 30);
    engine->RunFrame();
  }
  // One frame of scrolling, turning at the ends.
  void Scroll() {
    const float maxY = content->sizeDelta().y - 500;
    y += step;
    if (y > maxY || y < 0) {
      step = -step;
      y += 2 * step;
    }
    content->setAnchoredPosition({0, y});
    Frame();
  }
};

void LoopBench(benchmark::State& state, bool labels, bool scroll) {
  LoopScene s(labels);
  const int pool = s.list->cellsCreated();
  const long before = orv::bench::allocations.load();
  long frames = 0;
  for (auto _ : state) {
    if (scroll)
      s.Scroll();
    else
      s.Frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(orv::bench::allocations.load() - before) / static_cast<double>(std::max(1L, frames));
  state.counters["cells"] = s.list->cellsCreated();
  state.counters["cells_made_while_timed"] = s.list->cellsCreated() - pool;
}

void BM_LoopListScroll(benchmark::State& state) { LoopBench(state, false, true); }
BENCHMARK(BM_LoopListScroll)->Unit(benchmark::kMicrosecond);
void BM_LoopListScrollLabels(benchmark::State& state) { LoopBench(state, true, true); }
BENCHMARK(BM_LoopListScrollLabels)->Unit(benchmark::kMicrosecond);
void BM_LoopListIdle(benchmark::State& state) { LoopBench(state, false, false); }
BENCHMARK(BM_LoopListIdle)->Unit(benchmark::kMicrosecond);

void PrintChatRasterisations() {
  ChatScene s;
  s.NewLines();  // both wordings seen once
  s.Frame();
  const int64_t first = GlyphAtlas::TotalRasterizations();
  for (int f = 0; f < 20; ++f) {
    s.NewLines();
    s.Frame();
  }
  std::printf("chat lines: glyph rasterisations in 20 frames of new lines after the first two: %lld\n",
              static_cast<long long>(GlyphAtlas::TotalRasterizations() - first));
}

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

ORV_TYPE(BenchCell, Component) {}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRasterisations();
  PrintChatRasterisations();
  return 0;
}
