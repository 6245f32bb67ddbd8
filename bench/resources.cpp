// SPDX-License-Identifier: MIT
// The list difference of an update: GetDownList on a 100,000-line server list
// against a 100,000-line local list with 1 % of the entries changed (it reads
// the local list, rewrites it with the unchanged entries and returns the
// changed ones), measured against the floor of the same job: reading both
// list files and splitting them into lines.
//
// Run: build/release/bench/orv_bench_resources
// The ratio is printed as the counter "x_reference" of the GetDownList row.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "client/resources/OrvResource.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 100000;

struct Fixture {
  fs::path root;
  std::string serverList;
  std::string localList;

  Fixture() {
    root = fs::temp_directory_path() / ("orv-bench-resources-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "persistent");
    orv::engine::Application::SetPaths({(root / "persistent").string(), (root / "streaming").string(),
                                        (root / "cache").string(), (root / "data").string()});
    orv::engine::Log::SetConsole(false);
    std::mt19937 rng(42);
    auto digest = [&] {
      static const char* hex = "0123456789ABCDEF";
      std::string d(32, '0');
      for (char& c : d) c = hex[rng() & 15];
      return d;
    };
    serverList.reserve(kLines * 80);
    localList.reserve(kLines * 80);
    for (int i = 0; i < kLines; ++i) {
      const std::string key = "Z_AssetsBundleData/Bundle/folder" + std::to_string(i % 97) + "/asset_" + std::to_string(i) + ".ab";
      const std::string d = digest();
      serverList += key + "|" + d + "|" + std::to_string(1000 + i) + "\n";
      localList += key + "|" + (i % 100 == 7 ? digest() : d) + "|" + std::to_string(1000 + i) + "\n";
    }
    Write(root / "server.txt", serverList);
    Write(root / "local.txt", localList);
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static void Write(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
  }
  void RestoreLocal() const { Write(root / "persistent" / "list.txt", localList); }
};

Fixture& F() {
  static Fixture f;
  return f;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t p = text.find('\n', start);
    if (p == std::string::npos) p = text.size();
    lines.emplace_back(text, start, p - start);
    start = p + 1;
  }
  return lines;
}

double g_referenceSeconds = 0;

void BM_ReadAndSplitBothLists(benchmark::State& state) {
  Fixture& f = F();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto a = SplitLines(ReadAll(f.root / "server.txt"));
    auto b = SplitLines(ReadAll(f.root / "local.txt"));
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  g_referenceSeconds = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadAndSplitBothLists)->Unit(benchmark::kMillisecond);

void BM_GetDownList(benchmark::State& state) {
  Fixture& f = F();
  double total = 0;
  size_t changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.RestoreLocal();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    // The server list is read from its file too, so both sides do the same I/O.
    const std::string server = ReadAll(f.root / "server.txt");
    int64_t size = 0;
    auto list = orv::OrvResource::GetDownList(server, "list.txt", size);
    changed = list.size();
    benchmark::DoNotOptimize(size);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["changed"] = static_cast<double>(changed);
  if (g_referenceSeconds > 0)
    state.counters["x_reference"] = total / static_cast<double>(state.iterations()) / g_referenceSeconds;
}
BENCHMARK(BM_GetDownList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
