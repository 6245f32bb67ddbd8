// SPDX-License-Identifier: MIT
// Asset bundles and the asset request queue.
//
//   BundleOpenLoadAll  open a 64 MiB bundle (64 entries of 1 MiB) and make
//                      every asset, against PlainLz4: read the same file and
//                      decode every chunk with LZ4_decompress_safe into a
//                      buffer per entry allocated on the way (the reference;
//                      the ratio is the counter x_reference).
//                      PlainLz4Owned decodes into one buffer per entry, as
//                      the assets keep their bytes, with those pages already
//                      mapped (counter x_owned_reference); it runs about as
//                      fast as PlainLz4. The bundle's own buffers are
//                      new each time; whether the allocator hands back pages
//                      it kept or fresh ones from the kernel (page faults,
//                      zeroed by the kernel) depends on what ran before, and
//                      roughly doubles the bundle's time (and the
//                      reference's alike). Without page faults:
//                      GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:
//                      glibc.malloc.trim_threshold=1073741824 (one variable,
//                      no space). Ratios use each side's fastest iteration
//                      (the machine is shared: run it several times).
//   Queue1000Requests  1,000 LoadRes requests for 200 assets in 50 bundles,
//                      each bundle depending on the one before it, through
//                      the dispatcher on fixed steps: time from the first
//                      request to the last callback; bundles_opened must equal
//                      the 50 bundles needed.
//   MemoryAfterRelease the bytes the program holds in live heap blocks
//                      (support/LiveHeap.h: what it allocated and has not
//                      freed) before loading 200 assets, at the peak with them
//                      loaded, and after UnloadAllAsset + UnLoadRes with the
//                      queue idle: after_vs_start must be within 1 +- 0.05;
//                      after3_vs_start is the same after three such cycles
//                      (nothing may pile up per cycle). For comparison, the
//                      allocator's own in-use figure (mallinfo2, which also
//                      counts the freed chunks it caches per thread and its
//                      arenas' headers: alloc_after_vs_start) and the resident
//                      memory of the process (rss_*: UnloadAllAsset gives the
//                      freed pages back to the system).
//
// Run: build/release/bench/orv_bench_assets
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "client/resources/OrvResource.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/assets/BundleTable.h"
#include "engine/io/LZ4Chunk.h"
#include "engine/platform/Application.h"
#include "support/LiveHeap.h"

namespace fs = std::filesystem;
using namespace orv;
using engine::AssetType;

namespace {

fs::path Root() {
  static const fs::path root = [] {
    fs::path r = fs::temp_directory_path() / ("orv-bench-assets-" + std::to_string(std::random_device{}()));
    fs::create_directories(r / "persistent");
    engine::Application::SetPaths({(r / "persistent").string(), (r / "streaming").string(), (r / "cache").string(),
                                   (r / "data").string()});
    engine::Log::SetConsole(false);
    return r;
  }();
  // The bundles written here are large: remove them when the program ends.
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } cleanup;
  return root;
}

// Text-like data: compressible, but not trivially.
std::vector<uint8_t> Payload(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  static const char* words[] = {"lantern ", "harbour ", "quest ", "coin ", "map ", "story ", "door ", "npc "};
  std::vector<uint8_t> out;
  out.reserve(n);
  while (out.size() < n) {
    const char* w = words[rng() % 8];
    for (const char* p = w; *p && out.size() < n; ++p) out.push_back(static_cast<uint8_t>(*p));
    if (rng() % 5 == 0) out.push_back(static_cast<uint8_t>(rng()));
  }
  out.resize(n);
  return out;
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& b) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

const fs::path& BigBundle() {
  static const fs::path path = [] {
    engine::BundleWriter w;
    for (int i = 0; i < 64; ++i)
      w.Add("data/part" + std::to_string(i) + ".bytes", AssetType::TextAsset, Payload(1048576, i));
    const fs::path p = Root() / "big.ab";
    WriteFile(p, w.ToBytes());
    return p;
  }();
  return path;
}

double g_referenceSeconds = 0;
double g_ownedSeconds = 0;

// Reads the bundle file and decodes every chunk of every entry; out(entry)
// gives the buffer an entry is decoded into (each chunk to its start: the
// entries here are one chunk each).
template <typename Out>
size_t DecodeAllPlain(const fs::path& path, Out&& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> file(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
  const auto table = engine::ReadBundleTable(file);  // where the chunks are
  size_t total = 0;
  for (const auto& e : table.entries) {
    uint8_t* dst = out(e);
    size_t at = e.offset;
    const size_t end = e.offset + e.size;
    while (at < end) {
      auto varint = [&] {
        uint64_t v = 0;
        for (int s = 0;; s += 7) {
          const uint8_t b = file[at++];
          v |= static_cast<uint64_t>(b & 0x7F) << s;
          if (!(b & 0x80)) return v;
        }
      };
      const uint64_t flags = varint(), raw = varint();
      if (flags & 1) {
        const uint64_t packed = varint();
        total += static_cast<size_t>(LZ4_decompress_safe(reinterpret_cast<const char*>(&file[at]),
                                                         reinterpret_cast<char*>(dst), static_cast<int>(packed),
                                                         static_cast<int>(raw)));
        at += packed;
      } else {
        std::memcpy(dst, &file[at], raw);
        total += raw;
        at += raw;
      }
    }
  }
  return total;
}

void PlainLz4(benchmark::State& state) {
  const auto path = BigBundle();
  g_referenceSeconds = 0;
  for (auto _ : state) {
    // Every entry decoded into a buffer of its own, allocated here (not
    // zeroed) and kept to the end, as a loader that hands out all the
    // assets at once must.
    std::vector<std::unique_ptr<uint8_t[]>> outs;
    const auto t0 = std::chrono::steady_clock::now();
    const size_t total = DecodeAllPlain(path, [&](const engine::BundleEntry& e) {
      outs.emplace_back(new uint8_t[static_cast<size_t>(e.rawSize)]);
      return outs.back().get();
    });
    benchmark::DoNotOptimize(total);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (g_referenceSeconds == 0 || s < g_referenceSeconds) g_referenceSeconds = s;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64 * 1048576);
}
BENCHMARK(PlainLz4)->Unit(benchmark::kMillisecond)->Iterations(5);

void PlainLz4Owned(benchmark::State& state) {
  const auto path = BigBundle();
  // One buffer per entry, its pages mapped before the timing starts.
  std::vector<std::vector<uint8_t>> kept;
  DecodeAllPlain(path, [&](const engine::BundleEntry& e) {
    kept.emplace_back(static_cast<size_t>(e.rawSize));
    return kept.back().data();
  });
  g_ownedSeconds = 0;
  for (auto _ : state) {
    size_t next = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const size_t total = DecodeAllPlain(path, [&](const engine::BundleEntry&) { return kept[next++].data(); });
    benchmark::DoNotOptimize(total);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (g_ownedSeconds == 0 || s < g_ownedSeconds) g_ownedSeconds = s;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64 * 1048576);
}
BENCHMARK(PlainLz4Owned)->Unit(benchmark::kMillisecond)->Iterations(5);

void BundleOpenLoadAll(benchmark::State& state) {
  const auto path = BigBundle();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto bundle = engine::AssetBundle::LoadFromFile(path.string());
    auto all = bundle->LoadAllAssets();
    benchmark::DoNotOptimize(all.size());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (seconds == 0 || s < seconds) seconds = s;
    bundle->Unload(true);
    all.clear();
    engine::Resources::UnloadUnusedAssets();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64 * 1048576);
  // Throughput against the reference: reference time / this time (>= 0.8 wanted).
  if (g_referenceSeconds > 0) state.counters["x_reference"] = g_referenceSeconds / seconds;
  if (g_ownedSeconds > 0) state.counters["x_owned_reference"] = g_ownedSeconds / seconds;
}
BENCHMARK(BundleOpenLoadAll)->Unit(benchmark::kMillisecond)->Iterations(5);

// 50 bundles of 4 assets; bundle i depends on an asset of bundle i - 1.
void WriteQueueContent() {
  static bool done = false;
  if (done) return;
  done = true;
  BundleContainer index;
  for (int b = 0; b < 50; ++b) {
    engine::BundleWriter w;
    std::vector<std::string> assets;
    for (int a = 0; a < 4; ++a) {
      const std::string name = "a" + std::to_string(b * 4 + a) + ".bytes";
      w.Add(name, AssetType::TextAsset, Payload(16384, b * 4 + a));
      assets.push_back(name);
    }
    const std::string path = "q/b" + std::to_string(b) + ".ab";
    WriteFile(Root() / "persistent" / path, w.ToBytes());
    std::vector<std::string> deps;
    if (b > 0) deps.push_back("a" + std::to_string((b - 1) * 4));
    index.bundles["b" + std::to_string(b)] = BundleInfo("b" + std::to_string(b), path, 0, 0, false, assets, deps);
  }
  index.Save((Root() / "persistent").string(), "ResourceList");
}

struct Client {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  std::unique_ptr<engine::Engine> engine;
  Client() {
    engine::Time::SetClock(clock);
    engine = std::make_unique<engine::Engine>();
    OrvResource::WasUpdated = true;
    OrvResource::initialized = true;
    OrvResource::instance();
    OrvResource::loadSourceList();
  }
  ~Client() {
    engine.reset();
    engine::Time::SetClock(nullptr);
  }
  void Frame() {
    clock->Advance(1.0 / 30.0);
    engine->RunFrame();
  }
};

void Queue1000Requests(benchmark::State& state) {
  WriteQueueContent();
  Client client;
  size_t opened = 0;
  for (auto _ : state) {
    int callbacks = 0;
    std::mt19937 rng(7);
    size_t maxOpen = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
      OrvResource::LoadRes("a" + std::to_string(rng() % 200), "bench",
                           [&](const std::string&, const std::shared_ptr<engine::Object>&, const lua::Args&) { ++callbacks; });
    while (callbacks < 1000) {
      client.Frame();
      maxOpen = std::max(maxOpen, engine::AssetBundle::OpenCount());
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    opened = maxOpen;
    state.PauseTiming();
    OrvResource::Unload("bench");
    client.Frame();
    client.Frame();
    state.ResumeTiming();
  }
  state.counters["bundles_opened"] = static_cast<double>(opened);
}
BENCHMARK(Queue1000Requests)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The allocator's own figure: bytes in chunks it has not taken back, which
// includes freed chunks parked in its per-thread caches and the headers of
// the arenas worker threads made.
double AllocatorInUse() { return static_cast<double>(mallinfo2().uordblks); }
double LiveHeap() { return static_cast<double>(bench::LiveHeapBytes()); }
// [Unit: bytes] Resident memory of the whole process (code and stacks too).
double Resident() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void MemoryAfterRelease(benchmark::State& state) {
  WriteQueueContent();
  Client client;
  for (int i = 0; i < 5; ++i) client.Frame();  // warm: the engine's own first allocations
  constexpr int kCycles = 3;
  double start = 0, peak = 0, after[kCycles] = {};
  double startAllocator = 0, afterAllocator = 0, startResident = 0, peakResident = 0, afterResident = 0;
  for (auto _ : state) {
    // The starting figures with nothing loaded, whatever ran before in this
    // program (the queue benchmark leaves its bundles open).
    OrvResource::UnloadAllAsset();
    OrvResource::UnLoadRes();
    malloc_trim(0);
    start = LiveHeap();
    startAllocator = AllocatorInUse();
    startResident = Resident();
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      int callbacks = 0;
      for (int i = 0; i < 200; ++i)
        OrvResource::LoadRes("a" + std::to_string(i), "bench",
                             [&](const std::string&, const std::shared_ptr<engine::Object>&, const lua::Args&) {
                               ++callbacks;
                             });
      while (callbacks < 200) client.Frame();
      if (cycle == 0) {
        peak = LiveHeap();
        peakResident = Resident();
      }
      OrvResource::UnloadAllAsset();
      OrvResource::UnLoadRes();
      while (!OrvResource::bundleRequests.empty()) client.Frame();
      OrvResource::UnLoadRes();
      after[cycle] = LiveHeap();
      if (cycle == 0) {
        afterAllocator = AllocatorInUse();
        afterResident = Resident();
      }
    }
  }
  constexpr double MiB = 1048576.0;
  state.counters["start_MiB"] = start / MiB;
  state.counters["peak_MiB"] = peak / MiB;
  state.counters["after_MiB"] = after[0] / MiB;
  state.counters["after_vs_start"] = after[0] / start;
  state.counters["after3_vs_start"] = after[kCycles - 1] / start;
  state.counters["alloc_after_vs_start"] = afterAllocator / startAllocator;
  state.counters["rss_start_MiB"] = startResident / MiB;
  state.counters["rss_peak_MiB"] = peakResident / MiB;
  state.counters["rss_after_MiB"] = afterResident / MiB;
}
BENCHMARK(MemoryAfterRelease)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
