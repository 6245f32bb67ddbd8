// SPDX-License-Identifier: MIT
// Networking benchmarks, each with its reference measured in the same run:
//
//   Decode     commands per second cut from a 64 MiB stream of small frames
//              (4..64-byte payloads) by the receive handler and handed out by
//              the pump, fed in receive-buffer-sized chunks; versus a bare
//              loop that only copies the same payloads (into a fresh buffer
//              each, the one allocation a command may make; and, for scale,
//              into one reused buffer). Allocations per command are counted.
//   Loopback   the simulator sends 1,000,000 small commands over 127.0.0.1;
//              commands per second delivered to a native onCommand through the
//              engine's frames, and the client's peak resident memory meanwhile.
//
// The ratios are printed after the Google Benchmark table.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "client/net/AsyncClientSocket.h"
#include "client/net/OrvNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

// Rates the command decoder against bare copy loops, then a live connection against a simulator
// process. The decode and copy benchmarks walk one shared generated stream in equal chunks, so
// their rates differ only in the work done per payload. Each benchmark leaves its result in
// file-level variables, which main reads after the runs to print ratios. The network callback is a
// static hook that captures locals by reference, so each benchmark that sets it must clear it
// before those locals die.
extern char** environ;

#include "support/CountingAllocator.h"

namespace {

using Clock = std::chrono::steady_clock;

// Offsets in `payloads` index into `scrambled` and point past the 7-byte header, at the first
// payload byte. The decoder uses only the bytes, the copy loops need both.
struct Stream {
  std::vector<uint8_t> scrambled;            // the wire bytes
  std::vector<std::pair<uint32_t, uint16_t>> payloads;  // offset and size of each payload
};

const Stream& TestStream() {
  // Built once, on the first call, which each benchmark makes before its timed loop. The fixed
  // seed gives the same frames on every run.
  static const Stream s = [] {
    Stream st;
    const size_t total = 64u << 20;
    // The loop may overshoot by one frame less a byte, at most 70 bytes, so the 80 spare bytes
    // prevent a reallocation.
    st.scrambled.reserve(total + 80);
    uint32_t seed = 12345;
    while (st.scrambled.size() < total) {
      seed = seed * 1103515245u + 12345u;
      // Taking the high bits avoids the short cycles in the low bits of this kind of generator.
      // The remainder is 0..60, so n is 4..64.
      const uint16_t n = static_cast<uint16_t>(4 + (seed >> 16) % 61);
      // The length field counts the whole frame, header included: a 4-byte payload gives 11,
      // stored low byte first as 0x0B 0x00.
      const uint16_t length = static_cast<uint16_t>(n + 7);
      const uint8_t head[7] = {0x24, 0x25, 0x5E, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed >> 24)};
      st.scrambled.insert(st.scrambled.end(), head, head + 7);
      st.payloads.push_back({static_cast<uint32_t>(st.scrambled.size()), n});
      for (uint16_t i = 0; i < n; ++i) st.scrambled.push_back(static_cast<uint8_t>(seed + i));
    }
    // Masking comes last and covers headers too. It changes no sizes, so the recorded offsets stay
    // valid, and the copy loops simply copy masked bytes.
    for (auto& b : st.scrambled) b ^= orv::OrvNetwork::COMMAND_XOR_BYTE();
    return st;
  }();
  return s;
}

// Zero means "did not run": main leaves out a ratio when either side is still zero. If the library
// calls a benchmark several times to settle its iteration count, the last call wins.
double g_decodeRate = 0, g_copyFreshRate = 0, g_copyHeldRate = 0, g_copyReuseRate = 0;
double g_allocsPerCommand = 0;

// One network object serves all iterations. That works because the stream ends on a frame
// boundary, so no partial frame is carried into the next pass, while frames cut by a chunk edge
// must be joined inside the receive handler.
void BM_DecodeReceiveHandler(benchmark::State& state) {
  const Stream& s = TestStream();
  auto net = std::make_shared<orv::OrvNetwork>();
  long commands = 0;
  // Counts only non-empty packets. The smallest generated payload is 4 bytes, so a correct pass
  // counts every frame.
  orv::OrvNetwork::onCommand = [&](double, double, orv::Packet& p) { commands += p.Length() > 0; };
  std::vector<uint8_t> buffer(orv::AsyncClientSocket::ReceiveBufferSize);
  double seconds = 0;
  long allocs = 0, total = 0;
  for (auto _ : state) {
    commands = 0;
    // The allocation counter is read outside the timed span, before the start and after the stop.
    const long a0 = orv::bench::allocations.load();
    const auto t0 = Clock::now();
    for (size_t at = 0; at < s.scrambled.size(); at += buffer.size()) {
      const size_t n = std::min(buffer.size(), s.scrambled.size() - at);
      std::memcpy(buffer.data(), s.scrambled.data() + at, n);  // the kernel's copy into the receive buffer
      net->OnReceived(buffer.data(), static_cast<int32_t>(n));
      // Pumping after each chunk bounds the backlog to about one chunk of commands, which is the
      // lifetime the held-per-chunk reference imitates.
      orv::OrvNetwork::PumpCommands();
    }
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    allocs += orv::bench::allocations.load() - a0;
    total += commands;
    // A rate means nothing if frames were dropped, so each pass must deliver exactly the generated
    // number.
    if (commands != static_cast<long>(s.payloads.size())) state.SkipWithError("lost commands");
  }
  orv::OrvNetwork::onCommand = nullptr;
  g_decodeRate = static_cast<double>(total) / seconds;
  g_allocsPerCommand = static_cast<double>(allocs) / static_cast<double>(total);
  state.counters["commands/s"] = g_decodeRate;
  state.counters["allocs/command"] = g_allocsPerCommand;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.scrambled.size()));
}

enum class CopyMode { FreshFreedAtOnce, FreshHeldPerChunk, OneBuffer };

// The mode is a template argument, so the choice is made at compile time and adds no branch to the
// timed loop.
template <CopyMode Mode>
void CopyPayloads(benchmark::State& state, double& rate) {
  const Stream& s = TestStream();
  std::vector<uint8_t> buffer(orv::AsyncClientSocket::ReceiveBufferSize);
  // 64 bytes is the largest payload the stream contains.
  std::vector<uint8_t> reused(64);
  std::vector<std::vector<uint8_t>> held;
  // Reserved before timing, and clear() keeps the capacity, so up to 8192 copies per chunk cause
  // no regrowth of the outer vector.
  held.reserve(8192);
  double seconds = 0;
  long total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    size_t next = 0;
    for (size_t at = 0; at < s.scrambled.size(); at += buffer.size()) {
      const size_t n = std::min(buffer.size(), s.scrambled.size() - at);
      std::memcpy(buffer.data(), s.scrambled.data() + at, n);
      // Every payload wholly inside this chunk (a bare loop knows the layout).
      while (next < s.payloads.size() && s.payloads[next].first + s.payloads[next].second <= at + n) {
        const auto [off, len] = s.payloads[next++];
        // A payload that began in the previous chunk is no longer whole in the buffer, so it is
        // read from the stream. With at = 1000, a 20-byte payload at 990 comes from the stream,
        // one at 1005 from buffer offset 5.
        const uint8_t* src = off >= at ? buffer.data() + (off - at) : s.scrambled.data() + off;
        if constexpr (Mode == CopyMode::FreshFreedAtOnce) {
          std::vector<uint8_t> copy(src, src + len);
          // Without this the compiler could drop a copy nobody reads.
          benchmark::DoNotOptimize(copy.data());
        } else if constexpr (Mode == CopyMode::FreshHeldPerChunk) {
          held.emplace_back(src, src + len);
        } else {
          std::memcpy(reused.data(), src, len);
          benchmark::DoNotOptimize(reused.data());
        }
      }
      held.clear();  // the copies live as long as a chunk's commands wait for the pump
    }
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    total += static_cast<long>(next);
  }
  rate = static_cast<double>(total) / seconds;
  state.counters["commands/s"] = rate;
}

void BM_ReferenceCopyEachPayloadToAFreshBuffer(benchmark::State& state) {
  CopyPayloads<CopyMode::FreshFreedAtOnce>(state, g_copyFreshRate);
}
void BM_ReferenceCopyPayloadsToFreshBuffersHeldPerChunk(benchmark::State& state) {
  CopyPayloads<CopyMode::FreshHeldPerChunk>(state, g_copyHeldRate);
}
void BM_ReferenceCopyPayloadsToOneBuffer(benchmark::State& state) {
  CopyPayloads<CopyMode::OneBuffer>(state, g_copyReuseRate);
}

// ---- loopback through the simulator

long ReadKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  // atol skips the blanks after the field name and stops at the unit: "VmRSS:   5120 kB" gives
  // 5120.
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  // Reached when the field is absent or the file cannot be opened.
  return -1;
}

double g_loopRate = 0;
long g_peakKiB = 0, g_baseKiB = 0;

void BM_LoopbackMillionCommands(benchmark::State& state) {
  constexpr long kCommands = 1000000;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    std::vector<std::string> args = {ORV_TOOLS_EXE, "gamesim", "--port", "0", "--once", "--burst", std::to_string(kCommands)};
    // These pointers refer to the strings in `args`, which must stay unchanged until the spawn.
    // The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    pid_t pid = -1;
    posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write end: otherwise fgets would wait forever if the child exited
    // without printing, since the pipe would never report end of file.
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[256] = {};
    int port = 0;
    if (out && std::fgets(line, sizeof line, out)) {
      // The port is the number after the last colon, so a line ending in ":40123" gives 40123. No
      // line or no colon leaves 0, which is treated as a failed start.
      if (const char* colon = std::strrchr(line, ':')) port = std::atoi(colon + 1);
    }
    if (port == 0) {
      state.SkipWithError("the simulator did not start");
      if (pid > 0) kill(pid, SIGTERM);
      return;
    }

    {
      orv::engine::Engine engine;
      engine.setTargetFrameRate(0);
      long got = 0;
      orv::OrvNetwork::onCommand = [&](double, double, orv::Packet&) { ++got; };
      // Peak memory from here on: reset the high-water mark.
      { std::ofstream("/proc/self/clear_refs") << "5"; }
      g_baseKiB = ReadKiB("VmRSS:");
      const auto t0 = Clock::now();
      orv::OrvNetwork::Connect("127.0.0.1", port);
      // The deadline ends the loop when commands go missing, and the count check below then
      // reports the error.
      const auto deadline = t0 + std::chrono::seconds(120);
      while (got < kCommands && Clock::now() < deadline) engine.RunFrame();
      const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
      g_peakKiB = ReadKiB("VmHWM:");
      g_loopRate = static_cast<double>(got) / seconds;
      if (got != kCommands) state.SkipWithError("not every command arrived");
      // The connection is reset and the callback cleared before `got` and the engine go out of
      // scope.
      orv::OrvNetwork::Reset();
      orv::OrvNetwork::onCommand = nullptr;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Closing `out` also closes the pipe's read end. Doing it after the wait lets the child write
    // to its standard output until it exits without a broken pipe.
    if (out) std::fclose(out);
  }
  state.counters["commands/s"] = g_loopRate;
  state.counters["peak_RSS_MiB"] = static_cast<double>(g_peakKiB) / 1024.0;
  state.counters["start_RSS_MiB"] = static_cast<double>(g_baseKiB) / 1024.0;
}

}  // namespace

BENCHMARK(BM_DecodeReceiveHandler)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReferenceCopyEachPayloadToAFreshBuffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReferenceCopyPayloadsToFreshBuffersHeldPerChunk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReferenceCopyPayloadsToOneBuffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// One iteration already covers a million commands and a process start, so the library must not
// repeat it.
BENCHMARK(BM_LoopbackMillionCommands)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  orv::engine::Log::SetConsole(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Decode rate over reference rate: 30 million against 40 million commands per second prints
  // 0.75x.
  if (g_decodeRate > 0 && g_copyFreshRate > 0)
    std::printf("decode / copy-each-payload-to-a-fresh-buffer: %.2fx (target >= 0.5x)\n", g_decodeRate / g_copyFreshRate);
  if (g_decodeRate > 0 && g_copyHeldRate > 0)
    std::printf("decode / copy-payloads-to-fresh-buffers-held-per-chunk: %.2fx (target >= 0.5x)\n",
                g_decodeRate / g_copyHeldRate);
  if (g_decodeRate > 0 && g_copyReuseRate > 0)
    std::printf("decode / copy-payloads-to-one-buffer: %.2fx (target >= 0.5x)\n", g_decodeRate / g_copyReuseRate);
  if (g_decodeRate > 0) std::printf("allocations per decoded command: %.3f\n", g_allocsPerCommand);
  if (g_loopRate > 0)
    std::printf("loopback: %.0f commands/s through the pump, peak RSS %.1f MiB (%.1f MiB at start)\n", g_loopRate,
                static_cast<double>(g_peakKiB) / 1024.0, static_cast<double>(g_baseKiB) / 1024.0);
  return 0;
}
