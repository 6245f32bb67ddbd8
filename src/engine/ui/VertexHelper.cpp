// SPDX-License-Identifier: MIT
#include "engine/ui/VertexHelper.h"

namespace orv::engine {

// Collects vertices and the triangle indices over them. AddRect builds its corners and goes
// through AddUIVertexQuad, whose index pattern IsQuadList tests for, so the two must change
// together. AddTriangle does not check its indices.
void VertexHelper::AddTriangle(int a, int b, int c) {
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
  // Taken before the vertices are added: with 8 present, the triangles are 8, 9, 10 and 10, 11, 8.
  const int start = currentVertCount();
  for (const auto& v : quad) vertices_.push_back(v);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddRect(glm::vec2 min, glm::vec2 max, glm::u8vec4 color, glm::vec2 uv0, glm::vec2 uv1) {
  AddUIVertexQuad({UIVertex{{min.x, max.y}, color, {uv0.x, uv0.y}}, UIVertex{{max.x, max.y}, color, {uv1.x, uv0.y}},
                   UIVertex{{max.x, min.y}, color, {uv1.x, uv1.y}}, UIVertex{{min.x, min.y}, color, {uv0.x, uv1.y}}});
}

UIVertex VertexHelper::PopulateUIVertex(int i) const {
  if (i < 0 || i >= currentVertCount()) return {};
  return vertices_[static_cast<size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& v, int i) {
  if (i < 0 || i >= currentVertCount()) return;
  vertices_[static_cast<size_t>(i)] = v;
}

bool VertexHelper::IsQuadList() const {
  // The size test keeps the index reads below in bounds; an empty mesh counts as a quad list.
  if (vertices_.size() % 4 != 0 || indices_.size() != vertices_.size() / 4 * 6) return false;
  for (size_t q = 0; q < vertices_.size() / 4; ++q) {
    const int s = static_cast<int>(q * 4);
    const int* t = &indices_[q * 6];
    if (t[0] != s || t[1] != s + 1 || t[2] != s + 2 || t[3] != s + 2 || t[4] != s + 3 || t[5] != s) return false;
  }
  return true;
}

}  // namespace orv::engine
