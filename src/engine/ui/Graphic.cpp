// SPDX-License-Identifier: MIT
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

// Tracks when a UI element's mesh is stale, rebuilds it on request and answers pointer hit tests.
// Changes to colour or size only set verticesDirty_ and register with CanvasUpdateRegistry;
// Rebuild later has PopulateMesh fill the mesh, passes it through the object's active mesh
// modifiers and checks the indices. Raycast ignores the mesh and tests the rect, then the filters
// up the hierarchy. A copy takes over only the settings, so it starts dirty and unqueued, with an
// empty mesh.
Graphic::Graphic(const Graphic& other)
    : Component(other), raycastTarget(other.raycastTarget), color_(other.color_), tint_(other.tint_),
      blend_(other.blend_) {}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void Graphic::setColor(const Color& c) {
  // Setting the same colour again must not cost a mesh rebuild.
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

Canvas* Graphic::FindCanvas() const {
  // The outermost enabled canvas above (or on) this object.
  Canvas* found = nullptr;
  // Climbs to the root without stopping, so the last match wins: with canvas A above canvas B
  // above this object the result is A, or B while A is disabled.
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) found = c;
  return found;
}

Canvas* Graphic::canvas() const { return FindCanvas(); }

bool Graphic::Raycast(glm::vec2 screenPoint) {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  // The w of 1 makes this a point, so the matrix's translation applies.
  const glm::vec4 local = rt->worldToLocalMatrix() * glm::vec4(screenPoint, 0.0f, 1.0f);
  if (!rt->rect().Contains({local.x, local.y})) return false;
  // Starts at this object itself; a single filter that refuses, at any level, rejects the hit.
  for (Transform* t = transform(); t; t = t->parent())
    for (const auto& c : t->gameObject()->components()) {
      if (c->IsDestroyPending() || !c->isActiveAndEnabled()) continue;
      if (auto* f = dynamic_cast<ICanvasRaycastFilter*>(c.get()); f && !f->IsRaycastLocationValid(screenPoint))
        return false;
    }
  return true;
}

void Graphic::SetAllDirty() {
  SetLayoutDirty();
  SetVerticesDirty();
}

void Graphic::SetVerticesDirty() {
  verticesDirty_ = true;
  CanvasUpdateRegistry::RegisterForGraphicRebuild(this);
}

void Graphic::SetLayoutDirty() {
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void Graphic::OnRectTransformDimensionsChange() { SetVerticesDirty(); }

void Graphic::OnEnable() {
  CanvasUpdateRegistry::NoteTreeChanged();
  SetAllDirty();
}

void Graphic::OnDisable() {
  CanvasUpdateRegistry::NoteTreeChanged();
  SetLayoutDirty();
}

void Graphic::Rebuild() {
  if (!verticesDirty_) return;
  // Cleared before building, so a mark made during the build survives for the next one.
  verticesDirty_ = false;
  ++meshBuilds_;
  mesh_.Clear();
  if (!rectTransform()) return;
  try {
    PopulateMesh(mesh_);
    for (const auto& c : gameObject()->components()) {
      if (c->IsDestroyPending() || !c->isActiveAndEnabled()) continue;
      if (auto* m = dynamic_cast<IMeshModifier*>(c.get())) m->ModifyMesh(mesh_);
    }
  } catch (const std::exception& e) {
    // A modifier that fails leaves the mesh as far as it got; say so once per build.
    Log::Exception(e.what());
  }
  // Indices a modifier left pointing outside the vertices are dropped, so
  // drawing never reads past the mesh.
  auto& idx = mesh_.indices();
  // One bad index empties the whole list: with 4 vertices, {0, 1, 2, 2, 3, 4} fails because 4 is
  // out of range, and 5 indices fail because they do not form whole triangles.
  const int n = mesh_.currentVertCount();
  bool bad = idx.size() % 3 != 0;
  for (int i : idx) bad = bad || i < 0 || i >= n;
  if (bad) {
    Log::Error("UI mesh of " + gameObject()->name() + " refers to missing vertices; not drawn");
    idx.clear();
  }
  meshIsQuads_ = mesh_.IsQuadList();
}

// Only color_ goes into the vertices; baking in the tint would force a rebuild whenever it
// changes.
void Graphic::PopulateMesh(VertexHelper& vh) {
  const Rect r = rectTransform()->rect();
  vh.AddRect(r.min(), r.max(), UIVertex::Bytes(color_));
}

SDL_Texture* Graphic::MainTexture(RenderDevice& /*device*/, int /*index*/) { return nullptr; }

ORV_TYPE(Graphic, Component) {
  type.Field("color", &Graphic::color, &Graphic::setColor)
      .Doc("The colour its mesh is tinted with.")
      .Field("raycastTarget", &Graphic::raycastTarget)
      .Doc("Whether pointer events can hit it.");
}

}  // namespace orv::engine
