// SPDX-License-Identifier: MIT
// A component that draws in the world. While it is active and enabled it sits
// in the engine's render list (engine/gfx/RenderList.h); each frame the list
// asks it once for its bounds and depth (Prepare), packs one sort key from
// its sorting layer, order in layer and depth, and has it draw (Render) for
// every camera that sees its object's layer and its bounds.
//
// Subclasses draw through ctx.batch (SpriteRenderer, LineRenderer). A
// subclass that draws with SDL directly calls ctx.sdl() first, which flushes
// the batch so the order on screen stays the sorted order.
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

struct SDL_Renderer;

namespace orv::engine {

class Camera;
class RenderDevice;
class SpriteBatch;

// How one camera maps the world to the pixels of its viewport.
struct CameraView {
  // Viewport pixel (x right, y down) of a world point: (ax*x + bx*y + cx, ay*x + by*y + cy).
  float ax = 1, bx = 0, cx = 0, ay = 0, by = -1, cy = 0;
  // [Unit: pixels per world unit] Scale along x and y of the view.
  float pixelsPerUnitX = 1, pixelsPerUnitY = 1;
  // The world rectangle the camera sees (bounds of its view when rotated).
  glm::vec2 worldMin{0}, worldMax{0};
  int viewportWidth = 0, viewportHeight = 0;

  glm::vec2 ToPixels(glm::vec2 w) const { return {ax * w.x + bx * w.y + cx, ay * w.x + by * w.y + cy}; }
  bool Sees(glm::vec2 min, glm::vec2 max) const {
    return min.x <= worldMax.x && max.x >= worldMin.x && min.y <= worldMax.y && max.y >= worldMin.y;
  }
};

struct RenderContext {
  RenderDevice& device;
  const Camera* camera;    // the drawing camera; nullptr in the overlay pass
  const CameraView* view;  // nullptr in the overlay pass
  SpriteBatch* batch;      // nullptr on the null device
  // The SDL renderer for drawing directly, after flushing the batch; nullptr
  // on the null device.
  SDL_Renderer* sdl();
};

// What a renderer tells the render list once per frame.
struct RenderBounds {
  glm::vec2 min{-1e30f}, max{1e30f};  // world rectangle (defaults: everywhere)
  float z = 0;                        // world depth; larger z is further back
  uint32_t batchKey = 0;              // texture and material, for the tie-break
};

class Renderer : public Component {
  ORV_COMPONENT(Renderer)

 public:
  Renderer() = default;
  Renderer(const Renderer& other);

  // [Limit: -32768..32767] Order within the sorting layer; higher is in front.
  int sortingOrder = 0;
  int sortingLayerID() const { return sortingLayerID_; }
  void setSortingLayerID(int id);
  std::string sortingLayerName() const;
  // An unknown name logs a warning and leaves the layer as it is.
  void setSortingLayerName(const std::string& name);

  // Once per frame: the world bounds and depth; false when there is nothing
  // to draw this frame. The default covers the whole world at the object's z.
  virtual bool Prepare(RenderBounds& out);
  virtual void Render(RenderContext& ctx) = 0;

  // Internal: place in the render list (-1 when not in it).
  int renderListIndex = -1;

 protected:
  void EnabledStateChanged(bool enabled) override;

 private:
  int sortingLayerID_ = 0;
};

}  // namespace orv::engine
