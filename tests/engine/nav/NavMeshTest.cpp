// SPDX-License-Identifier: MIT
// The navigation facade: building from boxes, placing instances, queries, and
// the check of prebuilt data before Detour sees it.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cstring>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"
#include "support/TestEngine.h"

using namespace orv::engine;

namespace {

// These tests build a small navigation mesh from flat boxes, place it in the world and query it
// through the static NavMesh calls. Strip supplies the mesh that both the placement test and the
// byte-level test start from. The latter writes it to bytes, damages one field at a time and
// expects FromBytes to refuse each copy with a reason, then loads the intact bytes and runs a path
// query on them. The last test looks only at the numbers derived from the build settings. Placed
// instances are shared state behind those calls, so a query sees data only between AddNavMeshData
// and RemoveNavMeshData.
const glm::quat kMapRotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0));

// A 6 x 2 strip of flat unit boxes in build space (x, 0, z), z from 0 to 2.
std::shared_ptr<NavMeshData> Strip() {
  NavMeshBuildSettings s;
  s.overrideVoxelSize = true;
  // Ten voxels per unit, so the mesh edge may sit up to about 0.1 off the true edge; the
  // tolerances in the tests allow for that.
  s.voxelSize = 0.1f;
  std::vector<NavMeshBuildSource> boxes;
  // Each box is given by centre and size: x = 0, z = 0 covers 0..1 on both axes, and the twelve
  // together cover x 0..6, z 0..2 without gaps.
  for (int x = 0; x < 6; ++x)
    for (int z = 0; z < 2; ++z) boxes.push_back(NavMeshBuilder::Box({x + 0.5f, 0, z + 0.5f}, {1, 0, 1}));
  NavMeshBounds b;
  // Far larger than the strip, so the bounds cut nothing off.
  b.size = glm::vec3(100);
  auto data = NavMeshBuilder::Build(s, boxes, b, glm::vec3(0), glm::quat(1, 0, 0, 0));
  // EXPECT and not ASSERT, because gtest's fatal checks work only in functions that return void.
  EXPECT_TRUE(data);
  EXPECT_FALSE(data->tiles().empty());
  return data;
}

// memcpy lets the field sit at any offset, aligned or not, in the machine's own byte order. The
// caller must keep at + 4 within the vector.
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
int32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

class NavMeshTest : public orv::test::EngineTest {};

TEST_F(NavMeshTest, PlacedDataAnswersInWorldSpaceAndGoesAwayWhenRemoved) {
  auto data = Strip();
  const NavMeshDataInstance inst = NavMesh::AddNavMeshData(data, glm::vec3(0), kMapRotation);
  ASSERT_TRUE(inst.valid());
  // Build-space (x, 0, z) lies at world (x, z, 0).
  glm::vec3 hit;
  // The point is 0.4 off the surface, within the 0.5 search distance, and must be pulled back onto
  // z = 0.
  ASSERT_TRUE(NavMesh::SamplePosition({1.5f, 1.0f, 0.4f}, &hit, 0.5f));
  EXPECT_NEAR(hit.x, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.y, 1.0f, 1e-3f);
  EXPECT_NEAR(hit.z, 0.0f, 0.05f);
  EXPECT_FALSE(NavMesh::SamplePosition({1.5f, 3.5f, 0}, &hit, 1.0f)) << "1.5 away from the strip";
  // The strip ends at y = 2, so 1.6 just reaches it from 3.5. The hit is the nearest edge point,
  // give or take a voxel.
  EXPECT_TRUE(NavMesh::SamplePosition({1.5f, 3.5f, 0}, &hit, 1.6f));
  EXPECT_NEAR(hit.y, 2.0f, 0.11f);

  glm::vec3 corners[100];
  int n = 0;
  ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0.5f, 0}, {5.5f, 1.5f, 0}, NavMesh::AllAreas, corners, 100, &n));
  ASSERT_EQ(n, 2) << "open ground: start and goal";
  EXPECT_NEAR(corners[1].x, 5.5f, 1e-3f);
  EXPECT_NEAR(corners[1].y, 1.5f, 1e-3f);
  // A value the call could not leave by chance: the check for 0 below proves that the count is
  // written even when the query fails.
  n = 7;
  EXPECT_FALSE(NavMesh::CalculatePath({0.5f, 0.5f, 0}, {5.5f, 1.5f, 0}, NavMesh::AllAreas, corners, 0, &n));
  EXPECT_EQ(n, 0);

  NavMesh::RemoveNavMeshData(inst);
  EXPECT_FALSE(inst.valid());
  EXPECT_EQ(NavMesh::InstanceCount(), 0);
  EXPECT_FALSE(NavMesh::CalculatePath({0.5f, 0.5f, 0}, {5.5f, 1.5f, 0}, NavMesh::AllAreas, corners, 100, &n));
  EXPECT_FALSE(NavMesh::SamplePosition({1.5f, 1.0f, 0}, &hit, 0.5f));
}

TEST_F(NavMeshTest, PrebuiltDataIsCheckedBeforeDetourSeesIt) {
  const std::vector<uint8_t> good = Strip()->ToBytes();
  // The untouched bytes must load, or the refusals below would prove nothing.
  ASSERT_TRUE(NavMeshData::FromBytes(good.data(), good.size()));
  constexpr size_t kTile = 44;  // container header (40) and the tile's byte count
  dtMeshHeader h;
  std::memcpy(&h, &good[kTile], sizeof h);
  // Detour stores the header, then the vertices at three floats (12 bytes) each, then the
  // polygons, with each block padded to 4 bytes.
  const size_t polys = kTile + ((sizeof(dtMeshHeader) + 3) & ~size_t{3}) + 12 * static_cast<size_t>(h.vertCount);
  auto align4 = [](size_t n) { return (n + 3) & ~size_t{3}; };
  // Detail triangles follow the polygons, links, detail meshes and detail vertices, so the padded
  // sizes of all four are added up.
  const size_t tris = polys + align4(sizeof(dtPoly) * h.polyCount) + align4(sizeof(dtLink) * h.maxLinkCount) +
                      align4(sizeof(dtPolyDetail) * h.detailMeshCount) + align4(12 * size_t(h.detailVertCount));
  const int triCount = h.detailTriCount;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // Offsets from kTile address header fields: 24 is the polygon count, 28 the vertex count, 36 the
  // detail mesh count. In the first polygon, byte 4 starts the vertex indices and byte 16 the
  // neighbours; 0xff, 0x7f reads as 32767 in little-endian order, far past the strip's vertices.
  const Case cases[] = {
      {"container magic", [](auto& b) { b[0] = 'X'; }},
      {"container version", [](auto& b) { Put32(b, 4, 2); }},
      {"more tiles than allowed", [](auto& b) { Put32(b, 36, 1 << 20); }},
      {"tile longer than the bytes", [](auto& b) { Put32(b, 40, Get32(b, 40) + 8); }},
      {"tile magic", [](auto& b) { Put32(b, kTile, 0); }},
      {"tile version", [](auto& b) { Put32(b, kTile + 4, DT_NAVMESH_VERSION + 1); }},
      {"vertex count beyond the bytes", [](auto& b) { Put32(b, kTile + 28, 1 << 20); }},
      {"negative polygon count", [](auto& b) { Put32(b, kTile + 24, -1); }},
      {"polygon vertex index", [=](auto& b) { b[polys + 4] = 0xff, b[polys + 5] = 0x7f; }},
      {"polygon neighbour", [=](auto& b) { b[polys + 16] = 0xff, b[polys + 17] = 0x3f; }},
      {"detail meshes missing", [](auto& b) { Put32(b, kTile + 36, 0); }},
      // Detour's nearest point on such a polygon reads through a null edge.
      {"detail triangles without a boundary edge",
       [=](auto& b) {
         // A detail triangle takes 4 bytes: three vertex indices, then the edge flags that are
         // cleared here.
         for (int t = 0; t < triCount; ++t) b[tris + 4 * size_t(t) + 3] = 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that one damage cannot hide behind another.
    auto bytes = good;
    c.spoil(bytes);
    std::string why;
    EXPECT_FALSE(NavMeshData::FromBytes(bytes.data(), bytes.size(), &why));
    EXPECT_FALSE(why.empty());
  }
  // Cut-off input of many lengths, starting with none at all; every length tried is shorter than
  // the full data.
  for (size_t n = 0; n < good.size(); n += 7) EXPECT_FALSE(NavMeshData::FromBytes(good.data(), n)) << n << " bytes";

  // The copy read back finds the same path as the data it was written from.
  auto back = NavMeshData::FromBytes(good.data(), good.size());
  ASSERT_TRUE(back);
  ASSERT_TRUE(NavMesh::AddNavMeshData(back).valid());
  glm::vec3 corners[100];
  int n = 0;
  // No rotation was passed this time, so the points are in build space, with z as the strip's
  // short side.
  EXPECT_TRUE(NavMesh::CalculatePath({0.5f, 0, 0.5f}, {5.5f, 0, 1.5f}, NavMesh::AllAreas, corners, 100, &n));
  EXPECT_EQ(n, 2);
}

TEST_F(NavMeshTest, BuildSettingsBecomeVoxelCounts) {
  NavMeshBuildSettings s;
  s.overrideVoxelSize = true;
  // A third of 0.16 has no exact float value, which puts the rounding in Derive to the test.
  s.voxelSize = 0.16f / 3;
  s.agentRadius = s.voxelSize * 2;
  s.minRegionArea = 0.16f;
  s.overrideTileSize = true;
  s.tileSize = 512;
  const auto d = NavMeshBuilder::Derive(s);
  EXPECT_EQ(d.walkableRadius, 2) << "a radius of two voxels stays two voxels";
  // An area in world units becomes a count of cells: 0.16 / (0.16 / 3)² = 56.25, which gives 56.
  EXPECT_EQ(d.minRegionArea, 56);
  EXPECT_EQ(d.tileSize, 512);
  NavMeshBuildSettings none;
  EXPECT_GT(NavMeshBuilder::Derive(none).cs, 0.0f) << "a radius of 0 still gives a voxel size";
  // A negative override must not get through as the cell size either.
  none.overrideVoxelSize = true;
  none.voxelSize = -1;
  EXPECT_GT(NavMeshBuilder::Derive(none).cs, 0.0f);
}

}  // namespace
