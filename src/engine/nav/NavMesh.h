// SPDX-License-Identifier: MIT
// The navigation meshes in the world: navigation data instances placed with a
// position and a rotation, and the queries over them. Class-wide, like the
// engine's other services; main thread only.
//
// Queries take and answer world positions. Each instance answers in its own
// space (world moved back by its position and rotation); a path is looked for
// on the instance that holds both ends (the first one, in the order they were
// added, that gives a path).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/nav/NavMeshData.h"

namespace orv::engine {

// A handle to one added instance; 0 is none.
struct NavMeshDataInstance {
  int32_t id = 0;
  bool valid() const;
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;

  // Adds the data at a place in the world; an invalid handle (and a log line)
  // when Detour refuses it.
  static NavMeshDataInstance AddNavMeshData(const std::shared_ptr<NavMeshData>& data, const glm::vec3& position = {},
                                            const glm::quat& rotation = glm::quat(1, 0, 0, 0));
  static void RemoveNavMeshData(NavMeshDataInstance instance);
  static int InstanceCount();

  // The nearest point on any instance within maxDistance of source.
  // [in] maxDistance [Unit: world]
  static bool SamplePosition(const glm::vec3& source, glm::vec3* hit, float maxDistance, int areaMask = AllAreas);

  // A path from source to target: true when one was found (a target that
  // cannot be reached gives the path to the nearest reachable point). The
  // corner points, source first, go into corners (at most maxCorners).
  // [in] maxCorners [Limit: >= 1]
  static bool CalculatePath(const glm::vec3& source, const glm::vec3& target, int areaMask, glm::vec3* corners,
                            int maxCorners, int* cornerCount);

  // Removes every instance (the tests' reset of the class-wide state).
  static void ResetClassStateForTests();

  // How far from a query point the ends of a path may lie. [Unit: world]
  static constexpr float kEndSearchExtent = 0.1f;
};

}  // namespace orv::engine
