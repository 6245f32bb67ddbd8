// SPDX-License-Identifier: MIT
// Role benchmarks with 100 visible player roles (plus role 0), each with a
// pooled display of five character layers in the single-sprite mode, all
// inside the show rectangle. The references are the budgets the map manager
// runs them under:
//
//   Role_Manager_Update         one 80 ms redraw call (its own 25 ms budget
//                               stops the rotation); also a forced pass, which
//                               redraws every role without a budget.
//   Role_Manager_Moving_Update  one 30 ms walking step of 100 walking roles.
//
// Both are CPU time per call against the 25 ms budget and the 33 ms frame of
// 30 frames a second; the figures are printed after the table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include "client/map/MapManager.h"
#include "client/pictures/ManPicFile.h"
#include "client/pictures/ManPicWriter.h"
#include "client/pictures/ManPic_Role_Show.h"
#include "client/roles/Role_3d_base.h"
#include "client/roles/Role_Manager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

using namespace orv;

constexpr int kRoles = 100;

// A round character layer of w x h, every action 0..1 and direction, 4 frames.
std::shared_ptr<ManPicFile> Layer(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  ManPicWriter wr;
  for (int act = 0; act < 2; ++act)
    for (int dir = 0; dir < 8; ++dir) {
      ManPicWriter::Animation a;
      a.posX = 64 - w / 2;
      a.posY = 94 - h;
      for (int f = 0; f < 4; ++f) {
        ManPicWriter::Frame fr;
        fr.newWidth = static_cast<uint16_t>(w);
        fr.newHeight = static_cast<uint16_t>(h);
        fr.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        const uint8_t r = static_cast<uint8_t>(rng()), g = static_cast<uint8_t>(rng()), b = static_cast<uint8_t>(rng());
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d >= 1) continue;
            uint8_t* p = &fr.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = r, p[1] = g, p[2] = b, p[3] = d > 0.9f ? 128 : 255;
          }
        a.frames.push_back(std::move(fr));
      }
      wr.Add(act, dir, std::move(a));
    }
  auto f = std::make_shared<ManPicFile>();
  f->m_FileName = "layer" + std::to_string(seed);
  f->OpenBytes(wr.Build(6));
  return f;
}

struct Scene {
  std::unique_ptr<engine::Engine> engine;
  Role_Manager* manager = nullptr;

  Scene() {
    engine::Log::SetConsole(false);
    engine = std::make_unique<engine::Engine>();
    MapManager::m_nowMap.Height = 2400;
    MapManager::m_nowMap.Width = 3200;
    manager = Role_Manager::instance();
    manager->Initialize();
    std::vector<std::shared_ptr<ManPicFile>> layers;
    for (int i = 0; i < 5; ++i) layers.push_back(Layer(80 + 8 * i, 110 + 4 * i, static_cast<uint32_t>(i + 1)));
    for (int i = 0; i <= kRoles; ++i) {
      Role_3d_base* r = manager->AddRole3dBase();
      r->SetMainID(i + 1);
      r->SetPos(static_cast<uint16_t>(100 + (i % 10) * 200), static_cast<uint16_t>(100 + (i / 10) * 150));
      ManPic_Role_Show* s = manager->CreateManPicShow();
      s->SetMode("SingleSprite");
      for (int l = 0; l < 5; ++l) s->m_dressPic[static_cast<size_t>(l)] = layers[static_cast<size_t>(l)];
      s->m_ManID = 1;
      s->UpdateDataTag();
      manager->SetManPicShowToRole(i, i);
      r->Role3dSetAct(Action_Walk);
    }
  }
  ~Scene() {
    manager = nullptr;
    engine.reset();
    Role_Manager::ResetClassStateForTests();
  }
};


void BM_Role_Manager_Update(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 4; ++i) scene.manager->Role_Manager_Update(true);  // warm: frames composed once
  for (auto _ : state) scene.manager->Role_Manager_Update(false);
  state.counters["budget_ms"] = 25;
}
BENCHMARK(BM_Role_Manager_Update)->Unit(benchmark::kMillisecond);

void BM_Role_Manager_Update_Forced(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 4; ++i) scene.manager->Role_Manager_Update(true);
  for (auto _ : state) scene.manager->Role_Manager_Update(true);
  state.counters["frame_ms"] = 33;
}
BENCHMARK(BM_Role_Manager_Update_Forced)->Unit(benchmark::kMillisecond);

void BM_Role_Manager_Moving_Update(benchmark::State& state) {
  Scene scene;
  Role_Manager* m = scene.manager;
  // Each role walks a long zig-zag; a role that arrives gets it again.
  const auto give = [m](int i) {
    Role_3d_base* r = m->GetRole(i);
    const glm::vec3 p = r->RolePos();
    r->ClearMovePath();
    for (int k = 1; k <= 99; ++k) r->AddMovePos({p.x + (k % 2) * 1.5f, p.y - 0.01f * k, 0});
    r->StartMove();
  };
  for (int i = 0; i <= kRoles; ++i) give(i);
  for (auto _ : state) {
    m->Role_Manager_Moving_Update();
    state.PauseTiming();
    for (int i = 0; i <= kRoles; ++i)
      if (!m->GetRole(i)->IsMoving()) give(i);
    state.ResumeTiming();
  }
  state.counters["step_ms"] = 30;
}
BENCHMARK(BM_Role_Manager_Moving_Update)->Unit(benchmark::kMicrosecond);

class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) cpu_[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double upd = cpu_["BM_Role_Manager_Update"], forced = cpu_["BM_Role_Manager_Update_Forced"];
    const double moving = cpu_["BM_Role_Manager_Moving_Update"] / 1000.0;
    std::printf("\nRole_Manager_Update, %d visible roles: %.2f ms CPU per call (budget 25 ms, frame 33 ms)\n", kRoles,
                upd);
    std::printf("forced redraw of all %d roles: %.2f ms CPU (frame 33 ms)\n", kRoles, forced);
    std::printf("Role_Manager_Moving_Update, %d walking roles: %.3f ms CPU per step (frame 33 ms)\n", kRoles, moving);
    std::printf("one frame with both (a redraw and a step): %.2f ms of 33 ms\n", upd + moving);
  }

 private:
  std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
