// SPDX-License-Identifier: MIT
// The path store over navigation data built from block grids.
#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <random>

#include "client/map/MapManager.h"
#include "client/roles/Role_MoveController.h"
#include "engine/nav/NavMesh.h"
#include "RoleTestMaps.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

using test::LoadGrid;

// Checks the path store of Role_MoveController on block grids, some drawn by hand and some random.
// Loading a grid makes it the current map and builds its navigation data, so it has to come before
// FindingPath, which fills the store with cell centres that NextMovePos then hands out in turn. A
// breadth-first search over the same rows tells which goals can be reached without relying on the
// navigation data. A sampler follows the straight lines between points and looks for blocked cells
// on the way.
std::vector<std::string> RandomGrid(int w, int h, double blocked, unsigned seed) {
  std::mt19937 rng(seed);
  // The C++ standard fixes the output of mt19937 but not that of the distributions, so a seed
  // repeats its grid with the same standard library and may give another grid with a different
  // one.
  std::bernoulli_distribution b(blocked);
  std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
  for (auto& r : rows)
    for (auto& c : r) c = b(rng) ? '#' : '.';
  return rows;
}

// Cells reachable from `from` through walkable 4-neighbours.
std::vector<std::vector<bool>> Reachable(const std::vector<std::string>& rows, sMapPos from) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  std::vector<std::vector<bool>> seen(static_cast<size_t>(h), std::vector<bool>(static_cast<size_t>(w)));
  std::queue<sMapPos> q;
  q.push(from);
  // Cells are marked when queued, not when taken out, so a cell enters the queue only once.
  seen[from.y][from.x] = true;
  while (!q.empty()) {
    const sMapPos c = q.front();
    q.pop();
    const sMapPos next[4] = {{c.x + 1, c.y}, {c.x - 1, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
    for (const sMapPos& n : next) {
      // The bounds tests come first because they guard the lookups in rows and seen behind them.
      if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || rows[n.y][n.x] == '#' || seen[n.y][n.x]) continue;
      seen[n.y][n.x] = true;
      q.push(n);
    }
  }
  return seen;
}

// The points the role walks through: the start and every point handed out.
std::vector<glm::vec3> Walk(Role_MoveController& store, glm::vec3 start) {
  std::vector<glm::vec3> points{start};
  for (int i = 0; i < Role_MoveController::cMovePath_Max; ++i) {
    const glm::vec3 p = store.NextMovePos();
    // The zero vector is the store's end mark. A cell centre can't be mistaken for it: that of
    // cell (0, 0) is at (0.08, -0.08).
    if (p == glm::vec3(0)) break;
    points.push_back(p);
  }
  return points;
}

// The straight walk from point to point never enters a blocked cell. A walk
// from one cell centre to a diagonal one passes exactly through the corner
// point it shares with the other two cells; touching a blocked cell at its
// edge or corner is not entering it, so points within a hair of a cell edge
// are not tested (a walk that does enter a cell has samples well inside).
void ExpectNoBlockedCellCrossed(const std::vector<glm::vec3>& points) {
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const glm::vec3 a = points[i], b = points[i + 1];
    // Samples lie at most about 0.002 units apart, a fifth of a map pixel, where a cell is 16
    // pixels wide. The added 1 keeps the division below from being by zero when two points
    // coincide.
    const int steps = 1 + static_cast<int>(glm::length(b - a) / 0.002f);
    for (int s = 0; s <= steps; ++s) {
      const glm::vec3 p = a + (b - a) * (static_cast<float>(s) / steps);
      // One world unit is 100 map pixels and world y is negative down the map, hence the sign. The
      // point (0.24, -0.40) is pixel (24, 40), which lies in cell (1, 2).
      const double px = p.x * 100.0, py = -p.y * 100.0;  // map pixels
      const int cx = static_cast<int>(std::floor(px / 16)), cy = static_cast<int>(std::floor(py / 16));
      const double fx = px - cx * 16.0, fy = py - cy * 16.0;
      const double hair = 0.05;
      if (fx < hair || fx > 16 - hair || fy < hair || fy > 16 - hair) continue;
      // A failed ASSERT leaves only this helper, after the first bad sample; the calling test is
      // marked as failed but runs on.
      ASSERT_FALSE(MapManager::IsBlock(cx, cy)) << "segment " << i << " (" << a.x << ", " << a.y << ") -> (" << b.x
                                                << ", " << b.y << ") enters blocked cell (" << cx << ", " << cy << ")";
    }
  }
}

class Role_MoveControllerTest : public test::EngineTest {};

TEST_F(Role_MoveControllerTest, PathAroundAnLShapedWallNeverCrossesABlockedCell) {
  LoadGrid({
      "........#...........",
      "........#...........",
      "........#...........",
      "........#...........",
      "........#...........",
      "........#...........",
      "........#...........",
      "........#...........",
      "........#...........",
      "........#...........",
      "........#######.....",
      "....................",
      "....................",
  });
  Role_MoveController store;
  ASSERT_TRUE(store.FindingPath({4, 4}, {12, 4}));
  // Entry 0 is the start cell, so handing out begins at entry 1.
  EXPECT_EQ(store.GetMovePathNow(), 1);
  EXPECT_EQ(store.GetFindPathGoal(), MapManager::MapGridToWorld(12, 4));
  const auto points = Walk(store, MapManager::MapGridToWorld(4, 4));
  ASSERT_GE(points.size(), 4u) << "the walk turns round both ends of the wall";
  ExpectNoBlockedCellCrossed(points);
  bool below = false;
  // The wall's foot is row 10, columns 8 to 14, and column 8 is blocked from the top edge down, so
  // the only way across is through row 11 or 12.
  for (const auto& p : points) below = below || MapManager::WorldToMapGridAbs(p).y >= 11;
  EXPECT_TRUE(below) << "the walk goes round the foot of the wall";
}

TEST_F(Role_MoveControllerTest, RandomGridsConnectExactlyTheWalkableNeighboursAndPathsEnterNoBlockedCell) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto rows = RandomGrid(40, 30, 0.3, seed);
    LoadGrid(rows);
    std::mt19937 rng(seed * 77);
    std::uniform_int_distribution<int> rx(0, 39), ry(0, 29);
    int checked = 0;
    // Pairs with a blocked end or an unreachable goal use up a try without counting as checked;
    // the limit of 400 ends the loop on a grid where few pairs connect.
    for (int tries = 0; tries < 400 && checked < 25; ++tries) {
      const sMapPos a{rx(rng), ry(rng)}, b{rx(rng), ry(rng)};
      if (MapManager::IsBlock(a.x, a.y) || MapManager::IsBlock(b.x, b.y)) continue;
      const auto reach = Reachable(rows, a);
      if (!reach[b.y][b.x]) {
        // Unreachable: no path may end at the goal.
        Role_MoveController store;
        // FindingPath may still succeed here with a path that stops short, so a true result
        // doesn't prove arrival. Callers have to compare GetFindPathGoal with the goal they asked
        // for.
        if (store.FindingPath(a, b)) {
          EXPECT_NE(store.GetFindPathGoal(), MapManager::MapGridToWorld(b.x, b.y));
        }
        continue;
      }
      ++checked;
      // The navigation path itself stays out of blocked cells...
      glm::vec3 corners[100];
      int n = 0;
      ASSERT_TRUE(engine::NavMesh::CalculatePath(MapManager::MapGridToWorld(a.x, a.y),
                                                 MapManager::MapGridToWorld(b.x, b.y), engine::NavMesh::AllAreas,
                                                 corners, 100, &n));
      // Crossings are tested on the corners of the navigation path, not on the store's points,
      // which are cell centres and so may join up along slightly different lines.
      ExpectNoBlockedCellCrossed(std::vector<glm::vec3>(corners, corners + n));
      // ...and every point of the store is the centre of a walkable cell.
      Role_MoveController store;
      ASSERT_TRUE(store.FindingPath(a, b)) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
      EXPECT_EQ(store.GetFindPathGoal(), MapManager::MapGridToWorld(b.x, b.y));
      for (int i = 0; i < store.GetMovePathCount(); ++i) {
        const sMapPos c = MapManager::WorldToMapGridAbs(store.GetMovePath(i));
        EXPECT_FALSE(MapManager::IsBlock(c.x, c.y));
        EXPECT_EQ(store.GetMovePath(i), MapManager::MapGridToWorld(c.x, c.y));
      }
    }
    // Keeps the test from passing on a grid where hardly a pair was compared.
    EXPECT_GT(checked, 5);
  }
}

TEST_F(Role_MoveControllerTest, BlockedStartNearWalkableGroundStillFindsAPath) {
  LoadGrid({
      "......",
      "......",
      "..###.",
      "..###.",
      "..###.",
      "......",
  });
  Role_MoveController store;
  // Cell (3, 3) is the middle of the blocked square, so the start has to be moved two cells to
  // reach open ground.
  ASSERT_TRUE(store.FindingPath({3, 3}, {0, 0}));
  EXPECT_EQ(store.GetFindPathGoal(), MapManager::MapGridToWorld(0, 0));
  EXPECT_EQ(store.GetMovePathNow(), 1);
  const glm::vec3 first = store.GetMovePath(0);
  const sMapPos firstCell = MapManager::WorldToMapGridAbs(first);
  EXPECT_FALSE(MapManager::IsBlock(firstCell.x, firstCell.y)) << "the search starts from the nearest walkable point";

  // Blocked all round (further than ten cells): no path, the store untouched.
  std::vector<std::string> walled(24, std::string(24, '#'));
  // Only the four cells in the top left corner are open; the nearest, (1, 1), is 19 cells from the
  // start on both axes.
  walled[0][0] = walled[0][1] = walled[1][0] = walled[1][1] = '.';
  LoadGrid(walled);
  store.ResetMoveCount();
  // A known point in the store shows whether a failed search clears or overwrites what was there
  // before.
  store.AddMovePos({1, 2, 3});
  EXPECT_FALSE(store.FindingPath({20, 20}, {0, 0}));
  EXPECT_EQ(store.GetMovePathCount(), 1);
  EXPECT_EQ(store.GetMovePath(0), glm::vec3(1, 2, 3));
}

TEST_F(Role_MoveControllerTest, HandsOutPointsUntilExhaustedThenResets) {
  LoadGrid({"......", "......", "......"});
  Role_MoveController store;
  ASSERT_TRUE(store.FindingPath({0, 1}, {5, 1}));
  ASSERT_EQ(store.GetMovePathCount(), 2) << "a straight path: the start and the goal";
  EXPECT_EQ(store.NextMovePos(), MapManager::MapGridToWorld(5, 1)) << "the start is never handed out";
  EXPECT_EQ(store.NextMovePos(), glm::vec3(0));
  // Running out empties the store by itself, so the next points appended start again at entry 0.
  EXPECT_EQ(store.GetMovePathCount(), 0);
  EXPECT_EQ(store.GetMovePathNow(), 0);
  EXPECT_EQ(store.NextMovePos(), glm::vec3(0));
  EXPECT_EQ(store.GetFindPathGoal(), glm::vec3(0));

  for (int i = 0; i < 101; ++i) store.AddMovePos(glm::vec3(static_cast<float>(i), 0, 0));
  EXPECT_EQ(store.GetMovePathCount(), 100) << "the 101st point is dropped";
  EXPECT_EQ(store.GetFindPathGoal(), glm::vec3(99, 0, 0));
  // The first appended point is itself the zero vector and looks just like the end mark. The next
  // call tells them apart: it gives (1, 0, 0), where an exhausted store would answer zero again.
  EXPECT_EQ(store.NextMovePos(), glm::vec3(0, 0, 0)) << "appended points are all handed out, from the first";
  EXPECT_EQ(store.NextMovePos(), glm::vec3(1, 0, 0));
  EXPECT_EQ(store.GetMovePath(-1), glm::vec3(0));
  EXPECT_EQ(store.GetMovePath(99), glm::vec3(99, 0, 0));
  // Lowering the count doesn't erase entries, so GetMovePath is no test of whether an index still
  // belongs to the path; compare it with GetMovePathCount.
  store.SetMovePathCount(5);
  EXPECT_EQ(store.GetMovePath(50), glm::vec3(50, 0, 0)) << "entries past the count stay readable";
  store.ResetMoveCount();
  EXPECT_EQ(store.GetMovePathCount(), 0);
}

}  // namespace
