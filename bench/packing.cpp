// SPDX-License-Identifier: MIT
// Packing benchmarks, each with its reference measured in the same run:
//   - container decompression of 64 MiB of mixed data vs a plain loop of
//     LZ4_decompress_safe (memcpy for the raw blocks) over the same blocks;
//   - container compression (16 MiB) vs LZ4_compress_HC at the same level;
//   - unpacking a pack of 200 files (20 MiB) to disk: the resumable unpacker
//     driven by engine frames vs the synchronous variant, and vs `lz4 -d` of
//     the same data as one frame file.
// After the runs it prints the ratios and the allocation counts of a warm
// back-end (a counting operator new).
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <random>

#include "client/core/Coroutines.h"
#include "client/packing/CompressManager.h"
#include "engine/io/LZ4ChunkReader.h"
#include "engine/io/LZ4ChunkWriter.h"
#include "client/packing/ZlibFilesPack.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

#include "support/CountingAllocator.h"

namespace {
// Counting is switched on around the measured sections only.
const bool g_countingOff = (orv::bench::counting = false, true);
}  // namespace

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// Serves as the container's chunk size and the reference loops' block size. Both must match for
// the comparisons to be fair.
constexpr size_t MiB = 1048576;

// Returns exactly n bytes, and the same bytes for the same seed. Both `end` and the inner size
// checks cut a word or record short at a stretch's edge, so the size never overshoots.
Bytes Mixed(size_t n, uint32_t seed) {
  static const char* words[] = {"role ", "map ", "door ", "npc ", "event ", "bundle ", "story ", "\n"};
  std::mt19937 rng(seed);
  Bytes b;
  b.reserve(n);
  while (b.size() < n) {
    // 256 KiB stretches: text-like, binary noise, or structured binary.
    const int kind = static_cast<int>(rng() % 3);
    // An input of up to 256 KiB is a single stretch, so each file of the test pack, at 100 to 106
    // KiB, is of one kind throughout.
    const size_t end = std::min(n, b.size() + 256 * 1024);
    while (b.size() < end) {
      if (kind == 0) {
        for (const char* p = words[rng() % 8]; *p && b.size() < end; ++p) b.push_back(static_cast<uint8_t>(*p));
      } else if (kind == 1) {
        // Random bytes do not compress, which is what produces raw blocks among the compressed
        // ones.
        b.push_back(static_cast<uint8_t>(rng()));
      } else {
        // A small integer as four little-endian bytes: 42 becomes 2A 00 00 00, so three bytes in
        // four are zero and compress well.
        const uint32_t v = rng() % 64;
        for (int k = 0; k < 4 && b.size() < end; ++k) b.push_back(static_cast<uint8_t>(k == 0 ? v : 0));
      }
    }
  }
  return b;
}

// Inputs shared by all benchmarks, built once through F(). Members are initialised in declaration
// order, which matters because `data16` copies from `data64`.
struct Fixture {
  Bytes data64 = Mixed(64 * MiB, 1);
  Bytes container;                  // data64 as a container
  std::vector<Bytes> blocks;        // its 1 MiB blocks, LZ4-compressed or raw
  // Runs parallel to `blocks`: entry i tells whether block i must be decompressed or just copied.
  std::vector<bool> blockCompressed;
  Bytes data16 = Bytes(data64.begin(), data64.begin() + 16 * MiB);
  Bytes pack;                       // 200 files, 20 MiB
  // The process id keeps two simultaneous runs out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("orv-bench-packing-" + std::to_string(::getpid()));
  // Stays empty when the lz4 tool is not configured or fails, and the command-line benchmark then
  // skips itself.
  std::string lz4Frame;

  Fixture() {
    orv::engine::Log::SetConsole(false);
    orv::engine::LZ4ChunkWriter w(true, MiB);
    orv::engine::VectorSink sink(container);
    w.Open(sink);
    w.Write(data64.data(), data64.size());
    w.Close();
    for (size_t at = 0; at < data64.size(); at += MiB) {
      const int n = static_cast<int>(std::min(MiB, data64.size() - at));
      Bytes out(static_cast<size_t>(n));
      // The output capacity equals the input size, so LZ4_compress_HC returns 0 for a block that
      // would grow. Such a block, like one that gains nothing, is stored raw: a 1 MiB block of
      // noise gives c = 0 and is kept as it is.
      const int c = LZ4_compress_HC(reinterpret_cast<const char*>(data64.data() + at), reinterpret_cast<char*>(out.data()),
                                    n, n, orv::engine::kLZ4HighCompressionLevel);
      const bool compressed = c > 0 && c < n;
      if (compressed)
        out.resize(static_cast<size_t>(c));
      else
        out.assign(data64.begin() + static_cast<long>(at), data64.begin() + static_cast<long>(at) + n);
      blocks.push_back(std::move(out));
      blockCompressed.push_back(compressed);
    }
    fs::create_directories(dir);
    // Points the application's directories into the temporary folder before any packing call, so
    // files placed there go away with it.
    orv::engine::Application::SetPaths({(dir / "persistent").string(), (dir / "streaming").string(),
                                        (dir / "cache").string(), (dir / "data").string()});
    std::vector<orv::ZSourceData> src(200);
    Bytes all;
    for (size_t i = 0; i < src.size(); ++i) {
      src[i].name = "Z_AssetsBundleData/Bundle/d" + std::to_string(i % 10) + "/f" + std::to_string(i);
      // Sizes cycle through 100 to 106 KiB, and each file has its own seed, so contents differ.
      src[i].data = Mixed(100 * 1024 + (i % 7) * 1024, static_cast<uint32_t>(i + 10));
      // The same contents joined in order, the input for the command-line reference, which
      // therefore handles one file instead of 200.
      all.insert(all.end(), src[i].data.begin(), src[i].data.end());
    }
    orv::ZlibFilesPack::GeneratePack((dir / "p.zfp").string(), src);
    std::FILE* f = std::fopen((dir / "p.zfp").string().c_str(), "rb");
    pack.resize(fs::file_size(dir / "p.zfp"));
    // A short read would leave zeros in the pack and make every unpack result meaningless, so the
    // program stops.
    if (std::fread(pack.data(), 1, pack.size(), f) != pack.size()) std::abort();
    std::fclose(f);
    f = std::fopen((dir / "all.bin").string().c_str(), "wb");
    std::fwrite(all.data(), 1, all.size(), f);
    std::fclose(f);
    // Both unpackers write over the same, existing files: the first run's
    // file creation is not charged to either.
    orv::CompressManager::DataReadAndDeCompressTest(pack, (dir / "unpack").string() + "/");
    const std::string lz4 = ORV_LZ4_EXE;
    if (!lz4.empty()) {
      lz4Frame = (dir / "all.lz4").string();
      const std::string cmd = lz4 + " -q -9 -f " + (dir / "all.bin").string() + " " + lz4Frame;
      // A non-zero exit clears the path, so a failed compression is handled like a missing tool.
      if (std::system(cmd.c_str()) != 0) lz4Frame.clear();
    }
  }
  ~Fixture() {
    // The error_code overload reports failure without throwing, which matters in a destructor.
    // Leftover files are tolerated.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Constructed on the first call and destroyed at normal program exit, which removes the temporary
// directory.
Fixture& F() {
  static Fixture f;
  return f;
}

// The reader and buffer live outside the loop, so after the first pass the figure reflects a
// reused reader and not its setup.
void BM_ContainerDecompress64MiB(benchmark::State& state) {
  auto& f = F();
  orv::engine::LZ4ChunkReader reader;
  Bytes buf(orv::CompressBase::BUFFER_SIZE);
  for (auto _ : state) {
    reader.OpenMemory(f.container);
    size_t total = 0;
    // ReadSome may return less than a full buffer. Zero ends the pass.
    for (size_t n; (n = reader.ReadSome(buf.data(), buf.size())) > 0;) total += n;
    benchmark::DoNotOptimize(total);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data64.size()));
}

void BM_Reference_LZ4DecompressSafeLoop64MiB(benchmark::State& state) {
  auto& f = F();
  // Holds any block, since none inflates to more than 1 MiB. Each block overwrites the previous
  // one.
  Bytes dst(MiB);
  for (auto _ : state) {
    size_t total = 0;
    for (size_t i = 0; i < f.blocks.size(); ++i) {
      const auto& b = f.blocks[i];
      if (f.blockCompressed[i]) {
        total += static_cast<size_t>(LZ4_decompress_safe(reinterpret_cast<const char*>(b.data()),
                                                         reinterpret_cast<char*>(dst.data()), static_cast<int>(b.size()),
                                                         static_cast<int>(MiB)));
      } else {
        std::memcpy(dst.data(), b.data(), b.size());
        total += b.size();
      }
      // Makes the compiler assume the output is read, so writes overwritten by the next block are
      // not dropped.
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data64.size()));
}

void BM_ContainerCompress16MiB(benchmark::State& state) {
  auto& f = F();
  orv::engine::LZ4ChunkWriter w(true, MiB);
  Bytes out;
  // clear() keeps this capacity between iterations, so the output need not regrow while it stays
  // within the input size plus 1 KiB.
  out.reserve(f.data16.size() + 1024);
  for (auto _ : state) {
    out.clear();
    orv::engine::VectorSink sink(out);
    w.Open(sink);
    w.Write(f.data16.data(), f.data16.size());
    w.Close();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data16.size()));
}

void BM_Reference_LZ4CompressHC16MiB(benchmark::State& state) {
  auto& f = F();
  Bytes dst(MiB);
  for (auto _ : state) {
    size_t total = 0;
    for (size_t at = 0; at < f.data16.size(); at += MiB) {
      const int n = static_cast<int>(std::min(MiB, f.data16.size() - at));
      // Same capacity limit as in the fixture: an incompressible block returns 0 and adds nothing.
      // The sum only keeps the calls alive and is not the container's size.
      total += static_cast<size_t>(LZ4_compress_HC(reinterpret_cast<const char*>(f.data16.data() + at),
                                                   reinterpret_cast<char*>(dst.data()), n, n,
                                                   orv::engine::kLZ4HighCompressionLevel));
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.data16.size()));
}

void BM_UnpackResumable200Files(benchmark::State& state) {
  auto& f = F();
  orv::engine::Engine engine;
  // The pack is copied once, before timing, and the coroutine then shares ownership of it.
  auto data = std::make_shared<const Bytes>(f.pack);
  const std::string out = (f.dir / "unpack").string() + "/";
  int frames = 0;
  for (auto _ : state) {
    auto result = std::make_shared<orv::UnpackResult>();
    auto task = orv::Coroutines::Start(orv::CompressManager::DataReadAndDecompress(data, out, result));
    // The task advances only as the engine runs frames, so the time includes the frame overhead
    // around each slice.
    while (!task->ended) {
      engine.RunFrame();
      ++frames;
    }
    // `ended` tells only that the coroutine finished. Whether every file reached the disk is in
    // the result.
    if (!result->allWritten()) state.SkipWithError("unpack failed");
  }
  // The count accumulates over all iterations, and kAvgIterations divides it: 300 frames in 10
  // iterations show as 30.
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  // The three unpack benchmarks share this nominal 104 KiB per file, so their throughputs compare
  // with one another. Change them together.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 200 * 104 * 1024));
}

void BM_UnpackSynchronous200Files(benchmark::State& state) {
  auto& f = F();
  const std::string out = (f.dir / "unpack").string() + "/";
  for (auto _ : state) {
    if (!orv::CompressManager::DataReadAndDeCompressTest(f.pack, out).allWritten()) state.SkipWithError("unpack failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 200 * 104 * 1024));
}

// std::system starts a shell and the tool on every iteration, so process start-up is part of this
// time.
void BM_Reference_Lz4CliDecompressFrame(benchmark::State& state) {
  auto& f = F();
  if (f.lz4Frame.empty()) {
    state.SkipWithError("lz4 CLI not available");
    return;
  }
  const std::string cmd = std::string(ORV_LZ4_EXE) + " -q -d -f " + f.lz4Frame + " " + (f.dir / "cli.bin").string();
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("lz4 -d failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 200 * 104 * 1024));
}

// MinTime becomes part of the run's name, as in "/min_time:1.000". The lookups in main use those
// full names, so a changed value here must be changed there too, or the ratio silently disappears.
BENCHMARK(BM_ContainerDecompress64MiB)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Reference_LZ4DecompressSafeLoop64MiB)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ContainerCompress16MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Reference_LZ4CompressHC16MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UnpackResumable200Files)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UnpackSynchronous200Files)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Reference_Lz4CliDecompressFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the real time of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Skipped or failed runs are left out, so Ratio finds no entry for them. The base call still
  // prints the usual table.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred) {
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
        cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times, cpu;
};

// Prints nothing when either run is missing, for example because it was filtered out or failed.
void Ratio(const RatioReporter& r, const char* what, const std::string& ours, const std::string& ref, const char* target,
           bool useCpu = false) {
  const auto& t = useCpu ? r.cpu : r.times;
  auto a = t.find(ours), b = t.find(ref);
  if (a == t.end() || b == t.end()) return;
  // Reference time over our time: 40 ms against 50 ms prints 0.800x.
  std::printf("  %-58s %6.3fx  (%s)\n", what, b->second / a->second, target);
}

// Each case runs once uncounted, so that buffers reach their working size, and then again with
// counting on. What remains is the cost of a repeat.
void Allocations() {
  auto& f = F();
  // Container decompression: warm reader, 64 chunks.
  orv::engine::LZ4ChunkReader reader;
  Bytes buf(orv::CompressBase::BUFFER_SIZE);
  reader.OpenMemory(f.container);
  while (reader.ReadSome(buf.data(), buf.size()) > 0) {
  }
  // The counter is zeroed before counting starts, and counting stops before printf, so neither the
  // warm-up nor the output is included.
  orv::bench::allocations = 0;
  orv::bench::counting = true;
  reader.OpenMemory(f.container);
  while (reader.ReadSome(buf.data(), buf.size()) > 0) {
  }
  orv::bench::counting = false;
  std::printf("  allocations, container decompression of 64 chunks (warm): %ld\n", orv::bench::allocations.load());

  // Unpacking: warm back-end, same pack again.
  const std::string out = (f.dir / "alloc").string() + "/";
  // Also creates the output files, so the counted run writes over existing ones.
  orv::CompressManager::DataReadAndDeCompressTest(f.pack, out);
  orv::bench::allocations = 0;
  orv::bench::counting = true;
  orv::CompressManager::DataReadAndDeCompressTest(f.pack, out);
  orv::bench::counting = false;
  std::printf("  allocations, unpacking 200 entries (warm back-end): %ld (%.2f per entry)\n", orv::bench::allocations.load(),
              static_cast<double>(orv::bench::allocations.load()) / 200.0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Builds the fixture before the runs, so its compression and disk work fall into no benchmark's
  // time.
  F();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (reference time / our time; above 1 is faster than the reference):\n");
  Ratio(reporter, "container decompression vs LZ4_decompress_safe loop", "BM_ContainerDecompress64MiB/min_time:1.000",
        "BM_Reference_LZ4DecompressSafeLoop64MiB/min_time:1.000", "target >= 0.9");
  Ratio(reporter, "container compression vs LZ4_compress_HC", "BM_ContainerCompress16MiB/min_time:2.000",
        "BM_Reference_LZ4CompressHC16MiB/min_time:2.000", "target >= 0.95");
  Ratio(reporter, "resumable unpack vs synchronous unpack", "BM_UnpackResumable200Files/min_time:2.000",
        "BM_UnpackSynchronous200Files/min_time:2.000", "wall time, disk writeback included");
  // Compares CPU time, which leaves out waiting for the disk. If slicing costs 10 % more, the
  // ratio is 100 / 110 = 0.909, the stated target.
  Ratio(reporter, "resumable unpack vs synchronous unpack, CPU time", "BM_UnpackResumable200Files/min_time:2.000",
        "BM_UnpackSynchronous200Files/min_time:2.000", "target >= 0.909 (slicing costs <= 10 %)", true);
  // Uses wall time because the tool works in a child process, whose CPU time is not charged to the
  // benchmark.
  Ratio(reporter, "resumable unpack vs lz4 -d of one frame file", "BM_UnpackResumable200Files/min_time:2.000",
        "BM_Reference_Lz4CliDecompressFrame/min_time:2.000", "reported");
  Allocations();
  benchmark::Shutdown();
  return 0;
}
