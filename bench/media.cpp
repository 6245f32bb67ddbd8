// SPDX-License-Identifier: MIT
// Media: the voice codec against the reference Speex tools, and the
// particle system's cost per frame.
//
// Voice: 60 s of speech at 8000 Hz spoken by espeak-ng (a speech-like
// synthetic signal when espeak-ng or sox is missing). BM_VoiceCompress60s and
// BM_VoiceDecompress60s run the voice file path (Speex narrowband quality 5
// plus gzip); the references run speexenc / speexdec (Speex narrowband
// quality 5 in an Ogg file) on the same samples, process start included.
// The "realtime" counter is the real-time factor: seconds of speech handled
// per second.
//
// Particles: one system with 1,000 live particles; BM_Particles1000Step is
// the simulation and the per-frame preparation (CPU only), and
// BM_Particles1000Frame a whole engine frame drawing them on the software
// renderer at 1280 x 720, against the same frame with no particles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "client/media/VoiceCodec.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderDevice.h"

namespace fs = std::filesystem;
using namespace orv::engine;

namespace {

// Together these give 480,000 samples, the length each voice benchmark works on; kSeconds also
// scales the realtime counter. The sox command repeats both values as the literals 8000 and 60, so
// the three places have to change together.
constexpr int kRate = 8000;
constexpr int kSeconds = 60;

// Shared input of the voice benchmarks. The constructor leaves the same signal in three forms:
// float samples, compressed bytes in file, and speech.wav with its Speex encoding ref.spx for the
// command line tools.
struct Voice {
  fs::path dir;
  std::vector<float> samples;
  std::vector<uint8_t> file;
  // Filled by the Compress call that made file; Decompress needs the two as a pair.
  int32_t encodedCount = 0;
  // Ends up true only if both tools were found and ref.spx was written, so the reference
  // benchmarks can rely on that file.
  bool haveTools = false;
  bool spoken = false;

  Voice() {
    // The process id keeps the files of concurrent runs apart.
    dir = fs::temp_directory_path() / ("orv-bench-media-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string wav = (dir / "speech.wav").string();
    // The second command runs only if both tools exist. It speaks to raw.wav, converts that to
    // 8000 Hz mono 16-bit in one.wav, joins 12 copies into long.wav and cuts the first 60 s into
    // speech.wav. The steps are chained with &&, so one failure leaves spoken false.
    spoken =
        std::system("command -v espeak-ng >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") == 0 &&
        std::system(("espeak-ng -s 150 -w '" + (dir / "raw.wav").string() +
                     "' 'The quick brown fox jumps over the lazy dog. Voice messages are recorded at eight "
                     "thousand samples a second, compressed with Speex, and sent to the other players. "
                     "Sphinx of black quartz, judge my vow. How vexingly quick daft zebras jump.'" +
                     " && sox -q '" + (dir / "raw.wav").string() + "' -r 8000 -c 1 -b 16 '" +
                     (dir / "one.wav").string() + "' && sox -q " + Repeat((dir / "one.wav").string()) + " '" +
                     (dir / "long.wav").string() + "' && sox -q '" + (dir / "long.wav").string() + "' '" + wav +
                     "' trim 0 60")
                        .c_str()) == 0;
    if (spoken) samples = ReadWav(wav);
    // Catches both an empty vector (no speech made or read) and speech shorter than 60 s. The WAV
    // file is rewritten too, so that speexenc encodes the same signal as VoiceCodec.
    if (samples.size() < static_cast<size_t>(kRate * kSeconds)) {
      samples = Synthetic();
      WriteWav(wav, samples);
    }
    // Only ever shortens: at this point there are at least 480,000 samples.
    samples.resize(static_cast<size_t>(kRate * kSeconds));
    orv::VoiceCodec codec;
    file = *codec.Compress(samples, encodedCount);
    haveTools = std::system("command -v speexenc >/dev/null 2>&1 && command -v speexdec >/dev/null 2>&1") == 0;
    // ref.spx is encoded once here as the input of the speexdec benchmark. A failure clears
    // haveTools, which skips both references.
    if (haveTools)
      haveTools = std::system(("speexenc --quiet --narrowband --quality 5 '" + wav + "' '" +
                               (dir / "ref.spx").string() + "'")
                                  .c_str()) == 0;
  }
  // V() holds the object in a static, so this runs at program exit. The error_code overload keeps
  // a failed delete from throwing out of the destructor.
  ~Voice() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // sox joins its input files in order, so naming one file 12 times loops it. The spoken text must
  // last at least 5 s to fill 60 s.
  static std::string Repeat(const std::string& f) {
    std::string s;
    for (int i = 0; i < 12; ++i) s += "'" + f + "' ";
    return s;
  }
  // Returns samples scaled to [-1, 1), or an empty vector if the file can't be read or has no data
  // chunk; the constructor then falls back to Synthetic().
  static std::vector<float> ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out;
    // Find the "data" chunk of a 16-bit mono file.
    for (size_t i = 12; i + 8 <= b.size();) {
      // Little-endian chunk length: bytes 00 A6 0E 00 give 960,000, which is 480,000 samples of
      // two bytes. Going through uint8_t stops bytes of 0x80 and above from being sign-extended.
      const uint32_t len = static_cast<uint8_t>(b[i + 4]) | static_cast<uint8_t>(b[i + 5]) << 8 |
                           static_cast<uint8_t>(b[i + 6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[i + 7])) << 24;
      if (std::string(&b[i], 4) == "data") {
        // Bounded by the chunk length and by the end of the file, so a truncated file yields the
        // samples that are there.
        for (size_t k = i + 8; k + 1 < b.size() && k < i + 8 + len; k += 2)
          out.push_back(static_cast<int16_t>(static_cast<uint8_t>(b[k]) | static_cast<uint8_t>(b[k + 1]) << 8) / 32768.0f);
        break;
      }
      // RIFF pads chunks to an even size: a chunk of length 5 takes 8 + 5 + 1 = 14 bytes. The walk
      // starts at 12, just past "RIFF", the size and "WAVE".
      i += 8 + len + (len & 1);
    }
    return out;
  }
  static void WriteWav(const std::string& path, const std::vector<float>& s) {
    std::ofstream f(path, std::ios::binary);
    // Writes the low n bytes of v, lowest first: put(8000, 4) writes 40 1F 00 00.
    auto put = [&](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) f.put(static_cast<char>(v >> (8 * i)));
    };
    // 36 is what follows the size field before the samples: 4 for "WAVE", 24 for the fmt chunk and
    // 8 for the data chunk header.
    f.write("RIFF", 4), put(36 + static_cast<uint32_t>(s.size()) * 2, 4), f.write("WAVEfmt ", 8);
    // The fmt chunk: 16 bytes long, PCM, one channel, sample rate, 16,000 bytes per second, 2
    // bytes per frame, 16 bits per sample.
    put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
    f.write("data", 4), put(static_cast<uint32_t>(s.size()) * 2, 4);
    // Input must lie in [-1, 1] to fit 16 bits; Synthetic() peaks below 0.4.
    for (float v : s) put(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(v * 32767))), 2);
  }
  static std::vector<float> Synthetic() {
    std::vector<float> out(static_cast<size_t>(kRate * kSeconds));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      // The pitch swings between 110 and 170 Hz, 1.3 times a second. Summing the phase step by
      // step keeps the wave continuous while the pitch changes.
      phase += 2 * std::numbers::pi * (140 + 30 * std::sin(2 * std::numbers::pi * 1.3 * t)) / kRate;
      double v = 0;
      // 19 harmonics weighted 1/h. The highest reaches 19 * 170 = 3230 Hz, below the 4000 Hz limit
      // of the sample rate, so nothing aliases.
      for (int h = 1; h < 20; ++h) v += std::sin(h * phase) / h;
      const double syl = std::fmod(t, 0.3);
      // Each 0.3 s syllable is a half-sine swell of 0.25 s and then 0.05 s of silence: at t =
      // 0.425, syl is 0.125 and the swell is at its peak.
      out[i] = static_cast<float>(0.2 * v * (syl < 0.25 ? std::sin(std::numbers::pi * syl / 0.25) : 0));
    }
    return out;
  }
};

// Built on the first call, so a run filtered to the particle benchmarks skips the voice setup.
// Callers fetch it before their timed loop.
Voice& V() {
  static Voice v;
  return v;
}

// Call after the loop, when the iteration count is final. kIsRate divides by the elapsed time: 10
// iterations in 2 s give 600 / 2 = 300.
void Realtime(benchmark::State& state) {
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VoiceCompress60s(benchmark::State& state) {
  auto& v = V();
  orv::VoiceCodec codec;
  for (auto _ : state) {
    int32_t n = 0;
    auto f = codec.Compress(v.samples, n);
    benchmark::DoNotOptimize(f);
  }
  Realtime(state);
  state.SetLabel(v.spoken ? "espeak-ng speech" : "synthetic speech");
}

void BM_VoiceDecompress60s(benchmark::State& state) {
  auto& v = V();
  orv::VoiceCodec codec;
  for (auto _ : state) {
    auto s = codec.Decompress(v.file, v.encodedCount);
    benchmark::DoNotOptimize(s);
  }
  Realtime(state);
}

void BM_Reference_speexenc60s(benchmark::State& state) {
  auto& v = V();
  if (!v.haveTools) return state.SkipWithError("speexenc is not installed");
  // Writes out.spx rather than ref.spx, so the input of the speexdec benchmark stays untouched.
  const std::string cmd = "speexenc --quiet --narrowband --quality 5 '" + (v.dir / "speech.wav").string() + "' '" +
                          (v.dir / "out.spx").string() + "'";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) return state.SkipWithError("speexenc failed");
  Realtime(state);
}

void BM_Reference_speexdec60s(benchmark::State& state) {
  auto& v = V();
  if (!v.haveTools) return state.SkipWithError("speexdec is not installed");
  const std::string cmd =
      "speexdec --quiet '" + (v.dir / "ref.spx").string() + "' '" + (v.dir / "dec.wav").string() + "' 2>/dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) return state.SkipWithError("speexdec failed");
  Realtime(state);
}

struct Particles {
  std::unique_ptr<Engine> engine;
  ParticleSystem* ps = nullptr;
  // Without draw the engine gets no render device, which is enough for stepping the system
  // directly. A count of 0 builds the same scene with nothing to emit.
  explicit Particles(bool draw, int count = 1000) {
    Log::SetConsole(false);
    engine = std::make_unique<Engine>(draw ? SdlRenderDevice::CreateHeadless(1280, 720) : nullptr);
    auto* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
    cam->setOrthographicSize(3.6f);
    auto* go = GameObject::Create("fx");
    // Kept inactive until the settings are in place, so the system is first activated with them.
    go->SetActive(false);
    ps = go->AddComponent<ParticleSystem>();
    ps->maxParticles = 1000;
    // At the middle lifetime of 3 s, 400 a second would sustain 1,200 particles, above the cap of
    // 1,000.
    ps->rateOverTime = 400;  // keeps the system full as particles die
    ps->startLifetime = {2.5f, 3.5f};
    ps->startSpeed = {0.5f, 2.0f};
    ps->startSize = {0.05f, 0.2f};
    ps->gravityModifier = 0.1f;
    ps->shape = ParticleSystem::Shape::Sphere;
    ps->sizeOverLifetime = true;
    ps->colorOverLifetime = true;
    ps->setMaterial(Material::Additive());
    go->SetActive(true);
    // Replaces the cap and rate set above; with count 0 both become 0, so the empty frame stays
    // empty.
    ps->maxParticles = count;
    ps->rateOverTime = count > 0 ? 400.0f : 0.0f;
    ps->Emit(count);
    // One frame before the timed loop keeps first-frame work out of the measurement.
    engine->RunFrame();
  }
};

void BM_Particles1000Step(benchmark::State& state) {
  Particles p(false);
  RenderBounds b;
  for (auto _ : state) {
    p.ps->Step(1.0f / 30);
    // Replaces the particles that died in this step, so Prepare works on a full system each time.
    if (p.ps->particleCount() < 1000) p.ps->Emit(1000 - p.ps->particleCount());
    benchmark::DoNotOptimize(p.ps->Prepare(b));
  }
  state.counters["particles"] = p.ps->particleCount();
}

void BM_Particles1000Frame(benchmark::State& state) {
  Particles p(true);
  for (auto _ : state) {
    if (p.ps->particleCount() < 1000) p.ps->Emit(1000 - p.ps->particleCount());
    p.engine->RunFrame();
  }
  state.counters["particles"] = p.ps->particleCount();
}

// The same frame with the system empty: what the frame costs without particles.
void BM_Reference_EmptyFrame(benchmark::State& state) {
  Particles p(true, 0);
  for (auto _ : state) p.engine->RunFrame();
}

}  // namespace

// The reference tools run in child processes, whose CPU time is not charged to this one. Wall time
// makes both sides of the voice comparison count the same thing.
BENCHMARK(BM_VoiceCompress60s)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reference_speexenc60s)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VoiceDecompress60s)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reference_speexdec60s)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Particles1000Step)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Particles1000Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference_EmptyFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
