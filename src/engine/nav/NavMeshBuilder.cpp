// SPDX-License-Identifier: MIT
// The Recast pipeline, tile by tile: rasterise the sources' top faces, mark
// walkable triangles, erode by the agent radius, monotone regions (the
// watershed partition makes large outlines on a fragmented grid, and
// triangulating them took ten seconds for a 320 x 240 map), contours
// with no simplification error (grid-shaped areas keep their exact corners),
// polygons of up to 6 vertices, a detail mesh without extra samples (the
// areas are flat), and Detour tile data with a bounding-volume tree.
#include "engine/nav/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace orv::engine {

namespace {

// Turns box sources into Detour tiles in two stages. Build collects the top quads in the data's
// own space, lays a tile grid over them and lists the triangles that each tile needs. BuildTile
// then takes one such list through Recast and returns the finished bytes. Derive has to run before
// either, because tile width and border follow from its voxel sizes. The geometry is shared by all
// tiles and no longer changes once the walkable areas are marked.
struct Geometry {
  std::vector<float> verts;  // x, y, z
  std::vector<int> tris;
  std::vector<unsigned char> areas;  // per triangle, filled by the walkable marking
  std::vector<float> triMin, triMax;  // x, z per triangle
};

// Owns Recast's intermediate structures for one tile.
struct TileWork {
  // Filled in stage by stage; null until then, which Recast's free functions accept, so BuildTile
  // can return at any stage.
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~TileWork() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// The smallest power of two not below v: 5 gives 8, and 1 or less gives 1.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
// Rounds up: 8 gives 3, and so does 5.
int Log2(int v) {
  int r = 0;
  while ((1 << r) < v) ++r;
  return r;
}

// Builds the tile at grid place (tx, ty) from the triangles named in triIds. tileMin and tileMax
// are the bare tile; the border is added here. The result is empty when no walkable area is left.
std::vector<uint8_t> BuildTile(rcContext& ctx, const rcConfig& base, const Geometry& g, const std::vector<int>& triIds,
                               int tx, int ty, const float* tileMin, const float* tileMax) {
  rcConfig cfg = base;
  rcVcopy(cfg.bmin, tileMin);
  rcVcopy(cfg.bmax, tileMax);
  // The border lets the tile see geometry just past its edge, so erosion does not treat the tile
  // edge as the end of the floor. Only x and z grow.
  cfg.bmin[0] -= cfg.borderSize * cfg.cs;
  cfg.bmin[2] -= cfg.borderSize * cfg.cs;
  cfg.bmax[0] += cfg.borderSize * cfg.cs;
  cfg.bmax[2] += cfg.borderSize * cfg.cs;
  // In cells: a 256 voxel tile with a border of 5 gives a field 266 cells wide.
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;

  TileWork w;
  w.solid = rcAllocHeightfield();
  if (!w.solid || !rcCreateHeightfield(&ctx, *w.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return {};
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  tris.reserve(triIds.size() * 3);
  areas.reserve(triIds.size());
  // The copied indices still point into the full vertex array, so all vertices are passed to
  // Recast while triangles and areas are only this tile's.
  for (int t : triIds) {
    tris.insert(tris.end(), &g.tris[static_cast<size_t>(t) * 3], &g.tris[static_cast<size_t>(t) * 3] + 3);
    areas.push_back(g.areas[static_cast<size_t>(t)]);
  }
  if (!rcRasterizeTriangles(&ctx, g.verts.data(), static_cast<int>(g.verts.size() / 3), tris.data(), areas.data(),
                            static_cast<int>(areas.size()), *w.solid, cfg.walkableClimb))
    return {};
  w.chf = rcAllocCompactHeightfield();
  if (!w.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid, *w.chf)) return {};
  // Has to come before the regions are built, since they are made from the cells that remain
  // walkable.
  if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *w.chf)) return {};
  // Given the border size, Recast keeps border cells out of the walkable regions, so the polygons
  // end at the tile's own edge, where neighbouring tiles can link.
  if (!rcBuildRegionsMonotone(&ctx, *w.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};
  w.cset = rcAllocContourSet();
  if (!w.cset || !rcBuildContours(&ctx, *w.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *w.cset)) return {};
  // The normal outcome when erosion or the minimum region size removes everything in the tile.
  if (w.cset->nconts == 0) return {};
  w.pmesh = rcAllocPolyMesh();
  if (!w.pmesh || !rcBuildPolyMesh(&ctx, *w.cset, cfg.maxVertsPerPoly, *w.pmesh)) return {};
  w.dmesh = rcAllocPolyMeshDetail();
  if (!w.dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *w.pmesh, *w.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *w.dmesh))
    return {};
  // Vertex indices are 16 bits wide and 0xffff marks an unused slot, so the count has to stay
  // below it.
  if (w.pmesh->npolys == 0 || w.pmesh->nverts >= 0xffff) return {};
  // Recast leaves polygon flags at 0, and the query filter in NavMesh.cpp would skip such
  // polygons; one set bit is enough.
  for (int i = 0; i < w.pmesh->npolys; ++i) w.pmesh->flags[i] = 1;

  dtNavMeshCreateParams p;
  std::memset(&p, 0, sizeof p);
  p.verts = w.pmesh->verts;
  p.vertCount = w.pmesh->nverts;
  p.polys = w.pmesh->polys;
  p.polyAreas = w.pmesh->areas;
  p.polyFlags = w.pmesh->flags;
  p.polyCount = w.pmesh->npolys;
  p.nvp = w.pmesh->nvp;
  p.detailMeshes = w.dmesh->meshes;
  p.detailVerts = w.dmesh->verts;
  p.detailVertsCount = w.dmesh->nverts;
  p.detailTris = w.dmesh->tris;
  p.detailTriCount = w.dmesh->ntris;
  // Detour takes these in world units, so the voxel counts are scaled back and carry the rounding
  // done in Derive.
  p.walkableHeight = cfg.walkableHeight * cfg.ch;
  p.walkableRadius = cfg.walkableRadius * cfg.cs;
  p.walkableClimb = cfg.walkableClimb * cfg.ch;
  p.tileX = tx;
  p.tileY = ty;
  // Taken from the mesh and not from cfg: Recast has removed the border from these bounds, so they
  // are the bare tile.
  rcVcopy(p.bmin, w.pmesh->bmin);
  rcVcopy(p.bmax, w.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return {};
  // Copied so that the buffer Detour allocated can go back through dtFree.
  std::vector<uint8_t> out(data, data + size);
  dtFree(data);
  return out;
}

}  // namespace

NavMeshBuildSource NavMeshBuilder::Box(const glm::vec3& position, const glm::vec3& size) {
  NavMeshBuildSource s;
  s.position = position;
  s.size = size;
  return s;
}

NavMeshBuilder::Derived NavMeshBuilder::Derive(const NavMeshBuildSettings& s) {
  Derived d{};
  d.cs = s.overrideVoxelSize && s.voxelSize > 0 ? s.voxelSize : (s.agentRadius > 0 ? s.agentRadius / 3 : 0.05f);
  d.ch = d.cs * 0.5f;
  // The small tolerance keeps a radius meant as a whole number of voxels
  // from rounding up to the next one.
  d.walkableRadius = std::max(0, static_cast<int>(std::ceil(s.agentRadius / d.cs - 1e-3f)));
  // Height rounds up and climb rounds down, so rounding makes the agent stricter and not more
  // able. Recast needs a height of at least 3 cells.
  d.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / d.ch)));
  d.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentClimb / d.ch)));
  d.minRegionArea = std::max(0, static_cast<int>(s.minRegionArea / (d.cs * d.cs)));
  // An override of 0 or less falls back to 256; other overrides are held between 16 and 4096.
  d.tileSize = s.overrideTileSize && s.tileSize > 0 ? std::clamp(s.tileSize, 16, 4096) : 256;
  return d;
}

std::shared_ptr<NavMeshData> NavMeshBuilder::Build(const NavMeshBuildSettings& settings,
                                                   const std::vector<NavMeshBuildSource>& sources,
                                                   const NavMeshBounds& bounds, const glm::vec3& position,
                                                   const glm::quat& rotation) {
  const Derived d = Derive(settings);
  if (!(d.cs > 0) || !std::isfinite(d.cs)) {
    Log::Error("NavMeshBuilder: voxel size must be positive");
    return nullptr;
  }
  const glm::vec3 bmin = bounds.center - bounds.size * 0.5f;
  const glm::vec3 bmax = bounds.center + bounds.size * 0.5f;
  const glm::quat toLocal = glm::inverse(rotation);

  // Top faces of the boxes inside the bounds, in the data's own space.
  Geometry g;
  g.verts.reserve(sources.size() * 12);
  g.tris.reserve(sources.size() * 6);
  // Starts inside out, with the minimum at the upper bound and the maximum at the lower, so the
  // first accepted corner sets both.
  float gmin[3] = {bmax.x, bmax.y, bmax.z}, gmax[3] = {bmin.x, bmin.y, bmin.z};
  for (const NavMeshBuildSource& s : sources) {
    const glm::vec3 h = s.size * 0.5f;
    // The order matters: Recast takes the slope from the triangle normal, and this winding makes
    // it point up. Reversed, the faces would not count as walkable.
    glm::vec3 c[4] = {{-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}};
    bool inside = true;
    for (auto& v : c) {
      v = toLocal * (s.position + v - position);
      // One corner outside drops the whole box; nothing is cut at the bounds. A corner exactly on
      // them is inside.
      inside = inside && v.x >= bmin.x && v.x <= bmax.x && v.y >= bmin.y && v.y <= bmax.y && v.z >= bmin.z &&
               v.z <= bmax.z;
    }
    if (!inside) continue;
    // Read before the corners are appended, so it is the index of the first. With base 4 the quad
    // becomes triangles 4, 5, 6 and 4, 6, 7.
    const int base = static_cast<int>(g.verts.size() / 3);
    float tmin[2] = {c[0].x, c[0].z}, tmax[2] = {c[0].x, c[0].z};
    for (const auto& v : c) {
      g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
      tmin[0] = std::min(tmin[0], v.x), tmin[1] = std::min(tmin[1], v.z);
      tmax[0] = std::max(tmax[0], v.x), tmax[1] = std::max(tmax[1], v.z);
      gmin[0] = std::min(gmin[0], v.x), gmin[1] = std::min(gmin[1], v.y), gmin[2] = std::min(gmin[2], v.z);
      gmax[0] = std::max(gmax[0], v.x), gmax[1] = std::max(gmax[1], v.y), gmax[2] = std::max(gmax[2], v.z);
    }
    g.tris.insert(g.tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    // Both triangles get the whole quad's extent, which keeps the two lists in step with the
    // triangle numbers.
    for (int k = 0; k < 2; ++k) {
      g.triMin.insert(g.triMin.end(), {tmin[0], tmin[1]});
      g.triMax.insert(g.triMax.end(), {tmax[0], tmax[1]});
    }
  }

  NavMeshData::Params params;
  params.origin[0] = bmin.x;
  params.origin[1] = bmin.y;
  params.origin[2] = bmin.z;
  params.tileWidth = params.tileHeight = d.tileSize * d.cs;
  const int ntris = static_cast<int>(g.tris.size() / 3);
  // Has to return before the grid is worked out, as gmin and gmax are still inside out here.
  if (ntris == 0) {
    params.maxTiles = 1;
    params.maxPolys = 1;
    return std::make_shared<NavMeshData>(params, std::vector<std::vector<uint8_t>>{});
  }

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = d.cs;
  cfg.ch = d.ch;
  cfg.walkableSlopeAngle = settings.agentSlope;
  cfg.walkableHeight = d.walkableHeight;
  cfg.walkableClimb = d.walkableClimb;
  cfg.walkableRadius = d.walkableRadius;
  // 0 turns off the splitting of long edges.
  cfg.maxEdgeLen = 0;
  cfg.maxSimplificationError = 0;
  cfg.minRegionArea = d.minRegionArea;
  cfg.mergeRegionArea = 0;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = d.tileSize;
  // Erosion works inward from the field's outer rim by walkableRadius cells; three more keep that
  // effect clear of the tile itself.
  cfg.borderSize = d.walkableRadius + 3;
  cfg.detailSampleDist = d.cs * 6;
  cfg.detailSampleMaxError = d.ch;

  rcContext ctx(false);
  // Recast writes only the triangles it finds walkable, so the rest must already hold 0, its mark
  // for unwalkable.
  g.areas.assign(static_cast<size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), static_cast<int>(g.verts.size() / 3),
                          g.tris.data(), ntris, g.areas.data());

  // The tiles the geometry touches, and each tile's triangles (with the
  // border every tile reads beyond its edge).
  const float tw = params.tileWidth;
  // Grid places count from the bounds' minimum corner, the same origin stored in params. With
  // tiles 64 wide and geometry from 10 to 130 past that corner, tx0 is 0 and tx1 is 2.
  const int tx0 = static_cast<int>(std::floor((gmin[0] - bmin.x) / tw));
  const int tx1 = static_cast<int>(std::floor((gmax[0] - bmin.x) / tw));
  const int ty0 = static_cast<int>(std::floor((gmin[2] - bmin.z) / tw));
  const int ty1 = static_cast<int>(std::floor((gmax[2] - bmin.z) / tw));
  const int tilesX = tx1 - tx0 + 1, tilesY = ty1 - ty0 + 1;
  // Widened before the multiplication so that a large grid cannot overflow int.
  const int64_t tileCount = int64_t{tilesX} * tilesY;
  // Keeps the narrowing cast below in range; the 14 bit test after it sets the tighter limit of
  // 16384 tiles.
  if (tileCount > (1 << 16)) {
    Log::Error("NavMeshBuilder: the sources span too many tiles");
    return nullptr;
  }
  // A 3 by 2 grid has 6 tiles, rounded up to 8, so 3 bits: maxTiles is 8 and maxPolys 1 << 19. A
  // single tile still takes 1 bit.
  const int tileBits = std::max(1, Log2(NextPow2(static_cast<int>(tileCount))));
  if (tileBits > 14) {
    Log::Error("NavMeshBuilder: the sources span too many tiles");
    return nullptr;
  }
  params.maxTiles = 1 << tileBits;
  // Tiles and polygons share 22 bits of a reference, the same limit FromBytes enforces. More tiles
  // leave fewer polygons for each, down to 256 at 14 bits.
  params.maxPolys = 1 << (22 - tileBits);

  std::vector<std::vector<int>> binned(static_cast<size_t>(tileCount));
  const float border = cfg.borderSize * cfg.cs;
  // Lists a triangle under every tile whose bordered area its extent touches. With tiles 64 wide
  // and a border of 1.25, one reaching x = 63 also goes to tile 1. Clamping to the grid keeps the
  // border from naming tiles that have no list.
  for (int t = 0; t < ntris; ++t) {
    const int x0 = std::max(tx0, static_cast<int>(std::floor((g.triMin[t * 2] - border - bmin.x) / tw)));
    const int x1 = std::min(tx1, static_cast<int>(std::floor((g.triMax[t * 2] + border - bmin.x) / tw)));
    const int y0 = std::max(ty0, static_cast<int>(std::floor((g.triMin[t * 2 + 1] - border - bmin.z) / tw)));
    const int y1 = std::min(ty1, static_cast<int>(std::floor((g.triMax[t * 2 + 1] + border - bmin.z) / tw)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) binned[static_cast<size_t>((y - ty0) * tilesX + (x - tx0))].push_back(t);
  }

  std::vector<std::vector<uint8_t>> tiles;
  for (int y = ty0; y <= ty1; ++y) {
    for (int x = tx0; x <= tx1; ++x) {
      const auto& ids = binned[static_cast<size_t>((y - ty0) * tilesX + (x - tx0))];
      if (ids.empty()) continue;
      // The height range comes from all the geometry, so every tile has the same vertical origin
      // and its cells line up with its neighbours'. The top leaves room for the agent above the
      // highest face.
      const float tileMin[3] = {bmin.x + x * tw, gmin[1] - 1.0f, bmin.z + y * tw};
      const float tileMax[3] = {bmin.x + (x + 1) * tw, gmax[1] + settings.agentHeight + 1.0f, bmin.z + (y + 1) * tw};
      auto tile = BuildTile(ctx, cfg, g, ids, x, y, tileMin, tileMax);
      if (!tile.empty()) tiles.push_back(std::move(tile));
    }
  }
  return std::make_shared<NavMeshData>(params, std::move(tiles));
}

}  // namespace orv::engine
