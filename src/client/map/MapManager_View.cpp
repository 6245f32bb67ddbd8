// SPDX-License-Identifier: MIT
// MapManager: the map camera, its follow and clamp, and the view, draw and
// show rectangles derived from it.
#include <cmath>

#include "client/core/CommonUtils.h"
#include "client/map/MapManager.h"
#include "client/map/MapWallPaper.h"
#include "client/map/Map_Element.h"
#include "engine/gfx/Camera.h"

namespace orv {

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
  const float size = (m_nowMap.Width > 900 || (id >= ROOMBASENUM && id <= ROOMBASENUM_Max)) ? 2.8f : 2.25f;
  if (cam->orthographicSize() != size) cam->setOrthographicSize(size);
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
  m_Show_Left = c.x - 2 * m_Camera_Width;
  m_Show_Right = c.x + 2 * m_Camera_Width;
  m_Show_Top = c.y - 2 * m_Camera_Height;
  m_Show_Bottom = c.y + 2 * m_Camera_Height;
}

bool MapManager::CaluCarmaraPos(const glm::vec3& aPos, bool bForce) {
  if (aPos == m_OldMainCaPos && !bForce) return false;
  m_OldMainCaPos = aPos;
  const float W = static_cast<float>(m_nowMap.Width) * 0.01f;
  const float H = static_cast<float>(m_nowMap.Height) * 0.01f;
  float x = 0, y = 0;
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
    y = aPos.y > -v ? -v : (aPos.y < v - H ? v - H : aPos.y);
  }
  if (engine::Camera* cam = MainCamera()) cam->transform()->setPosition(glm::vec3(x, y, 0));
  CaluDrawPort();
  return true;
}

void MapManager::UpdateView() {
  if (m_CameraFocusRole) CaluCarmaraPos(m_CameraFocusRole->transform()->position(), false);
  if (m_WallPaper) m_WallPaper->LoadSliptlMap();
}

void MapManager::SetCameraPosition(const glm::vec3& position) {
  if (engine::Camera* cam = MainCamera()) cam->transform()->setLocalPosition(position);
  CaluDrawPort();
  if (m_MapElement) m_MapElement->UpdateMapEle();
}

}  // namespace orv
