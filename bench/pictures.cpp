// SPDX-License-Identifier: MIT
// Character picture benchmarks, each with its reference in the same run:
//   - composing one 256 x 256 frame of 11 layers the single-sprite way (the
//     first layer a copy, the others the exact blend) vs pixman compositing
//     the same layers (SRC, then OVER) into the same buffer;
//   - inflating every frame of a large picture file vs plain zlib inflate of
//     the same streams into a ready buffer;
//   - a frame switch in atlas mode after warm-up (a lookup), a multi-renderer
//     update, and the allocations per update once warm (target 0);
//   - one update of 100 characters in the default (single-sprite) mode,
//     against the 33 ms of a 30 fps frame.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "client/net/DataReader.h"
#include "client/pictures/ManPicFile.h"
#include "client/pictures/ManPicWriter.h"
#include "client/pictures/ManPic_Role_Show.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Texture.h"

#include "support/CountingAllocator.h"

namespace {
const bool g_countingOff = (orv::bench::counting = false, true);

using orv::ManPicFile;
using orv::ManPicWriter;
using orv::ManPic_Role_Show;

// A shaded blob with a soft, partly transparent rim: what clothing layers look like.
std::vector<uint8_t> Blob(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
  const float cx = w / 2.0f, cy = h / 2.0f, rx = w * (0.30f + (rng() % 20) / 100.0f), ry = h * 0.45f;
  const uint8_t r = static_cast<uint8_t>(rng()), g = static_cast<uint8_t>(rng()), b = static_cast<uint8_t>(rng());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float d = std::sqrt(((x - cx) / rx) * ((x - cx) / rx) + ((y - cy) / ry) * ((y - cy) / ry));
      if (d >= 1.0f) continue;
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      const float shade = 0.6f + 0.4f * (1.0f - d);
      p[0] = static_cast<uint8_t>(r * shade);
      p[1] = static_cast<uint8_t>(g * shade);
      p[2] = static_cast<uint8_t>(b * shade);
      // A soft rim; two layers in eleven are see-through (a veil, a glass visor).
      p[3] = d > 0.9f ? static_cast<uint8_t>(255 * (1.0f - d) * 10) : (seed % 5 == 0 ? 180 : 255);
    }
  return px;
}

// One picture file: every action 0..2 and direction of `frames` frames of w x h.
std::vector<uint8_t> Picture(int w, int h, int frames, uint32_t seed, int actions = 3) {
  ManPicWriter wr;
  for (int act = 0; act < actions; ++act)
    for (int dir = 0; dir < 8; ++dir) {
      ManPicWriter::Animation a;
      a.posX = 64 - w / 2;
      a.posY = 94 - h;
      for (int f = 0; f < frames; ++f) {
        ManPicWriter::Frame fr;
        fr.newWidth = static_cast<uint16_t>(w);
        fr.newHeight = static_cast<uint16_t>(h);
        fr.rgba = Blob(w, h, seed * 131 + static_cast<uint32_t>(act * 64 + dir * 8 + f));
        a.frames.push_back(std::move(fr));
      }
      wr.Add(act, dir, std::move(a));
    }
  return wr.Build(6);
}

std::shared_ptr<ManPicFile> Open(std::vector<uint8_t> bytes, const std::string& name) {
  auto f = std::make_shared<ManPicFile>();
  f->m_FileName = name;
  f->OpenBytes(std::move(bytes));
  return f;
}

std::map<std::string, double>& Results() {
  static std::map<std::string, double> r;
  return r;
}

// ---- composition of 11 layers ------------------------------------------------------------

struct Layers {
  std::vector<std::shared_ptr<ManPicFile>> files;
  std::vector<std::vector<uint8_t>> premultiplied;  // for pixman, rows top-first as pixman wants
  std::vector<std::pair<int, int>> at;              // pixman destination x, y (top-left origin)
  std::vector<std::pair<int, int>> size;
};

const Layers& ElevenLayers() {
  static const Layers L = [] {
    Layers l;
    for (int i = 0; i < 11; ++i) {
      const int w = 90 + (i * 7) % 40, h = 120 + (i * 11) % 30;  // inside the canvas above the anchor
      auto bytes = Picture(w, h, 1, static_cast<uint32_t>(i + 1), 1);
      l.files.push_back(Open(bytes, "layer" + std::to_string(i)));
      // The frame as drawn: canvas rows from the bottom; the block's first
      // row lands on canvas row 192 - NewHeight - PosY (anchor 64, -64).
      const auto& hdr = l.files.back()->m_manpiclist[0]->m_picFileHeaders[0];
      std::vector<uint8_t> scratch;
      auto px = l.files.back()->m_manpiclist[0]->FramePixels(0, scratch);
      std::vector<uint8_t> pm(px.begin(), px.end());
      // pixman images are top-down; flip and premultiply.
      std::vector<uint8_t> flipped(pm.size());
      for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(h - 1 - y) * w * 4], &pm[static_cast<size_t>(y) * w * 4], w * 4u);
      for (size_t k = 0; k < flipped.size(); k += 4)
        for (int c = 0; c < 3; ++c) flipped[k + c] = static_cast<uint8_t>(flipped[k + c] * flipped[k + 3] / 255);
      l.premultiplied.push_back(std::move(flipped));
      const int posX = 64 - w / 2, posY = 94 - h;
      const int left = 64 + posX, bottomRow = 192 - hdr.NewHeight - posY;
      l.at.emplace_back(left, 256 - (bottomRow + h));
      l.size.emplace_back(w, h);
    }
    return l;
  }();
  return L;
}

void BM_Compose11Layers_SingleSprite(benchmark::State& state) {
  const auto& L = ElevenLayers();
  std::vector<uint8_t> canvas(256 * 256 * 4);
  for (auto _ : state) {
    std::memset(canvas.data(), 0, canvas.size());
    bool first = true;
    for (const auto& f : L.files) {
      f->SetRawToTexture(canvas, -65280, 256, 256, 0, 0, 0, false, first);
      first = false;
    }
    benchmark::DoNotOptimize(canvas.data());
  }
}
BENCHMARK(BM_Compose11Layers_SingleSprite)->Unit(benchmark::kMicrosecond);

void BM_Compose11Layers_Pixman(benchmark::State& state) {
  const auto& L = ElevenLayers();
  std::vector<uint8_t> canvas(256 * 256 * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, 256, 256, reinterpret_cast<uint32_t*>(canvas.data()),
                                                 256 * 4);
  std::vector<pixman_image_t*> src;
  for (size_t i = 0; i < L.files.size(); ++i)
    src.push_back(pixman_image_create_bits(PIXMAN_a8b8g8r8, L.size[i].first, L.size[i].second,
                                           reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(L.premultiplied[i].data())),
                                           L.size[i].first * 4));
  for (auto _ : state) {
    std::memset(canvas.data(), 0, canvas.size());
    for (size_t i = 0; i < src.size(); ++i)
      pixman_image_composite32(i == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, src[i], nullptr, dst, 0, 0, 0, 0,
                               L.at[i].first, L.at[i].second, L.size[i].first, L.size[i].second);
    benchmark::DoNotOptimize(canvas.data());
  }
  for (auto* s : src) pixman_image_unref(s);
  pixman_image_unref(dst);
}
BENCHMARK(BM_Compose11Layers_Pixman)->Unit(benchmark::kMicrosecond);

// ---- inflating every frame of a large file ------------------------------------------------

const std::shared_ptr<ManPicFile>& LargeFile() {
  // 13 actions x 8 directions x 6 frames of 120 x 180: 624 frames, 54 MB inflated.
  static const auto f = Open(Picture(120, 180, 6, 99, 13), "large.pic");
  return f;
}

void BM_InflateAllFrames_ManPicFile(benchmark::State& state) {
  const auto& f = LargeFile();
  int64_t bytes = 0;
  for (auto _ : state) {
    for (auto& a : f->m_manpiclist)
      for (size_t k = 0; k < a->m_picFileHeaders.size(); ++k) {
        state.PauseTiming();
        a->m_picFileHeaders[k].picdata.clear();
        a->m_picFileHeaders[k].picdata.shrink_to_fit();
        state.ResumeTiming();
        if (!a->LoadManPicSingleData(static_cast<int32_t>(k))) state.SkipWithError("inflate failed");
        bytes += a->m_picFileHeaders[k].PicRunLenSize;
      }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_InflateAllFrames_ManPicFile)->Unit(benchmark::kMillisecond);

void BM_InflateAllFrames_Zlib(benchmark::State& state) {
  const auto& f = LargeFile();
  const auto& bytes = f->m_picStream->bytes();
  std::vector<uint8_t> out(120 * 180 * 4);
  int64_t total = 0;
  for (auto _ : state) {
    for (auto& a : f->m_manpiclist)
      for (const auto& h : a->m_picFileHeaders) {
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = const_cast<Bytef*>(bytes.data() + h.Offset);
        zs.avail_in = static_cast<uInt>(h.ZPicSize);
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
        inflateEnd(&zs);
        total += h.PicRunLenSize;
      }
  }
  state.SetBytesProcessed(total);
}
BENCHMARK(BM_InflateAllFrames_Zlib)->Unit(benchmark::kMillisecond);

// ---- displays -------------------------------------------------------------------------------

struct Scene {
  std::unique_ptr<orv::engine::Engine> engine = std::make_unique<orv::engine::Engine>();
  std::vector<ManPic_Role_Show*> shows;
  ManPic_Role_Show* Add(const std::string& mode, int layers) {
    const auto& L = ElevenLayers();
    auto* go = orv::engine::GameObject::Create("role" + std::to_string(shows.size()));
    auto* s = go->AddComponent<ManPic_Role_Show>();
    s->Initialize(orv::eRole_Kind_Role, nullptr);
    s->SetMode(mode);
    for (int i = 0; i < layers; ++i) s->m_dressPic[static_cast<size_t>(i)] = L.files[static_cast<size_t>(i)];
    s->m_ManID = 1;
    s->UpdateDataTag();
    shows.push_back(s);
    return s;
  }
};

// Walks through every frame and direction, the way a walking role does.
void Step(ManPic_Role_Show* s, int i) {
  s->Red3dSetDir(i / 8 % 8);
  s->ManPic_Show_Update();
}

void DisplayBench(benchmark::State& state, const std::string& mode, const char* allocKey) {
  Scene scene;
  auto* s = scene.Add(mode, 11);
  for (int i = 0; i < 64 * 2; ++i) Step(s, i);  // warm: every frame of every direction composed
  int i = 0;
  orv::bench::allocations = 0;
  orv::bench::counting = true;
  for (auto _ : state) Step(s, i++);
  orv::bench::counting = false;
  Results()[allocKey] = static_cast<double>(orv::bench::allocations.load()) / std::max<int64_t>(1, state.iterations());
}
void BM_AtlasMode_FrameSwitch(benchmark::State& state) { DisplayBench(state, "Atlas", "alloc atlas"); }
BENCHMARK(BM_AtlasMode_FrameSwitch)->Unit(benchmark::kNanosecond);
void BM_MultiRendererMode_Update(benchmark::State& state) { DisplayBench(state, "MultiRenderer", "alloc multi"); }
BENCHMARK(BM_MultiRendererMode_Update)->Unit(benchmark::kNanosecond);
void BM_SingleSpriteMode_Update11Layers(benchmark::State& state) { DisplayBench(state, "SingleSprite", "alloc single"); }
BENCHMARK(BM_SingleSpriteMode_Update11Layers)->Unit(benchmark::kMicrosecond);

void BM_HundredCharacters_DefaultMode(benchmark::State& state) {
  Scene scene;
  for (int c = 0; c < 100; ++c) scene.Add("SingleSprite", 5);
  int i = 0;
  for (auto _ : state) {
    for (auto* s : scene.shows) Step(s, i);
    ++i;
  }
  state.counters["budget_ms"] = 33;
}
BENCHMARK(BM_HundredCharacters_DefaultMode)->Unit(benchmark::kMillisecond);

// Prints the ratios against the references after the runs.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [&](const char* a, const char* b) {
      return times_.count(a) && times_.count(b) && times_[b] > 0 ? times_[a] / times_[b] : 0.0;
    };
    std::printf("\ncompose 11 layers: %.2fx pixman's time (target <= 1.5)\n",
                ratio("BM_Compose11Layers_SingleSprite", "BM_Compose11Layers_Pixman"));
    const double inflate = ratio("BM_InflateAllFrames_ManPicFile", "BM_InflateAllFrames_Zlib");
    std::printf("inflate every frame: %.2fx zlib's speed (target >= 0.9)\n", inflate > 0 ? 1.0 / inflate : 0.0);
    for (const char* k : {"alloc atlas", "alloc multi", "alloc single"})
      std::printf("%s: %.3f allocations per update after warm-up (target 0)\n", k, Results()[k]);
    std::printf("100 characters, single-sprite mode: %.2f ms per update of all (budget 33 ms)\n",
                times_["BM_HundredCharacters_DefaultMode"]);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("ORV_BENCH_LOG")) orv::engine::Log::SetConsole(false);
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
