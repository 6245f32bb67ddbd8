// SPDX-License-Identifier: MIT
#include "client/roles/Role_MoveController.h"

#include <algorithm>

#include "client/map/MapManager.h"
#include "engine/nav/NavMesh.h"

namespace orv {

// Turns two grid cells into a list of world points and hands those points out one at a time. A
// search or single appends fill one fixed array, while a count and a read cursor tell which
// entries are valid and which comes next. Appends go behind whatever is already counted, so a new
// point-by-point route needs the store emptied first.
float Role_MoveController::StartSearchRadius() { return 10 * MapManager::cFlt_Block_Size; }

bool Role_MoveController::FindingPath(const sMapPos& src, const sMapPos& end, int32_t) {
  glm::vec3 s = MapManager::MapGridToWorld(src.x, src.y);
  const glm::vec3 t = MapManager::MapGridToWorld(end.x, end.y);
  // Only a blocked start is moved, and only in x and y. The end cell goes to the query as it is.
  if (MapManager::IsBlock(src.x, src.y)) {
    glm::vec3 hit;
    if (!engine::NavMesh::SamplePosition(s, &hit, StartSearchRadius())) return false;
    s.x = hit.x;
    s.y = hit.y;
  }
  // The corners go straight into the store; the query writes them only when
  // it finds a path, so a failed search leaves the store as it was.
  int n = 0;
  if (!engine::NavMesh::CalculatePath(s, t, engine::NavMesh::AllAreas, m_MovePath.data(), cMovePath_Max, &n))
    return false;
  m_MovePathCount = 0;
  m_MoveNow = 1;
  for (int i = 0; i < n && i < cMovePath_Max; ++i) {
    // Rounding each corner to its cell makes the walk run through grid positions, not the exact
    // corners.
    const sMapPos cell = MapManager::WorldToMapGridAbs(m_MovePath[static_cast<size_t>(i)]);
    m_MovePath[static_cast<size_t>(i)] = MapManager::MapGridToWorld(cell.x, cell.y);
    ++m_MovePathCount;
  }
  return true;
}

glm::vec3 Role_MoveController::NextMovePos() {
  if (m_MoveNow >= m_MovePathCount) {
    m_MoveNow = 0;
    m_MovePathCount = 0;
    return glm::vec3(0);
  }
  return m_MovePath[static_cast<size_t>(m_MoveNow++)];
}

void Role_MoveController::AddMovePos(const glm::vec3& aPos) {
  if (m_MovePathCount < cMovePath_Max) m_MovePath[static_cast<size_t>(m_MovePathCount++)] = aPos;
}

void Role_MoveController::ResetMoveCount() {
  m_MovePathCount = 0;
  m_MoveNow = 0;
}

glm::vec3 Role_MoveController::GetFindPathGoal() const {
  if (m_MovePathCount <= 0) return glm::vec3(0);
  return m_MovePath[static_cast<size_t>(m_MovePathCount - 1)];
}

void Role_MoveController::SetMovePathCount(int32_t value) { m_MovePathCount = std::clamp(value, 0, cMovePath_Max); }

glm::vec3 Role_MoveController::GetMovePath(int32_t index) const {
  // The bound is the capacity, not the count, so entries behind the current path can still be
  // read.
  if (index < 0 || index >= cMovePath_Max) return glm::vec3(0);
  return m_MovePath[static_cast<size_t>(index)];
}

}  // namespace orv
