// SPDX-License-Identifier: MIT
// The path store of one role: up to 100 world positions and a read cursor,
// filled by a path search over the map's navigation data or point by point.
//
// A search keeps its first corner (the start) out of what is handed out
// (cursor 1); appended points are all handed out (cursor 0). When the store
// is exhausted the next read answers the zero vector and empties it, which
// stops the role. A failed search leaves the store as it was.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

#include "client/map/MapRecords.h"

namespace orv {

class Role_MoveController {
 public:
  static constexpr int32_t cMovePath_Max = 100;
  // How far the search looks for walkable ground around a blocked start:
  // 10 cells. [Unit: world]
  static float StartSearchRadius();

  // src, end: block cells; aBlockWidth is not used.
  bool FindingPath(const sMapPos& src, const sMapPos& end, int32_t aBlockWidth = 0);
  glm::vec3 NextMovePos();
  void AddMovePos(const glm::vec3& aPos);
  void ResetMoveCount();
  glm::vec3 GetFindPathGoal() const;

  int32_t GetMovePathCount() const { return m_MovePathCount; }
  void SetMovePathCount(int32_t value);
  int32_t GetMovePathNow() const { return m_MoveNow; }
  // The zero vector for a negative index or one past the store.
  glm::vec3 GetMovePath(int32_t index) const;
  const std::array<glm::vec3, cMovePath_Max>& GetPath() const { return m_MovePath; }

 private:
  std::array<glm::vec3, cMovePath_Max> m_MovePath{};
  int32_t m_MovePathCount = 0;
  int32_t m_MoveNow = 0;
};

}  // namespace orv
