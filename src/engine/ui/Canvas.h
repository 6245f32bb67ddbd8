// SPDX-License-Identifier: MIT
// The root of a UI tree drawn over the world (screen-space overlay).
//
// The canvas object's RectTransform covers the screen. Its children are laid
// out in reference pixels: the canvas scales a reference resolution
// (800 x 600 unless set) to the device, blending the width and height ratios
// by matchWidthOrHeight (0: match width, 1: match height) on a log scale, so
// a panel authored for 800 x 600 keeps its proportions on any screen.
//
// Graphics below the canvas draw in hierarchy order (depth first, a parent
// before its children, earlier siblings first) after every world renderer:
// a root canvas is an overlay pass of the render list (RenderList.h);
// canvases draw by sortingOrder, then in the order they were enabled. The
// canvas works out layout and draw order when it draws, and again before
// every ray cast.
//
// A canvas below another canvas is, for now, a plain part of the outer tree.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/RenderList.h"
#include "engine/ui/PointerEventData.h"

namespace orv::engine {

class Graphic;
class RectTransform;

class Canvas : public Component, public OverlayPass {
  ORV_COMPONENT(Canvas)

 public:
  // Limits of the draw index: graphics per canvas and canvases sharing one
  // sortingOrder. Beyond them the order of the excess is unspecified.
  static constexpr int kMaxGraphicsPerCanvas = 1 << 16;
  static constexpr int kMaxCanvasesPerOrder = 1 << 8;

  Canvas() = default;
  Canvas(const Canvas& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  // A new root object with a RectTransform and a Canvas.
  static Canvas* Create(std::string name = "Canvas");

  int sortingOrder = 0;
  glm::vec2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.5f;

  // Device pixels per reference pixel for the current screen.
  float scaleFactor() const;
  RectTransform* rectTransform() const;
  // True when no canvas sits above this one.
  bool isRootCanvas() const;

  // Lays out the tree for the current screen and works out the draw order now.
  void Rebuild();
  // Rebuild, unless it already ran in this frame.
  void EnsureBuilt();
  // The drawn graphics (active and enabled), back to front. Rebuilds first.
  std::vector<Graphic*> GraphicsInDrawOrder();
  // Every raycast target under a screen point (pixels, y up), front first.
  void Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& out);

  // Root canvases that are active and enabled, in the order they were enabled.
  static const std::vector<Canvas*>& ActiveCanvases();
  // Position of this canvas among active canvases of its sortingOrder.
  int serial() const;

  void OnEnable() override;
  void OnDisable() override;

  // The overlay pass: lays the tree out and draws its graphics (root canvases only).
  int overlayOrder() const override { return sortingOrder; }
  void DrawOverlay(RenderContext& ctx) override;

 private:
  void Collect(class Transform* t, int& index);
  std::vector<Graphic*> graphics_;  // valid until the end of the frame that built it
  int builtFrame_ = -1;
};

}  // namespace orv::engine
