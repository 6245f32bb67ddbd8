// SPDX-License-Identifier: MIT
// The navigation data check over arbitrary bytes: whatever passes is handed
// to Detour and queried (nearest points and paths across the tiles' bounds),
// so a check that lets through data Detour would misread shows up as a crash
// or a sanitizer report.
#include <DetourNavMesh.h>

#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

using namespace orv::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (Log::SetConsole(false), true);
  (void)quiet;
  auto nav = NavMeshData::FromBytes(data, size);
  if (!nav) return 0;
  const NavMeshDataInstance inst = NavMesh::AddNavMeshData(nav);
  if (!inst.valid()) return 0;
  for (const auto& tile : nav->tiles()) {
    dtMeshHeader h;
    std::memcpy(&h, tile.data(), sizeof h);
    const glm::vec3 lo(h.bmin[0], h.bmin[1], h.bmin[2]), hi(h.bmax[0], h.bmax[1], h.bmax[2]);
    const glm::vec3 mid = (lo + hi) * 0.5f;
    glm::vec3 hit, corners[100];
    int n = 0;
    NavMesh::SamplePosition(mid, &hit, 1.0f + glm::length(hi - lo));
    NavMesh::CalculatePath(lo, hi, NavMesh::AllAreas, corners, 100, &n);
    NavMesh::CalculatePath(mid, lo, NavMesh::AllAreas, corners, 100, &n);
  }
  NavMesh::RemoveNavMeshData(inst);
  return 0;
}
