// SPDX-License-Identifier: MIT
// Avatar photos: shrinking a 1024 x 1024 photo to 512 x 512 and encoding the
// result as JPEG at the photo path's quality (75), against libjpeg-turbo's
// own cjpeg encoding the same 512 x 512 pixels (as a PPM file) at the same
// quality. cjpeg's time includes its process start and file reading.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

#include "client/platform/PhotoEditor.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using orv::PhotoEditor;
using orv::engine::Texture;

struct Photo {
  std::shared_ptr<Texture> big, small;
  fs::path dir;
  bool haveCjpeg = false;
  Photo() {
    orv::engine::Log::SetConsole(false);
    big = Texture::Create(1024, 1024, "photo");
    std::mt19937 rng(7);
    auto px = big->pixels();
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) {
        uint8_t* p = &px[(static_cast<size_t>(y) * 1024 + x) * 4];
        p[0] = static_cast<uint8_t>((x / 4 + static_cast<int>(rng() % 24)) & 0xFF);
        p[1] = static_cast<uint8_t>((y / 4 + static_cast<int>(rng() % 24)) & 0xFF);
        p[2] = static_cast<uint8_t>(((x ^ y) / 8) & 0xFF);
        p[3] = 255;
      }
    small = PhotoEditor::Shrink(*big, 512);
    dir = fs::temp_directory_path() / ("orv-bench-photo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The same pixels as a PPM (top row first) for cjpeg.
    std::ofstream out(dir / "small.ppm", std::ios::binary);
    out << "P6\n512 512\n255\n";
    const auto s = small->pixels();
    for (int y = 511; y >= 0; --y)
      for (int x = 0; x < 512; ++x) out.write(reinterpret_cast<const char*>(&s[(static_cast<size_t>(y) * 512 + x) * 4]), 3);
    out.close();
    haveCjpeg = std::system("command -v cjpeg >/dev/null 2>&1") == 0;
  }
  ~Photo() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Photo& P() {
  static Photo p;
  return p;
}

void BM_PhotoShrink1024To512(benchmark::State& state) {
  auto& p = P();
  for (auto _ : state) benchmark::DoNotOptimize(PhotoEditor::Shrink(*p.big, 512));
}

void BM_PhotoJpegEncode512(benchmark::State& state) {
  auto& p = P();
  size_t bytes = 0;
  for (auto _ : state) bytes = PhotoEditor::EncodeJpeg(*p.small, 75).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Reference_cjpeg512(benchmark::State& state) {
  auto& p = P();
  if (!p.haveCjpeg) return state.SkipWithError("cjpeg is not installed");
  const std::string cmd = "cjpeg -quality 75 -outfile '" + (p.dir / "ref.jpg").string() + "' '" +
                          (p.dir / "small.ppm").string() + "'";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) return state.SkipWithError("cjpeg failed");
  state.counters["bytes"] = static_cast<double>(fs::file_size(p.dir / "ref.jpg"));
}

}  // namespace

BENCHMARK(BM_PhotoShrink1024To512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoJpegEncode512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_cjpeg512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
