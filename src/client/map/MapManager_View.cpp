// SPDX-License-Identifier: MIT
// MapManager: the map camera, its follow and clamp, and the view, draw and
// show rectangles derived from it.
#include <cmath>

#include "client/core/CommonUtils.h"
#include "client/map/MapManager.h"
#include "client/map/MapWallPaper.h"
#include "client/map/Map_Element.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/LineRenderer.h"

namespace orv {

// Keeps the camera on its focus role inside the map and derives from it the rectangles that bound
// what is drawn. World units are map pixels divided by 100, and the map extends from the origin to
// the right and towards negative y. The orthographic size sets the view size, CaluCarmaraPos
// clamps the position with it, and CaluDrawPort recomputes the rectangles after either changes.
// ShowBlockLine separately builds a line overlay of the block grid.
engine::Camera* MapManager::MainCamera() {
  if (!m_MainCamera) m_MainCamera = engine::Camera::main();
  return m_MainCamera.get();
}

bool MapManager::SetCameraFocusRole(engine::Component* aRole) {
  m_CameraFocusRole = aRole;
  return true;
}

void MapManager::ReSetCameraOrthographicSize() {
  engine::Camera* cam = MainCamera();
  if (!cam) return;
  const int32_t id = CommonUtils::ToInt(MapID);
  // Maps wider than 900 pixels, or with an id in the inclusive room range, get the larger view. A
  // 1200 pixel map uses 2.8, showing 5.6 units or 560 pixels of height; an 800 pixel map outside
  // the range uses 2.25, showing 450.
  const float size = (m_nowMap.Width > 900 || (id >= ROOMBASENUM && id <= ROOMBASENUM_Max)) ? 2.8f : 2.25f;
  if (cam->orthographicSize() != size) cam->setOrthographicSize(size);
  // The orthographic size is half the view height, so both values are half extents. They must be
  // set before ResetDrawPort, which ends in CaluDrawPort reading them.
  m_Camera_Height = cam->orthographicSize();
  m_Camera_Width = m_Camera_Height * cam->aspect();
  ResetDrawPort();
}

void MapManager::ResetDrawPort() {
  engine::Camera* cam = MainCamera();
  if (!cam) return;
  m_View_Height = 2 * cam->orthographicSize();
  m_View_Width = m_View_Height * cam->aspect();
  m_Half_View_Width = m_View_Height * 0.5f;
  m_Half_View_Height = m_View_Width * 0.5f;
  m_half_View_Pix_H = static_cast<int32_t>(m_View_Height * 100) / 2;
  m_half_View_Pix_W = static_cast<int32_t>(m_View_Width * 100) / 2;
  CaluDrawPort();
}

// The draw rectangle is in map pixels with y pointing down, hence -py, and is widened by one piece
// on the left and top and two on the right and bottom. With the camera at (4, -2.25) and half
// sizes of 400 by 225 pixels, it runs from -piece to 800 + 2 * piece across and from -piece to 450
// + 2 * piece down.
void MapManager::CaluDrawPort() {
  engine::Camera* cam = MainCamera();
  if (!cam) return;
  const glm::vec3 c = cam->transform()->localPosition();
  const auto px = static_cast<int32_t>(c.x * 100);
  const auto py = static_cast<int32_t>(c.y * 100);
  const int32_t piece = cView_Pice_Size;
  m_Draw_Left = static_cast<float>(px - m_half_View_Pix_W - piece);
  m_Draw_Right = static_cast<float>(px + m_half_View_Pix_W + 2 * piece);
  m_Draw_Top = static_cast<float>(-py - m_half_View_Pix_H - piece);
  m_Draw_Bottom = static_cast<float>(-py + m_half_View_Pix_H + 2 * piece);
  // The show rectangle stays in world units and reaches two half extents from the camera each way.
  // Its y is not flipped, so m_Show_Top holds the smaller y.
  m_Show_Left = c.x - 2 * m_Camera_Width;
  m_Show_Right = c.x + 2 * m_Camera_Width;
  m_Show_Top = c.y - 2 * m_Camera_Height;
  m_Show_Bottom = c.y + 2 * m_Camera_Height;
}

bool MapManager::CaluCarmaraPos(const glm::vec3& aPos, bool bForce) {
  // An unmoved focus costs nothing; bForce is for when the map or view changed instead.
  if (aPos == m_OldMainCaPos && !bForce) return false;
  m_OldMainCaPos = aPos;
  const float W = static_cast<float>(m_nowMap.Width) * 0.01f;
  const float H = static_cast<float>(m_nowMap.Height) * 0.01f;
  float x = 0, y = 0;
  // A map no wider than the view is centred. Otherwise the camera keeps half a view from each
  // edge: with W = 20 and a view of 8, x is held to 4..16, so a role at 2 gives 4 and one at 18
  // gives 16.
  if (m_View_Width >= W) {
    x = W * 0.5f;
  } else {
    const float h = m_View_Width * 0.5f;
    x = aPos.x < h ? h : (aPos.x > W - h ? W - h : aPos.x);
  }
  if (m_View_Height >= H) {
    y = -H * 0.5f;
  } else {
    const float v = m_View_Height * 0.5f;
    // The same clamp on the negative axis: with H = 10 and a view height of 4.5, y is held between
    // -2.25 and -7.75.
    y = aPos.y > -v ? -v : (aPos.y < v - H ? v - H : aPos.y);
  }
  if (engine::Camera* cam = MainCamera()) cam->transform()->setPosition(glm::vec3(x, y, 0));
  CaluDrawPort();
  return true;
}

void MapManager::UpdateView() {
  if (m_CameraFocusRole) CaluCarmaraPos(m_CameraFocusRole->transform()->position(), false);
  // Comes after the camera has moved, so the wallpaper works from the current draw rectangle.
  if (m_WallPaper) m_WallPaper->LoadSliptlMap();
}

// Neither clamps nor updates m_OldMainCaPos, so the position holds until the focus role moves or a
// forced CaluCarmaraPos runs.
void MapManager::SetCameraPosition(const glm::vec3& position) {
  if (engine::Camera* cam = MainCamera()) cam->transform()->setLocalPosition(position);
  CaluDrawPort();
  if (m_MapElement) m_MapElement->UpdateMapEle();
}

void MapManager::ShowBlockLine() {
  // Lines are dropped when display is off or they belong to another map; otherwise the existing
  // ones are kept and not rebuilt on each call.
  if (!m_bShow_Block || m_BlockLinesMap != MapID) {
    if (m_BlockLines) engine::Engine::Get().Destroy(m_BlockLines.get());
    m_BlockLines = nullptr;
    m_BlockLinesMap.clear();
    if (!m_bShow_Block) return;
  }
  if (m_BlockLines) return;
  engine::GameObject* root = engine::GameObject::Create("BlockLines");
  root->setLayer(gameObject()->layer());
  root->transform()->SetParent(transform(), false);
  m_BlockLines = root;
  m_BlockLinesMap = MapID;
  const float cell = cFlt_Block_Size, z = 0.5f;
  const float W = static_cast<float>(m_nowMap.Width) * 0.01f, H = static_cast<float>(m_nowMap.Height) * 0.01f;
  auto strip = [&](std::vector<glm::vec3> points, const engine::Color& color) {
    // A grid without rows or columns yields no points and so no line object.
    if (points.size() < 2) return;
    auto* go = engine::GameObject::Create("BlockLine");
    go->setLayer(root->layer());
    go->transform()->SetParent(root->transform(), false);
    auto* line = go->AddComponent<engine::LineRenderer>();
    line->startWidth = line->endWidth = 0.01f;
    line->startColor = line->endColor = color;
    line->SetPositions(points);
  };
  // The cell lines as two zig-zag strips: along every row boundary, and
  // along every column boundary (the turns run along the map's edges).
  std::vector<glm::vec3> rows, cols;
  for (int32_t i = 0; i < m_nowMap.Block_H; ++i) {
    const float y = -cell * static_cast<float>(i);
    // Odd lines run backwards so each starts at the edge where the last ended: row 0 goes from 0
    // to W, row 1 from W to 0.
    const bool back = i % 2 != 0;
    rows.emplace_back(back ? W : 0, y, z);
    rows.emplace_back(back ? 0 : W, y, z);
  }
  for (int32_t i = 0; i < m_nowMap.Block_W; ++i) {
    const float x = cell * static_cast<float>(i);
    const bool back = i % 2 != 0;
    cols.emplace_back(x, back ? -H : 0, z);
    cols.emplace_back(x, back ? 0 : -H, z);
  }
  const engine::Color green{0, 1, 0, 1}, red{1, 0, 0, 1};
  strip(rows, green);
  strip(cols, green);
  // A cross over each blocked cell: per run of blocked cells in a row, one
  // strip of the falling diagonals and one of the rising ones.
  for (int32_t y = 0; y < m_nowMap.Block_H; ++y) {
    for (int32_t x = 0; x < m_nowMap.Block_W;) {
      if (!IsBlock(x, y)) {
        ++x;
        continue;
      }
      // The cell at x is already known to be blocked, so end passes x and the outer loop advances.
      // Blocked cells 2 to 4 give end = 5 and six points per strip.
      int32_t end = x;
      while (end < m_nowMap.Block_W && IsBlock(end, y)) ++end;
      const float top = -cell * static_cast<float>(y), bottom = top - cell;
      std::vector<glm::vec3> fall, rise;
      for (int32_t c = x; c < end; ++c) {
        const float l = cell * static_cast<float>(c), r = l + cell;
        fall.emplace_back(l, top, z);
        fall.emplace_back(r, bottom, z);
        rise.emplace_back(l, bottom, z);
        rise.emplace_back(r, top, z);
      }
      strip(fall, red);
      strip(rise, red);
      x = end;
    }
  }
}

}  // namespace orv
