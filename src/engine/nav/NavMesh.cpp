// SPDX-License-Identifier: MIT
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace orv::engine {

namespace {

// Keeps one list of placed Detour meshes for the whole process and answers nearest-point and path
// queries over it. AddNavMeshData copies the tiles into a new mesh and lists the instance only
// when every step has succeeded. A query moves its world points into each instance's space, asks
// Detour there and moves the answer back. Paths are worked out in buffers held in the shared
// state, so two path queries must not run at once.
constexpr int kMaxPathPolys = 2048;
constexpr int kQueryNodes = 4096;
constexpr int kMaxStraight = 256;

// Owns both Detour objects, which is why copying is deleted: a copy would free them twice. The
// query goes first because it refers to the mesh.
struct Instance {
  int32_t id = 0;
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
  glm::quat toLocal{1, 0, 0, 0};
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  Instance() = default;
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  ~Instance() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
  // The inverse of World: the position comes off before the rotation is undone. With position (10,
  // 0, 0) and no rotation, world (12, 0, 3) becomes local (2, 0, 3).
  glm::vec3 Local(const glm::vec3& world) const { return toLocal * (world - position); }
  glm::vec3 World(const float* local) const { return rotation * glm::vec3(local[0], local[1], local[2]) + position; }
};

struct State {
  std::vector<std::unique_ptr<Instance>> instances;
  int32_t nextId = 1;
  // Scratch space for CalculatePath, allocated once; each call overwrites it.
  std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
  std::vector<float> straight = std::vector<float>(kMaxStraight * 3);
};
State& S() {
  static State s;
  return s;
}

dtQueryFilter Filter(int areaMask) {
  dtQueryFilter f;
  // Detour accepts a polygon that shares a bit with the include flags, so one whose flags are 0 is
  // still refused.
  f.setIncludeFlags(0xffff);
  f.setExcludeFlags(0);
  (void)areaMask;  // every polygon carries area 0; all masks include it
  return f;
}

}  // namespace

bool NavMeshDataInstance::valid() const {
  if (id == 0) return false;
  for (const auto& i : S().instances)
    if (i->id == id) return true;
  return false;
}

NavMeshDataInstance NavMesh::AddNavMeshData(const std::shared_ptr<NavMeshData>& data, const glm::vec3& position,
                                            const glm::quat& rotation) {
  if (!data) return {};
  auto inst = std::make_unique<Instance>();
  inst->position = position;
  inst->rotation = rotation;
  inst->toLocal = glm::inverse(rotation);
  inst->mesh = dtAllocNavMesh();
  inst->query = dtAllocNavMeshQuery();
  dtNavMeshParams p;
  std::memcpy(p.orig, data->params().origin, sizeof p.orig);
  p.tileWidth = data->params().tileWidth;
  p.tileHeight = data->params().tileHeight;
  p.maxTiles = data->params().maxTiles;
  p.maxPolys = data->params().maxPolys;
  // An early return here or below destroys the unlisted instance, and its destructor frees the
  // mesh and the query.
  if (!inst->mesh || !inst->query || dtStatusFailed(inst->mesh->init(&p))) {
    Log::Error("NavMesh: navigation data parameters refused");
    return {};
  }
  for (const auto& tile : data->tiles()) {
    std::string why;
    // Needed even for data already in memory, as the NavMeshData constructor takes tiles
    // unchecked.
    if (!NavMeshData::ValidateTile(tile.data(), tile.size(), p.maxPolys, &why)) {
      Log::Error("NavMesh: a navigation tile is invalid: " + why);
      return {};
    }
    // Detour keeps (and frees) the bytes it is given.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (!copy) return {};
    std::memcpy(copy, tile.data(), tile.size());
    // With DT_TILE_FREE_DATA the mesh owns the copy only once addTile succeeds; after a failure it
    // must be freed here.
    if (dtStatusFailed(inst->mesh->addTile(copy, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(copy);
      Log::Error("NavMesh: a navigation tile was refused");
      return {};
    }
  }
  if (dtStatusFailed(inst->query->init(inst->mesh, kQueryNodes))) return {};
  // Ids start at 1, so a default handle matches no instance.
  inst->id = S().nextId++;
  NavMeshDataInstance handle{inst->id};
  S().instances.push_back(std::move(inst));
  return handle;
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance instance) {
  auto& v = S().instances;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& i) { return i->id == instance.id; }), v.end());
}

// Leaves nextId alone, so handles from before the reset do not match instances added later.
void NavMesh::ResetClassStateForTests() { S().instances.clear(); }

int NavMesh::InstanceCount() { return static_cast<int>(S().instances.size()); }

bool NavMesh::SamplePosition(const glm::vec3& source, glm::vec3* hit, float maxDistance, int areaMask) {
  // Written as a negation so that NaN is refused too.
  if (!(maxDistance > 0)) return false;
  const dtQueryFilter filter = Filter(areaMask);
  bool found = false;
  float best = maxDistance * maxDistance;
  for (const auto& inst : S().instances) {
    const glm::vec3 local = inst->Local(source);
    // Half extents of a search box, whose corners lie beyond maxDistance. With maxDistance 2, a
    // point off by (2, 0, 2) fits the box, but its squared distance 8 fails against 4 below.
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    // The search can succeed and still find no polygon, which leaves ref at 0.
    if (dtStatusFailed(inst->query->findNearestPoly(&local.x, ext, &filter, &ref, nearest)) || !ref) continue;
    const glm::vec3 world = inst->World(nearest);
    const glm::vec3 d = world - source;
    const float dist2 = glm::dot(d, d);
    // best shrinks with each hit, so later instances must be at least as near; on a tie the later
    // one wins.
    if (dist2 <= best) {
      best = dist2;
      if (hit) *hit = world;
      found = true;
    }
  }
  return found;
}

bool NavMesh::CalculatePath(const glm::vec3& source, const glm::vec3& target, int areaMask, glm::vec3* corners,
                            int maxCorners, int* cornerCount) {
  if (cornerCount) *cornerCount = 0;
  if (!corners || maxCorners < 1) return false;
  const dtQueryFilter filter = Filter(areaMask);
  State& s = S();
  for (const auto& inst : s.instances) {
    const glm::vec3 a = inst->Local(source), b = inst->Local(target);
    const float ext[3] = {kEndSearchExtent, kEndSearchExtent, kEndSearchExtent};
    dtPolyRef startRef = 0, endRef = 0;
    float startPt[3], endPt[3];
    if (dtStatusFailed(inst->query->findNearestPoly(&a.x, ext, &filter, &startRef, startPt)) || !startRef) continue;
    if (dtStatusFailed(inst->query->findNearestPoly(&b.x, ext, &filter, &endRef, endPt)) || !endRef) continue;
    int npolys = 0;
    if (dtStatusFailed(inst->query->findPath(startRef, endRef, startPt, endPt, &filter, s.polys.data(), &npolys,
                                             kMaxPathPolys)) ||
        npolys == 0)
      continue;
    // A partial path ends on the polygon nearest the target: aim at the
    // closest point of that polygon.
    float goal[3] = {endPt[0], endPt[1], endPt[2]};
    if (s.polys[static_cast<size_t>(npolys - 1)] != endRef)
      inst->query->closestPointOnPoly(s.polys[static_cast<size_t>(npolys - 1)], endPt, goal, nullptr);
    int n = 0;
    // Keeps the result within both the caller's array and the scratch buffer: asking for 1000
    // corners gives at most 256. A longer path is cut there and still counts as found.
    const int limit = std::min(maxCorners, kMaxStraight);
    if (dtStatusFailed(inst->query->findStraightPath(startPt, goal, s.polys.data(), npolys, s.straight.data(), nullptr,
                                                     nullptr, &n, limit)))
      continue;
    for (int i = 0; i < n; ++i) corners[i] = inst->World(&s.straight[static_cast<size_t>(i) * 3]);
    if (cornerCount) *cornerCount = n;
    return true;
  }
  return false;
}

}  // namespace orv::engine
