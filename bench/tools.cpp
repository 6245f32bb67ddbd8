// SPDX-License-Identifier: MIT
// orv-tools against the standard commands, on the same 64 MiB file, each run
// as a process (what a build script pays):
//   crypt encrypt / decrypt     vs  openssl enc -aes-128-cbc (same key and IV)
//   zlib decompress             vs  Python's zlib (read, decompress, write)
// Counters: x_reference = tool time / reference time, measured in the same run.
//
// Run: build/release/bench/orv_bench_tools
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// 64 << 20 is 67,108,864 bytes. Besides sizing the plain file, it is the numerator of MiB_per_s in
// every row, so the decrypt and decompress rows count plain bytes, not the size of what they read.
constexpr size_t kSize = 64u << 20;
// Sixteen characters, one per byte of an AES-128 key. The tool gets the text itself through
// settings.json, openssl gets it through Hex.
const char* const kKey = "0123456789abcdef";
const char* const kIv = "fedcba9876543210";

// Two digits per byte, high half first: 'a' (0x61) becomes "61". The unsigned loop variable keeps
// bytes from 0x80 up from giving a negative index.
std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Inputs shared by the rows, built once. plain must be written before the two commands that derive
// plain.z and plain.enc from it.
struct Files {
  fs::path dir;
  Files() {
    dir = fs::temp_directory_path() / ("orv-bench-tools-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // Text-like data: compressible, as scripts and tables are.
    std::string data(kSize, '\0');
    // A fixed seed gives the same word sequence, so the compressibility of the input doesn't vary
    // between runs.
    std::mt19937 rng(3);
    const char* words[] = {"local ", "function ", "return ", "end\n", "self.", "value", " = ", "nil", "(", ")", "{", "}"};
    for (size_t i = 0; i < data.size();) {
      const char* w = words[rng() % 12];
      // The second test cuts the last word short where it would run past the end, keeping the size
      // exactly kSize.
      for (; *w && i < data.size(); ++w) data[i++] = *w;
    }
    Write(dir / "plain", data);
    Write(dir / "settings.json", std::string("{\"project\": {\"encryptKey\": \"") + kKey + "\", \"encryptIV\": \"" + kIv +
                                     "\"}}");
    Run(std::string(ORV_TOOLS_EXE) + " zlib compress " + (dir / "plain").string() + " " + (dir / "plain.z").string());
    Run(Openssl("-e", dir / "plain", dir / "plain.enc"));
  }
  ~Files() {
    // With an error_code, a failed removal is reported in ec rather than thrown out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static void Write(const fs::path& p, const std::string& s) {
    // The temporary stream closes at the end of this statement, so the data is flushed before a
    // command opens the file.
    std::ofstream(p, std::ios::binary).write(s.data(), static_cast<std::streamsize>(s.size()));
  }
  static std::string Openssl(const char* mode, const fs::path& in, const fs::path& out) {
    return std::string(ORV_OPENSSL_EXE) + " enc " + mode + " -aes-128-cbc -K " + Hex(kKey) + " -iv " + Hex(kIv) +
           " -in " + in.string() + " -out " + out.string();
  }
  static bool Run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }
};

// Built on the first call, which each benchmark makes before its timed loop, so the setup isn't
// measured.
Files& TheFiles() {
  static Files f;
  return f;
}

// Mean seconds of each reference row, under the key it shares with its tool row.
std::map<std::string, double> g_reference;

// An empty reference marks the row as the reference and stores its mean; other text merely selects
// the comparison.
void Measure(benchmark::State& state, const std::string& cmd, const std::string& reference, const char* key) {
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // Leaving here skips the counters and stores no mean.
    if (!Files::Run(cmd)) return state.SkipWithError(("failed: " + cmd).c_str());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The work happens in a child process, so the wall time is handed over for UseManualTime.
    state.SetIterationTime(s);
    total += s;
  }
  const double mean = total / static_cast<double>(state.iterations());
  // A mean of 0.5 s gives 64 / 0.5 = 128 MiB/s. Against a reference of 0.25 s, x_reference is 2:
  // twice as slow.
  state.counters["MiB_per_s"] = (kSize / (1024.0 * 1024.0)) / mean;
  if (reference.empty())
    g_reference[key] = mean;
  else if (g_reference.count(key))
    state.counters["x_reference"] = mean / g_reference[key];
}

std::string Tool(const std::string& args) { return std::string(ORV_TOOLS_EXE) + " " + args; }

void BM_Reference_OpensslEncrypt(benchmark::State& s) {
  const auto& d = TheFiles().dir;
  Measure(s, Files::Openssl("-e", d / "plain", d / "ref.enc"), "", "encrypt");
}
void BM_CryptEncrypt(benchmark::State& s) {
  const auto& d = TheFiles().dir;
  Measure(s, Tool("crypt --settings " + (d / "settings.json").string() + " encrypt " + (d / "plain").string() + " " +
                  (d / "tool.enc").string()),
          "openssl", "encrypt");
}
void BM_Reference_OpensslDecrypt(benchmark::State& s) {
  const auto& d = TheFiles().dir;
  Measure(s, Files::Openssl("-d", d / "plain.enc", d / "ref.dec"), "", "decrypt");
}
void BM_CryptDecrypt(benchmark::State& s) {
  const auto& d = TheFiles().dir;
  // Reads the fixture's plain.enc, as the openssl row does, so neither depends on an encrypt row
  // having run.
  Measure(s, Tool("crypt --settings " + (d / "settings.json").string() + " decrypt " + (d / "plain.enc").string() + " " +
                  (d / "tool.dec").string()),
          "openssl", "decrypt");
}
void BM_Reference_PythonZlibDecompress(benchmark::State& s) {
  const auto& d = TheFiles().dir;
  Measure(s, std::string(ORV_PYTHON3_EXE) + " -c \"import zlib,sys; open(sys.argv[2],'wb').write(zlib.decompress(open(sys.argv[1],'rb').read()))\" " +
                 (d / "plain.z").string() + " " + (d / "ref.unz").string(),
          "", "unzip");
}
void BM_ZlibDecompress(benchmark::State& s) {
  const auto& d = TheFiles().dir;
  Measure(s, Tool("zlib decompress " + (d / "plain.z").string() + " " + (d / "tool.unz").string()), "python", "unzip");
}

// References first: the tool rows divide by them.
BENCHMARK(BM_Reference_OpensslEncrypt)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
// If a filter leaves out the reference row, this one still runs but shows no x_reference.
BENCHMARK(BM_CryptEncrypt)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Reference_OpensslDecrypt)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CryptDecrypt)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Reference_PythonZlibDecompress)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ZlibDecompress)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
