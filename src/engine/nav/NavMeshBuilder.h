// SPDX-License-Identifier: MIT
// Builds navigation data from box sources with Recast.
//
// Space: the sources are given in the space the data is placed in by
// `position` and `rotation` (the data's own space is that space moved back
// by them); `bounds` is in the data's own space and clips the sources.
// Recast works with y up: a box of height 0 is a flat walkable quad.
//
// Tiled: the data is cut into tiles of `tileSize` voxels; only tiles that
// sources touch are built.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/nav/NavMeshData.h"

namespace orv::engine {

struct NavMeshBuildSettings {
  float agentRadius = 0;     // [Unit: world] erosion from the walkable edges
  float agentHeight = 2;     // [Unit: world] clearance needed above a walkable surface
  float agentSlope = 45;     // [Unit: degrees] steepest walkable surface
  float agentClimb = 0;      // [Unit: world] highest step
  float minRegionArea = 0;   // [Unit: world²] isolated walkable patches smaller than this are dropped
  bool overrideVoxelSize = false;
  float voxelSize = 0;       // [Unit: world] cell side; default agentRadius / 3 (0.05 when the radius is 0)
  bool overrideTileSize = false;
  int tileSize = 256;        // [Unit: voxels] default 256
};

struct NavMeshBuildSource {
  glm::vec3 position{0};  // centre of the box
  glm::vec3 size{0};      // full extents; y may be 0
  int area = 0;           // area type (0: walkable)
};

struct NavMeshBounds {
  glm::vec3 center{0};
  glm::vec3 size{0};
};

class NavMeshBuilder {
 public:
  // A box source translated to `position` (no rotation).
  static NavMeshBuildSource Box(const glm::vec3& position, const glm::vec3& size);

  // nullptr when the settings are unusable or Recast fails (logged).
  // Empty data (no tiles) when no source lies inside the bounds.
  static std::shared_ptr<NavMeshData> Build(const NavMeshBuildSettings& settings,
                                            const std::vector<NavMeshBuildSource>& sources,
                                            const NavMeshBounds& bounds, const glm::vec3& position,
                                            const glm::quat& rotation);

  // The values Build derives from the settings (voxel size, and the erosion,
  // clearance and region sizes in voxels), for documentation and tests.
  struct Derived {
    float cs, ch;
    int walkableRadius, walkableHeight, walkableClimb, minRegionArea, tileSize;
  };
  static Derived Derive(const NavMeshBuildSettings& settings);
};

}  // namespace orv::engine
