// SPDX-License-Identifier: MIT
// The root of a UI tree drawn over the world (screen-space overlay).
//
// The canvas object's RectTransform covers the screen. Its children are laid
// out in reference pixels: the canvas scales a reference resolution
// (800 x 600 unless set) to the device, blending the width and height ratios
// by matchWidthOrHeight (0: match width, 1: match height) on a log scale, so
// a panel authored for 800 x 600 keeps its proportions on any screen.
//
// A root canvas is an overlay pass of the render list (RenderList.h): it
// draws after every world renderer, by sortingOrder, then in the order
// canvases were enabled, and draws its graphics' meshes in hierarchy order
// (depth first, a parent before its children, earlier siblings first)
// through the frame's sprite batch. Its root rect, the
// positions below it and its draw list are worked out in the frame's
// pre-render phase (CanvasUpdateRegistry), and only again when the screen,
// the scale or the hierarchy below it changed.
//
// A canvas below another canvas is, for now, a plain part of the outer tree.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/RenderList.h"
#include "engine/ui/CanvasBatcher.h"
#include "engine/ui/PointerEventData.h"

namespace orv::engine {

class Graphic;
class RectMask2D;
class RectTransform;

class Canvas : public Component, public OverlayPass {
  ORV_COMPONENT(Canvas)

 public:
  // Limits of the draw order: graphics per canvas and canvases sharing one
  // sortingOrder. Beyond them the order of the excess is unspecified.
  static constexpr int kMaxGraphicsPerCanvas = 1 << 16;
  static constexpr int kMaxCanvasesPerOrder = 1 << 8;

  Canvas() = default;
  Canvas(const Canvas& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  // A new root object with a RectTransform and a Canvas.
  static Canvas* Create(std::string name = "Canvas");

  // Higher canvases draw, and take clicks, on top.
  int sortingOrder = 0;
  glm::vec2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.5f;

  // Device pixels per reference pixel for the current screen.
  float scaleFactor() const;
  RectTransform* rectTransform() const;
  // True when no canvas sits above this one.
  bool isRootCanvas() const;

  // Brings the root rect, the positions below and the draw list up to date
  // when the screen, the scale or the hierarchy changed (the pre-render
  // phase calls this).
  void UpdateTree();
  // The same, whether or not anything changed.
  void Rebuild();
  // The drawn graphics (active and enabled), back to front, as of now.
  std::vector<Graphic*> GraphicsInDrawOrder();
  // Every raycast target under a screen point (pixels, y up), front first.
  // Uses the layout as it stands after bringing the queue's layout part up
  // to date; graphics cut away by a mask are not hit there.
  void Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& out);

  // Root canvases that are active and enabled, in the order they were enabled.
  static const std::vector<Canvas*>& ActiveCanvases();
  // Position of this canvas among active canvases of its sortingOrder.
  int serial() const;

  // The overlay pass: draws the graphics (root canvases only).
  int overlayOrder() const override { return sortingOrder; }
  void DrawOverlay(RenderContext& ctx) override;
  // What the last draw did.
  const CanvasBatcher::Stats& drawStats() const { return batcher_.stats(); }
  CanvasBatcher& batcher() { return batcher_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Collect(Transform* t, const RectMask2D* mask, int& index, float alpha, bool blocks);
  void UpdateClips(int screenHeight);

  std::vector<Graphic*> graphics_;  // valid while treeSerial_ is current
  std::vector<RectMask2D*> masks_;  // parents before children
  std::vector<const Rect*> clips_;  // per graphic, SDL space; nullptr: none
  std::vector<Rect> maskClips_;     // per mask, SDL space
  uint64_t treeSerial_ = 0;
  glm::vec2 lastScreen_{-1.0f};
  float lastScale_ = -1.0f;
  CanvasBatcher batcher_;
};

}  // namespace orv::engine
