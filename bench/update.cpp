// SPDX-License-Identifier: MIT
// Hot-update throughput against a local nginx over HTTPS: files per second,
// bytes per second and the share of wall time the update spends waiting on
// fixed steps, for 2,000 files of 1 KiB ("small") and 20 files of 5 MiB
// ("large"), each iteration from an empty persistent folder.
//
// The update is the real one (OrvResource::UpdateDataByUrl as a scheduler
// task) driven by a real engine frame loop on the steady clock, in two ways:
//   Unpaced  frames back to back (RunFrame in a tight loop): the floor the
//            frame loop itself allows.
//   30fps    frames paced to 30 per second exactly as Engine::Run paces them
//            (sleep until the next 1/30 s mark, no catching up), as the
//            client runs.
// The loop ends in the frame in which the update's callback fires.
//
// Waiting: a frame hook placed right after the web-request pump notes the
// instant the update's running request is done; a probe component notes
// when the task has seen it (the task counts the file in luaProgress at
// once), and in which phase: in a fixed step (components' FixedUpdate runs
// right before the routines waiting for that step) or in the frame's
// routines. Over the wall time of the update:
//   fixed_wait_share   done -> seen in a fixed step (waiting on fixed steps)
//   notice_wait_share  done -> seen, whichever phase
// The time a sent request waits for the next frame's pump is not in either;
// frames_per_file shows it (two frames per small file at 30 fps).
//
// Reference, measured in the same run: libcurl (easy interface, one handle
// reused, so one connection) fetching the same files sequentially into
// memory ("x_fetch" = update time / this), and the same plus what the
// update must do with each file: MD5 check, store through a temporary file
// with fsync and rename, append the record line ("x_fetch_store").
//
// Many small files over a slow network: the same 2,000 × 1 KiB from the
// tests' in-process HTTPS server with 50 ms added to every answer, at 30
// fps, with update.requestsInFlight 1 (the default) and 8
// ("delay50ms_inflight_N").
//
// Run: build/release/bench/orv_bench_update
// nginx is started once through scripts/resource-server and stopped at the
// end, also when the program fails (a fatal signal stops it first).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/core/CommonUtils.h"
#include "client/core/Coroutines.h"
#include "client/core/Settings.h"
#include "client/resources/OrvResource.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"
#include "support/HttpTestServer.h"

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

namespace {

double Seconds(Steady::time_point a, Steady::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// ------------------------------------------------------------------ server trees and nginx

struct TreeShape {
  const char* name;  // folder below TW/ and the list's base name
  int files;
  size_t bytes;  // per file
};
constexpr TreeShape kSmall{"small", 2000, 1024};
constexpr TreeShape kLarge{"large", 20, 5u << 20};

struct Tree {
  TreeShape shape;
  std::string url;       // folder below the server base: "TW/<name>/"
  std::string listName;  // "<name>.txt", also the local list
  std::vector<std::string> keys;
  int64_t totalBytes = 0;
};

volatile pid_t g_nginxPid = 0;
char g_rootPath[4096] = {};  // the temporary folder, removed on a fatal signal too

// Only async-signal-safe calls: stop nginx, remove the folder with rm, die of the signal.
void StopNginxOnSignal(int sig) {
  if (g_nginxPid > 0) kill(g_nginxPid, SIGTERM);
  if (g_rootPath[0]) {
    const pid_t child = fork();
    if (child == 0) {
      char rm[] = "/bin/rm", flags[] = "-rf";
      char* argv[] = {rm, flags, g_rootPath, nullptr};
      execv(rm, argv);
      _exit(127);
    }
    if (child > 0) waitpid(child, nullptr, 0);
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

int FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

void WriteBytes(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(s.data(), static_cast<std::streamsize>(s.size()));
}

class Server {
 public:
  Server() {
    root_ = fs::temp_directory_path() / ("orv-bench-update-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_ / "tree");
    std::mt19937_64 rng(7);
    for (const TreeShape& shape : {kSmall, kLarge}) trees_.push_back(Generate(shape, rng));

    std::snprintf(g_rootPath, sizeof g_rootPath, "%s", root_.c_str());
    port_ = FreeLoopbackPort();
    std::signal(SIGINT, StopNginxOnSignal);
    std::signal(SIGTERM, StopNginxOnSignal);
    std::signal(SIGABRT, StopNginxOnSignal);
    std::signal(SIGSEGV, StopNginxOnSignal);
    const std::string cmd = Script() + " start '" + (root_ / "tree").string() + "' " + std::to_string(port_) + " '" +
                            (root_ / "server").string() + "' >'" + (root_ / "server.out").string() + "' 2>&1";
    started_ = port_ > 0 && std::system(cmd.c_str()) == 0;
    std::ifstream pidFile(root_ / "server" / "nginx.pid");
    long pid = 0;
    if (pidFile >> pid) g_nginxPid = static_cast<pid_t>(pid);
    if (!started_) std::fprintf(stderr, "nginx did not start (see %s)\n", (root_ / "server.out").c_str());
  }
  ~Server() {
    const std::string cmd = Script() + " stop '" + (root_ / "server").string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 && g_nginxPid > 0) kill(g_nginxPid, SIGTERM);
    g_nginxPid = 0;
    g_rootPath[0] = '\0';
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  bool started() const { return started_; }
  int port() const { return port_; }
  std::string caFile() const { return (root_ / "server" / "ca.pem").string(); }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_) + "/QDX/"; }
  const fs::path& root() const { return root_; }
  const Tree& tree(const TreeShape& shape) const { return shape.files == kSmall.files ? trees_[0] : trees_[1]; }

 private:
  static std::string Script() { return std::string("'") + ORV_SOURCE_DIR + "/scripts/resource-server'"; }

  Tree Generate(const TreeShape& shape, std::mt19937_64& rng) {
    Tree t;
    t.shape = shape;
    t.url = std::string("TW/") + shape.name + "/";
    t.listName = std::string(shape.name) + ".txt";
    const fs::path dir = root_ / "tree" / "TW" / shape.name;
    std::string list, content(shape.bytes, '\0');
    for (int i = 0; i < shape.files; ++i) {
      for (size_t j = 0; j < content.size(); j += 8) {
        const uint64_t v = rng();
        for (size_t k = 0; k < 8 && j + k < content.size(); ++k) content[j + k] = static_cast<char>(v >> (8 * k));
      }
      const std::string key =
          "Z_Bench/" + std::string(shape.name) + "/d" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".bytes";
      WriteBytes(dir / key, content);
      list +=
          key + "|" + orv::CommonUtils::MD5(std::string_view(content)) + "|" + std::to_string(content.size()) + "\n";
      t.keys.push_back(key);
      t.totalBytes += static_cast<int64_t>(content.size());
    }
    WriteBytes(dir / t.listName, list);
    return t;
  }

  fs::path root_;
  int port_ = 0;
  bool started_ = false;
  std::vector<Tree> trees_;
};

Server& TheServer() {
  static Server s;
  return s;
}

// ------------------------------------------------------------------ the engine and the probe

struct WaitProbeState {
  bool inFlight = false;  // a request of the update was running after the last frame
  bool waiting = false;   // that request is done and the task has not looked at it yet
  float progressAtDone = 0;
  Steady::time_point doneAt{}, fixedAt{}, updateAt{};
  double fixedWait = 0;   // [Unit: seconds] done -> noticed in a fixed step
  double noticeWait = 0;  // [Unit: seconds] done -> noticed, in whichever phase
  void Reset() { *this = WaitProbeState{}; }
  // The task counts a file as finished (luaProgress) the moment it sees its request done.
  bool Noticed() const { return waiting && orv::OrvResource::luaProgress != progressAtDone; }
};
WaitProbeState g_probe;

// Where the task looks again. Per frame: the pump (the hook that notes
// "done"), then each fixed step (components' FixedUpdate, then the routines
// waiting for a step), Update, the routines waiting for a frame, LateUpdate.
// A change first seen at a FixedUpdate or at Update happened in the fixed
// step before it; one first seen at LateUpdate in the frame's routines.
class WaitProbe final : public orv::engine::Component {
  ORV_COMPONENT(WaitProbe)

 public:
  void FixedUpdate() override {
    CheckFixed();
    g_probe.fixedAt = Steady::now();
  }
  void Update() override {
    CheckFixed();
    g_probe.updateAt = Steady::now();
  }
  void LateUpdate() override {
    if (g_probe.Noticed()) {
      g_probe.noticeWait += Seconds(g_probe.doneAt, g_probe.updateAt);
      g_probe.waiting = false;
    }
    // Went on without counting a file (the list request is awaited as an operation).
    if (g_probe.waiting && orv::engine::WebRequest::runningCount() > 0) g_probe.waiting = false;
    g_probe.inFlight = orv::engine::WebRequest::runningCount() > 0;
  }

 private:
  static void CheckFixed() {
    if (!g_probe.Noticed() || g_probe.fixedAt < g_probe.doneAt) return;
    const double gap = Seconds(g_probe.doneAt, g_probe.fixedAt);
    g_probe.fixedWait += gap;
    g_probe.noticeWait += gap;
    g_probe.waiting = false;
  }
};

// Counts error lines, so that a broken run is not reported as a figure.
class ErrorCounter final : public orv::engine::LogSink {
 public:
  void Write(const orv::engine::LogRecord& record) override {
    if (record.level >= orv::engine::LogLevel::Error) {
      ++errors;
      if (last.empty()) last = record.message;
    }
  }
  int errors = 0;
  std::string last;
};

class Client {
 public:
  Client() {
    Server& server = TheServer();
    orv::engine::Log::SetConsole(false);
    errors_ = std::make_shared<ErrorCounter>();
    orv::engine::Log::AddSink(errors_);
    persistent_ = server.root() / "client" / "persistent";
    for (const char* sub : {"persistent", "streaming", "cache", "data"})
      fs::create_directories(server.root() / "client" / sub);
    orv::engine::Application::SetPaths({persistent_.string(), (server.root() / "client" / "streaming").string(),
                                        (server.root() / "client" / "cache").string(),
                                        (server.root() / "client" / "data").string()});
    engine_ = std::make_unique<orv::engine::Engine>();
    orv::Settings::Set("project.ftpAddress", "127.0.0.1:" + std::to_string(server.port()));
    orv::Settings::Set("web.caFile", server.caFile());
    orv::engine::WebRequest::SetExtraCaFile(server.caFile());

    // The web-request pump hooks into the frame with the first request; the
    // probe's hook must come after it.
    WriteBytes(server.root() / "client" / "hello.txt", "hello");
    auto hello = orv::engine::WebRequest::Get("file://" + (server.root() / "client" / "hello.txt").string())->Send();
    for (int i = 0; i < 100 && !hello->isDone(); ++i) engine_->RunFrame();
    engine_->AddFrameHook([] {
      if (g_probe.inFlight && orv::engine::WebRequest::runningCount() == 0) {
        g_probe.doneAt = Steady::now();
        g_probe.inFlight = false;
        g_probe.waiting = true;
        g_probe.progressAtDone = orv::OrvResource::luaProgress;
      }
    });
    auto* go = engine_->CreateGameObject("UpdateBenchProbe");
    engine_->DontDestroyOnLoad(go);
    go->AddComponent<WaitProbe>();
    engine_->RunFrame();
  }

  struct Run {
    bool ok = false;
    std::string error;
    double seconds = 0;
    double fixedWait = 0;
    double noticeWait = 0;
    long frames = 0;
    long fixedSteps = 0;
  };

  // Points the client at another server (host:port and its CA); empty: back to nginx.
  void UseServer(const std::string& hostPort, const std::string& caFile) {
    Server& server = TheServer();
    orv::Settings::Set("project.ftpAddress", hostPort.empty() ? "127.0.0.1:" + std::to_string(server.port()) : hostPort);
    const std::string ca = caFile.empty() ? server.caFile() : caFile;
    orv::Settings::Set("web.caFile", ca);
    orv::engine::WebRequest::SetExtraCaFile(ca);
  }

  Run Update(const Tree& tree, bool paced) {
    Run r;
    std::error_code ec;
    fs::remove_all(persistent_, ec);
    fs::create_directories(persistent_);
    errors_->errors = 0;
    errors_->last.clear();
    // Bring game time up to now so the first frame of the update does not
    // catch up on the set-up with a burst of fixed steps.
    engine_->RunFrame();
    engine_->RunFrame();

    bool done = false;
    g_probe.Reset();
    const long steps0 = engine_->fixedStepCount();
    const auto t0 = Steady::now();
    orv::Coroutines::Start(
        orv::OrvResource::UpdateDataByUrl([&done] { done = true; }, tree.url, tree.listName, false, false));
    const auto limit = t0 + std::chrono::seconds(900);
    auto next = Steady::now();
    const auto frame = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(1.0 / 30));
    while (!done) {
      engine_->RunFrame();
      ++r.frames;
      if (paced) {  // as Engine::Run at 30 frames per second
        next += frame;
        const auto now = Steady::now();
        if (next > now)
          std::this_thread::sleep_until(next);
        else
          next = now;
      }
      if (!done && (Steady::now() > limit || orv::OrvResource::state() == orv::OrvResource::EState::LoadDataError ||
                    orv::OrvResource::state() == orv::OrvResource::EState::SaveDataError))
        break;
    }
    const auto t1 = Steady::now();
    r.seconds = Seconds(t0, t1);
    r.fixedWait = g_probe.fixedWait;
    r.noticeWait = g_probe.noticeWait;
    r.fixedSteps = engine_->fixedStepCount() - steps0;
    if (!done) {
      r.error = std::string("update did not finish: state ") + orv::OrvResource::StateName(orv::OrvResource::state()) +
                "; " + errors_->last;
      return r;
    }
    if (errors_->errors > 0) {
      r.error = "update logged errors: " + errors_->last;
      return r;
    }
    if (orv::OrvResource::download_size != tree.totalBytes || orv::OrvResource::loadFiles != tree.shape.files) {
      r.error = "update fetched " + std::to_string(orv::OrvResource::download_size) + " bytes in " +
                std::to_string(orv::OrvResource::loadFiles) + " files";
      return r;
    }
    for (const std::string& k : {tree.keys.front(), tree.keys.back()})
      if (fs::file_size(persistent_ / k, ec) != tree.shape.bytes) {
        r.error = "file not stored: " + k;
        return r;
      }
    r.ok = true;
    return r;
  }

 private:
  std::shared_ptr<ErrorCounter> errors_;
  fs::path persistent_;
  std::unique_ptr<orv::engine::Engine> engine_;
};

Client& TheClient() {
  static Client c;
  return c;
}

// ------------------------------------------------------------------ reference: plain libcurl

size_t Collect(char* p, size_t size, size_t n, void* user) {
  auto* out = static_cast<std::string*>(user);
  out->append(p, size * n);
  return size * n;
}

// Fetches every file of the tree over one reused handle; with `store` also
// checks and stores each one the way the update does. Seconds, < 0 on failure.
double ReferenceFetch(const Tree& tree, bool store, std::string& error) {
  Server& server = TheServer();
  const fs::path dest = server.root() / "reference";
  std::error_code ec;
  fs::remove_all(dest, ec);
  fs::create_directories(dest);
  std::map<std::string, std::string> digests;
  if (store) {
    std::ifstream list(server.root() / "tree" / "TW" / tree.shape.name / tree.listName);
    for (std::string line; std::getline(list, line);) {
      const auto a = line.find('|'), b = line.find('|', a + 1);
      digests[line.substr(0, a)] = line.substr(a + 1, b - a - 1);
    }
  }
  const auto t0 = Steady::now();
  CURL* h = curl_easy_init();
  std::string body;
  body.reserve(tree.shape.bytes + 4096);
  curl_easy_setopt(h, CURLOPT_CAINFO, server.caFile().c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  FILE* records = store ? std::fopen((dest / tree.listName).c_str(), "ab") : nullptr;
  auto one = [&](const std::string& key) {
    body.clear();
    const std::string url = server.base() + tree.url + key + "?1";
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    long status = 0;
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (rc != CURLE_OK || status != 200 || body.size() != tree.shape.bytes) {
      error = "reference fetch of " + url + " failed: " + curl_easy_strerror(rc) + " " + std::to_string(status);
      return false;
    }
    if (!store) return true;
    if (orv::CommonUtils::MD5(std::string_view(body)) != digests[key]) {
      error = "reference digest mismatch " + key;
      return false;
    }
    const fs::path path = dest / key;
    fs::create_directories(path.parent_path(), ec);
    const std::string tmp = path.string() + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok =
        f && std::fwrite(body.data(), 1, body.size(), f) == body.size() && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    if (f) ok = std::fclose(f) == 0 && ok;
    fs::rename(tmp, path, ec);
    if (!ok || ec || !records) {
      error = "reference store failed " + tmp;
      return false;
    }
    const std::string rec = key + "|" + digests[key] + "|" + std::to_string(body.size()) + "\n";
    std::fwrite(rec.data(), 1, rec.size(), records);
    std::fflush(records);
    return true;
  };
  bool ok = true;
  for (const std::string& key : tree.keys)
    if (!(ok = one(key))) break;
  const double seconds = ok ? Seconds(t0, Steady::now()) : -1.0;
  if (records) std::fclose(records);
  curl_easy_cleanup(h);
  return seconds;
}

// ------------------------------------------------------------------ benchmarks

// Mean seconds of the references per tree, for the ratios.
std::map<std::string, double> g_fetch, g_fetchStore;

void SetRates(benchmark::State& state, const Tree& tree, double totalSeconds, int64_t iterations) {
  const double mean = totalSeconds / static_cast<double>(iterations);
  state.counters["files_per_s"] = tree.shape.files / mean;
  state.counters["bytes_per_s"] = static_cast<double>(tree.totalBytes) / mean;
  state.counters["MiB_per_s"] = static_cast<double>(tree.totalBytes) / mean / (1024.0 * 1024.0);
}

void BM_Reference(benchmark::State& state, const TreeShape& shape, bool store) {
  if (!TheServer().started()) return state.SkipWithError("nginx did not start");
  const Tree& tree = TheServer().tree(shape);
  double total = 0;
  for (auto _ : state) {
    std::string error;
    const double s = ReferenceFetch(tree, store, error);
    if (s < 0) return state.SkipWithError(error.c_str());
    state.SetIterationTime(s);
    total += s;
  }
  SetRates(state, tree, total, static_cast<int64_t>(state.iterations()));
  (store ? g_fetchStore : g_fetch)[shape.name] = total / static_cast<double>(state.iterations());
}

void BM_Update(benchmark::State& state, const TreeShape& shape, bool paced) {
  if (!TheServer().started()) return state.SkipWithError("nginx did not start");
  const Tree& tree = TheServer().tree(shape);
  Client& client = TheClient();
  double total = 0, fixedWait = 0, noticeWait = 0;
  long frames = 0, steps = 0;
  for (auto _ : state) {
    const Client::Run r = client.Update(tree, paced);
    if (!r.ok) return state.SkipWithError(r.error.c_str());
    state.SetIterationTime(r.seconds);
    total += r.seconds;
    fixedWait += r.fixedWait;
    noticeWait += r.noticeWait;
    frames += r.frames;
    steps += r.fixedSteps;
  }
  const auto n = static_cast<int64_t>(state.iterations());
  SetRates(state, tree, total, n);
  state.counters["fixed_wait_share"] = fixedWait / total;
  state.counters["notice_wait_share"] = noticeWait / total;
  state.counters["frames_per_file"] = static_cast<double>(frames) / static_cast<double>(n * tree.shape.files);
  state.counters["fixed_steps_per_file"] = static_cast<double>(steps) / static_cast<double>(n * tree.shape.files);
  const double mean = total / static_cast<double>(n);
  if (g_fetch.count(shape.name)) state.counters["x_fetch"] = mean / g_fetch[shape.name];
  if (g_fetchStore.count(shape.name)) state.counters["x_fetch_store"] = mean / g_fetchStore[shape.name];
}

// The small tree from the in-process server, every answer 50 ms late.
void BM_UpdateDelayed(benchmark::State& state, int inFlight) {
  if (!TheServer().started()) return state.SkipWithError("nginx did not start");
  const Tree& tree = TheServer().tree(kSmall);
  static orv::test::TestCertificates certs =
      orv::test::TestCertificates::Make(TheServer().root() / "inprocess-tls");
  orv::test::HttpTestServer server(&certs);
  server.ServeFolder(TheServer().root() / "tree", "/QDX/");
  server.SetAnswerDelay(50);
  Client& client = TheClient();
  client.UseServer(server.hostPort(), certs.caCert.string());
  orv::Settings::Set("update.requestsInFlight", inFlight);
  double total = 0;
  long frames = 0;
  for (auto _ : state) {
    const Client::Run r = client.Update(tree, true);
    if (!r.ok) {
      client.UseServer({}, {});
      orv::Settings::Set("update.requestsInFlight", 1);
      return state.SkipWithError(r.error.c_str());
    }
    state.SetIterationTime(r.seconds);
    total += r.seconds;
    frames += r.frames;
  }
  client.UseServer({}, {});
  orv::Settings::Set("update.requestsInFlight", 1);
  const auto n = static_cast<int64_t>(state.iterations());
  SetRates(state, tree, total, n);
  state.counters["frames_per_file"] = static_cast<double>(frames) / static_cast<double>(n * tree.shape.files);
}

// The references first: the update rows divide by them.
BENCHMARK_CAPTURE(BM_Reference, small_fetch, kSmall, false)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Reference, small_fetch_store, kSmall, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK_CAPTURE(BM_Reference, large_fetch, kLarge, false)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Reference, large_fetch_store, kLarge, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK_CAPTURE(BM_Update, small_unpaced, kSmall, false)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Update, small_30fps, kSmall, true)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Update, large_unpaced, kLarge, false)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Update, large_30fps, kLarge, true)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_UpdateDelayed, delay50ms_inflight_1, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_UpdateDelayed, delay50ms_inflight_8, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
