// SPDX-License-Identifier: MIT
// What a graphic fills when it builds its mesh, and what mesh modifiers
// (rich text, outlines, shadows, gradients) edit afterwards: a list of
// vertices and a list of triangles (three vertex indices each).
//
// Graphics build their meshes from quads: four vertices in the order
// top-left, top-right, bottom-right, bottom-left, and the two triangles
// (0, 1, 2) and (2, 3, 0). A text puts one such quad per character, so
// character i owns vertices 4i .. 4i + 3; a modifier may move, recolour or
// collapse those vertices, or append more quads (an outline adds copies).
// The canvas draws a mesh by its triangles; quads that keep the layout above
// are recognised and drawn as rectangles where they are axis-aligned.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/ui/UIVertex.h"

namespace orv::engine {

class VertexHelper {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  void AddVert(const UIVertex& v) { vertices_.push_back(v); }
  void AddTriangle(int a, int b, int c);
  // Four vertices (top-left, top-right, bottom-right, bottom-left) and their
  // two triangles.
  void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
  // An axis-aligned quad from a rect (local units) and a UV rect (u0, v0 at
  // the top-left, u1, v1 at the bottom-right).
  void AddRect(glm::vec2 min, glm::vec2 max, glm::u8vec4 color, glm::vec2 uvTopLeft = {0, 0},
               glm::vec2 uvBottomRight = {1, 1});

  // [Limit: 0 <= i < currentVertCount()] out-of-range reads give a default
  // vertex and writes are ignored, so a modifier working from stale indices
  // cannot write outside the mesh.
  UIVertex PopulateUIVertex(int i) const;
  void SetUIVertex(const UIVertex& v, int i);

  std::vector<UIVertex>& vertices() { return vertices_; }
  const std::vector<UIVertex>& vertices() const { return vertices_; }
  std::vector<int>& indices() { return indices_; }
  const std::vector<int>& indices() const { return indices_; }

  // True when the triangles are exactly the two-per-quad pattern of
  // AddUIVertexQuad over the vertices, so the canvas may draw quad by quad.
  bool IsQuadList() const;

 private:
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace orv::engine
