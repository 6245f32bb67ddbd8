// SPDX-License-Identifier: MIT
// Base of everything a canvas draws: a colour, whether ray casts see it, and
// a mesh.
//
// A graphic builds its mesh in its rect's local units (PopulateMesh), then
// lets the mesh modifiers on its object edit it (IMeshModifier: rich text,
// outlines, shadows, gradients), and keeps it until it is marked dirty.
// Two kinds of dirt: vertices (the mesh must be made again: colour, text,
// rect size) and layout (preferred sizes may have changed: a text's string
// or font). Marking queues the graphic with the canvas rebuild queue, which
// lays out and rebuilds meshes once, in the frame's pre-render phase.
//
// The canvas draws the meshes of its graphics in hierarchy order, batched by
// texture; a graphic draws only while it sits below an enabled canvas. The
// tint (a pressed button's feedback) is applied when drawing, so it never
// rebuilds a mesh.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"
#include "engine/gfx/Material.h"
#include "engine/ui/Rect.h"
#include "engine/ui/VertexHelper.h"

struct SDL_Texture;

namespace orv::engine {

class Canvas;
class RectMask2D;
class RectTransform;
class RenderDevice;

// Implemented by components that edit the mesh of the graphic on their
// object after it is built, in component order.
class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

// Implemented by components that decide, on a graphic's object or above
// it, whether a ray cast at a screen point (pixels, y up) hits the graphic.
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(glm::vec2 screenPoint) = 0;
};

class Graphic : public Component {
  ORV_COMPONENT(Graphic)

 public:
  Graphic() = default;
  Graphic(const Graphic& other);

  const Color& color() const { return color_; }
  virtual void setColor(const Color& c);
  // A multiplier on top of the colour, for state feedback (a pressed button)
  // that must not overwrite the colour the author chose. White: none.
  const Color& tint() const { return tint_; }
  void setTint(const Color& c) { tint_ = c; }
  // The colour drawn: colour times tint.
  Color drawColor() const { return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a}; }
  // Seen by the event system's ray casts.
  bool raycastTarget = true;
  BlendMode blend() const { return blend_; }
  void setBlend(BlendMode b) { blend_ = b; }

  // nullptr when the object has no RectTransform.
  RectTransform* rectTransform() const;
  // The root canvas this graphic draws on; nullptr when there is none.
  Canvas* canvas() const;
  // Draw index within the canvas as of the last layout (-1 before any).
  int depth() const { return drawIndex_; }

  // True when a screen point (pixels, y up) is on the graphic and every
  // raycast filter on its object and above lets it through. Reads the
  // layout as it stands; the canvas brings it up to date before ray casts.
  virtual bool Raycast(glm::vec2 screenPoint);
  // The alpha of the canvas groups above, as of the last tree collection.
  float groupAlpha() const { return groupAlpha_; }

  void SetAllDirty();
  void SetVerticesDirty();
  void SetLayoutDirty();
  bool verticesDirty() const { return verticesDirty_; }
  // Builds the mesh now when it is dirty (the rebuild queue calls this).
  void Rebuild();
  // The mesh as last built (local units, y up).
  const VertexHelper& mesh() const { return mesh_; }
  // How often the mesh has been built (for checks of the rebuild queue).
  int meshBuilds() const { return meshBuilds_; }

  // The texture the mesh's coordinates refer to (`index`: UIVertex::texture);
  // nullptr: untextured (the vertex colours fill the triangles).
  virtual SDL_Texture* MainTexture(RenderDevice& device, int index = 0);
  // True when the mesh refers to something that changed under it (a glyph
  // page that grew); the canvas then rebuilds it before drawing.
  virtual bool MeshOutOfDate() const { return false; }

  // The rect's size or pivot changed (called by RectTransform).
  virtual void OnRectTransformDimensionsChange();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Fills the mesh; the default is the rect in the colour.
  virtual void PopulateMesh(VertexHelper& vh);
  // The canvas that drew or collected this graphic last; nullptr before.
  Canvas* drawCanvas() const { return drawCanvas_; }

  Color color_ = Color::White();
  Color tint_ = Color::White();
  BlendMode blend_ = BlendMode::Alpha;

 private:
  friend class Canvas;
  friend class CanvasBatcher;
  Canvas* FindCanvas() const;
  VertexHelper mesh_;
  Canvas* drawCanvas_ = nullptr;
  const RectMask2D* mask_ = nullptr;  // innermost mask above, as of the last collection
  int drawIndex_ = -1;
  int meshBuilds_ = 0;
  float groupAlpha_ = 1.0f;
  bool groupBlocks_ = true;
  bool verticesDirty_ = true;
  bool meshIsQuads_ = false;
  bool queued_ = false;
  friend class CanvasUpdateRegistry;
};

}  // namespace orv::engine
