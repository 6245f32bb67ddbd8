// SPDX-License-Identifier: MIT
// Navigation benchmarks, each with its reference measured in the same run:
//
//   Build   MapManager::BuildNavMeshData on a 320 x 240 block grid with 30 %
//           of the cells blocked (the map's own settings); versus the same
//           Recast pipeline written out here with the same derived settings
//           over the same triangles (the boxes' top faces), tile by tile.
//   Path    NavMesh::CalculatePath between 256 pairs of walkable cells on that
//           mesh; versus direct dtNavMeshQuery calls (nearest polygons,
//           findPath, findStraightPath) on a dtNavMesh made from the same tiles.
//
// The ratios are printed after the Google Benchmark table.
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>

#include "client/map/MapManager.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

namespace {

using namespace orv;

// 76,800 cells, stored row by row: column j of row i is at j + i * kW.
constexpr int kW = 320, kH = 240;
constexpr int kPairs = 256;

// Runs its body once. The benchmarks reach it directly or through Q(), so any filtered subset
// works and all of them share one grid.
void SetUpMap() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Log::SetConsole(false);
  // Builds the map record "1,5120,3840,320,240": the id that SelectMap takes below, the size at 16
  // units per block, and the size in blocks.
  MapManager::LoadAllMapData("1," + std::to_string(kW * 16) + "," + std::to_string(kH * 16) + "," +
                             std::to_string(kW) + "," + std::to_string(kH));
  MapManager::SelectMap("1");
  // The fixed seed gives the same grid on each run, so results stay comparable.
  std::mt19937 rng(42);
  std::bernoulli_distribution blocked(0.3);
  // A reference into MapManager: the writes below change the selected map in place. 1 marks a
  // blocked cell.
  auto& grid = MapManager::m_BlockAy();
  grid.assign(kW * kH, 0);
  for (auto& b : grid) b = blocked(rng) ? 1 : 0;
  // DirectBuild() reads these settings through nmbs(), so they must be set before any build.
  MapManager::SetBuildSettings();
}

// ---- build

void BM_BuildNavMesh(benchmark::State& state) {
  SetUpMap();
  int polys = 0;
  for (auto _ : state) {
    auto data = MapManager::BuildNavMeshData();
    polys = data->polygonCount();
    benchmark::DoNotOptimize(data);
  }
  // Compare with the same counter of BM_DirectRecastBuild: a large difference means the two builds
  // are not doing the same work.
  state.counters["polygons"] = polys;
}

// The same pipeline, written out against Recast directly.
int DirectBuild() {
  const auto d = engine::NavMeshBuilder::Derive(MapManager::nmbs());
  const auto& grid = MapManager::m_BlockAy();
  std::vector<float> verts;
  std::vector<int> tris;
  // The quads reach 0.75 of a block from the cell centre, so each is 1.5 blocks wide and overlaps
  // a free neighbour's quad by half a block.
  const float c = MapManager::cFlt_Block_Size, h = c * 0.75f;
  for (int i = 0; i < kH; ++i)
    for (int j = 0; j < kW; ++j) {
      if (grid[j + i * kW] == 1) continue;
      // Rows run towards negative z: row 0 is centred at -0.5 blocks, row 1 at -1.5.
      const float x = (j + 0.5f) * c, z = -(i + 0.5f) * c;
      const int b = static_cast<int>(verts.size() / 3);
      // The corner order makes both triangles face up (+y). Reversed, rcMarkWalkableTriangles
      // would see downward normals and mark none of them walkable.
      verts.insert(verts.end(), {x - h, 0, z - h, x - h, 0, z + h, x + h, 0, z + h, x + h, 0, z - h});
      tris.insert(tris.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
  const int nt = static_cast<int>(tris.size() / 3), nv = static_cast<int>(verts.size() / 3);
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = d.cs;
  cfg.ch = d.ch;
  cfg.walkableSlopeAngle = MapManager::nmbs().agentSlope;
  cfg.walkableHeight = d.walkableHeight;
  cfg.walkableClimb = d.walkableClimb;
  cfg.walkableRadius = d.walkableRadius;
  cfg.minRegionArea = d.minRegionArea;
  cfg.mergeRegionArea = 0;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = d.tileSize;
  // Each tile is built with a margin of the agent radius plus 3 cells, so erosion and regions at
  // its edge see the neighbouring ground. With a radius of 2 and a tile size of 64 the margin is 5
  // and the field 74 cells wide.
  cfg.borderSize = d.walkableRadius + 3;
  cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = d.cs * 6;
  cfg.detailSampleMaxError = d.ch;
  rcContext ctx(false);
  // Area 0 is Recast's unwalkable area; the next call raises only the triangles within the slope
  // limit.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
  // The tile grid starts at -5000 on both axes. While the map stays above that, the quotients
  // below are positive and the int casts round down, as a tile index needs: with tw = 10, x = -1
  // gives 499.9 and so tile 499.
  const float orig = -5000.0f, tw = cfg.tileSize * cfg.cs, border = cfg.borderSize * cfg.cs;
  const int tx0 = static_cast<int>((0 - h - orig) / tw), tx1 = static_cast<int>((kW * c + h - orig) / tw);
  // The z range runs from the far row, near -kH * c, up to h, because rows go towards negative z.
  const int ty0 = static_cast<int>((-kH * c - h - orig) / tw), ty1 = static_cast<int>((h - orig) / tw);
  int polys = 0;
  std::vector<int> tileTris;
  std::vector<unsigned char> tileAreas;
  for (int ty = ty0; ty <= ty1; ++ty)
    for (int tx = tx0; tx <= tx1; ++tx) {
      // The tile's square widened by the margin on each side. The ground is flat at y = 0, so the
      // height range only needs to hold that plane and the agent.
      float bmin[3] = {orig + tx * tw - border, -1.0f, orig + ty * tw - border};
      float bmax[3] = {orig + (tx + 1) * tw + border, 1.0f + MapManager::nmbs().agentHeight, orig + (ty + 1) * tw + border};
      tileTris.clear();
      tileAreas.clear();
      // Picks the triangles whose bounding box touches the widened tile, so one near an edge goes
      // into several tiles. The indices still point into the full vertex array.
      for (int t = 0; t < nt; ++t) {
        const float* a = &verts[tris[t * 3] * 3];
        const float* b = &verts[tris[t * 3 + 1] * 3];
        const float* e = &verts[tris[t * 3 + 2] * 3];
        const float lo0 = std::min({a[0], b[0], e[0]}), hi0 = std::max({a[0], b[0], e[0]});
        const float lo2 = std::min({a[2], b[2], e[2]}), hi2 = std::max({a[2], b[2], e[2]});
        if (hi0 < bmin[0] || lo0 > bmax[0] || hi2 < bmin[2] || lo2 > bmax[2]) continue;
        tileTris.insert(tileTris.end(), &tris[t * 3], &tris[t * 3] + 3);
        tileAreas.push_back(areas[t]);
      }
      // Comes before the first allocation, so skipping an empty tile leaves nothing to free.
      if (tileAreas.empty()) continue;
      rcHeightfield* hf = rcAllocHeightfield();
      rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, bmin, bmax, cfg.cs, cfg.ch);
      rcRasterizeTriangles(&ctx, verts.data(), nv, tileTris.data(), tileAreas.data(),
                           static_cast<int>(tileAreas.size()), *hf, cfg.walkableClimb);
      rcCompactHeightfield* chf = rcAllocCompactHeightfield();
      rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
      // Has to come before the regions are built: it removes ground closer than the agent radius
      // to an obstacle, so the polygons are made from what is left.
      rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
      // Monotone partitioning needs no distance field, which is why no rcBuildDistanceField call
      // comes first.
      rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
      rcContourSet* cs = rcAllocContourSet();
      // An error of 0 keeps the contours on the cell outlines, and an edge length of 0 turns off
      // the splitting of long edges.
      rcBuildContours(&ctx, *chf, 0, 0, *cs);
      rcPolyMesh* pm = rcAllocPolyMesh();
      rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
      // The tests run left to right, so a tile with no contours skips both mesh steps. The compact
      // heightfield is still needed here for the detail heights.
      if (cs->nconts > 0 && rcBuildPolyMesh(&ctx, *cs, 6, *pm) &&
          rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm) &&
          pm->npolys > 0) {
        // A dtQueryFilter accepts a polygon only if its flags share a bit with the filter, so 0
        // would make it unusable.
        for (int i = 0; i < pm->npolys; ++i) pm->flags[i] = 1;
        dtNavMeshCreateParams p;
        std::memset(&p, 0, sizeof p);
        p.verts = pm->verts, p.vertCount = pm->nverts, p.polys = pm->polys, p.polyAreas = pm->areas;
        p.polyFlags = pm->flags, p.polyCount = pm->npolys, p.nvp = pm->nvp;
        p.detailMeshes = dm->meshes, p.detailVerts = dm->verts, p.detailVertsCount = dm->nverts;
        p.detailTris = dm->tris, p.detailTriCount = dm->ntris;
        // Detour wants these in world units, so the cell counts are multiplied back by the cell
        // size or height.
        p.walkableHeight = cfg.walkableHeight * cfg.ch, p.walkableRadius = cfg.walkableRadius * cfg.cs;
        p.walkableClimb = cfg.walkableClimb * cfg.ch, p.tileX = tx, p.tileY = ty;
        rcVcopy(p.bmin, pm->bmin), rcVcopy(p.bmax, pm->bmax);
        p.cs = cfg.cs, p.ch = cfg.ch, p.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        // On success the buffer belongs to the caller. Only the polygon count is kept, so it is
        // freed at once; tiles that fail add nothing to the count.
        if (dtCreateNavMeshData(&p, &data, &size)) {
          polys += pm->npolys;
          dtFree(data);
        }
      }
      // Reached whether or not the mesh steps succeeded, so each tile releases all five objects.
      rcFreePolyMeshDetail(dm);
      rcFreePolyMesh(pm);
      rcFreeContourSet(cs);
      rcFreeCompactHeightfield(chf);
      rcFreeHeightField(hf);
    }
  return polys;
}

void BM_DirectRecastBuild(benchmark::State& state) {
  SetUpMap();
  int polys = 0;
  for (auto _ : state) benchmark::DoNotOptimize(polys = DirectBuild());
  state.counters["polygons"] = polys;
}

// ---- path queries

struct Queries {
  std::shared_ptr<engine::NavMeshData> data;
  std::vector<std::pair<glm::vec3, glm::vec3>> pairs;  // world positions
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
};

// Built once, on the first call and before the timed loops. Both query benchmarks use the same
// pairs and equal tiles, so only the calling layer differs.
Queries& Q() {
  static Queries q = [] {
    SetUpMap();
    Queries q;
    q.data = MapManager::BuildNavMeshData();
    // Turns the flat build space upright: -90 degrees about x takes (3, 0, -2) to (3, -2, 0).
    engine::NavMesh::AddNavMeshData(q.data, glm::vec3(0), glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> rx(0, kW - 1), ry(0, kH - 1);
    while (static_cast<int>(q.pairs.size()) < kPairs) {
      const int ax = rx(rng), ay = ry(rng), bx = rx(rng), by = ry(rng);
      // Redraws until both ends are free cells. That doesn't make them connected, so some pairs
      // may only have a partial path.
      if (MapManager::IsBlock(ax, ay) || MapManager::IsBlock(bx, by)) continue;
      q.pairs.emplace_back(MapManager::MapGridToWorld(ax, ay), MapManager::MapGridToWorld(bx, by));
    }
    q.mesh = dtAllocNavMesh();
    dtNavMeshParams p;
    // Origin and tile size must match the source data, since the tiles were cut on that grid.
    std::memcpy(p.orig, q.data->params().origin, sizeof p.orig);
    p.tileWidth = q.data->params().tileWidth, p.tileHeight = q.data->params().tileHeight;
    p.maxTiles = q.data->params().maxTiles, p.maxPolys = q.data->params().maxPolys;
    q.mesh->init(&p);
    for (const auto& t : q.data->tiles()) {
      // DT_TILE_FREE_DATA makes the mesh free the buffer with dtFree, so it must come from
      // dtAlloc. addTile also writes links into it, so the tiles held by q.data can't be handed
      // over directly.
      auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.size()), DT_ALLOC_PERM));
      std::memcpy(copy, t.data(), t.size());
      q.mesh->addTile(copy, static_cast<int>(t.size()), DT_TILE_FREE_DATA, 0, nullptr);
    }
    q.query = dtAllocNavMeshQuery();
    // 4096 is the size of the search node pool, which limits how much of the mesh one search can
    // explore.
    q.query->init(q.mesh, 4096);
    return q;
  }();
  return q;
}

void BM_PathQuery(benchmark::State& state) {
  Queries& q = Q();
  glm::vec3 corners[100];
  size_t i = 0;
  for (auto _ : state) {
    // Cycles through the pairs: iteration 256 uses pair 0 again. BM_DirectDetourQuery walks them
    // in the same order.
    const auto& [a, b] = q.pairs[i++ % q.pairs.size()];
    int n = 0;
    benchmark::DoNotOptimize(engine::NavMesh::CalculatePath(a, b, engine::NavMesh::AllAreas, corners, 100, &n));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DirectDetourQuery(benchmark::State& state) {
  Queries& q = Q();
  dtQueryFilter filter;
  std::vector<dtPolyRef> polys(2048);
  float straight[100 * 3];
  // Half sizes of the search box. If no polygon lies inside it the reference is 0, findPath yields
  // no polygons and ns stays 0.
  const float ext[3] = {0.1f, 0.1f, 0.1f};
  size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = q.pairs[i++ % q.pairs.size()];
    const float la[3] = {a.x, 0, a.y}, lb[3] = {b.x, 0, b.y};  // world (x, y, 0) is build-space (x, 0, y)
    dtPolyRef sr = 0, er = 0;
    float sp[3], ep[3];
    q.query->findNearestPoly(la, ext, &filter, &sr, sp);
    q.query->findNearestPoly(lb, ext, &filter, &er, ep);
    int np = 0, ns = 0;
    q.query->findPath(sr, er, sp, ep, &filter, polys.data(), &np, 2048);
    // When the goal can't be reached, findPath ends at the polygon nearest to it. The end point is
    // then moved onto that last polygon, so the straight path stops where the corridor does.
    if (np > 0 && polys[np - 1] != er) q.query->closestPointOnPoly(polys[np - 1], ep, ep, nullptr);
    q.query->findStraightPath(sp, ep, polys.data(), np, straight, nullptr, nullptr, &ns, 100);
    benchmark::DoNotOptimize(ns);
  }
  state.SetItemsProcessed(state.iterations());
}

// The repetitions matter to RatioReporter: it reads the median aggregate, which exists only for
// repeated runs.
BENCHMARK(BM_BuildNavMesh)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectRecastBuild)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DirectDetourQuery)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the usual console table, collects the median times as they arrive and prints the two
// ratios once all benchmarks are done.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Keyed by the plain function name, without suffixes such as the repetition count. The time is
    // in the unit the benchmark was registered with, so the two sides of a ratio must use the same
    // unit.
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Gives 0 when either side was filtered out or failed. The count() checks come first because
    // operator[] would insert a missing name.
    auto ratio = [&](const char* a, const char* b) {
      return times_.count(a) && times_.count(b) && times_[b] > 0 ? times_[a] / times_[b] : 0.0;
    };
    std::printf("build: BuildNavMesh / direct Recast = %.2f (target <= 1.2); BuildNavMesh %.1f ms\n",
                ratio("BM_BuildNavMesh", "BM_DirectRecastBuild"), times_["BM_BuildNavMesh"]);
    // r compares times, while the target is in queries per second, so it is inverted: 10 us
    // against 9 us gives r = 1.11 and prints 0.90. A missing side prints 0.00.
    const double r = ratio("BM_PathQuery", "BM_DirectDetourQuery");
    std::printf("paths: queries per second, CalculatePath / direct dtNavMeshQuery = %.2f (target >= 0.9)\n",
                r > 0 ? 1.0 / r : 0.0);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

// Written out instead of BENCHMARK_MAIN() so that the custom reporter can be passed in. Initialize
// removes the flags it knows from argv; anything left over ends the run with code 1.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
