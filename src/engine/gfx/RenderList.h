// SPDX-License-Identifier: MIT
// The render list: what the engine draws each frame, and how.
//
// Renderers join the list when they become active and enabled and leave it
// when they stop being so (Renderer::EnabledStateChanged); cameras and
// overlay passes likewise. Nothing walks the scene to find them.
//
// A frame (Render) has two halves:
//   Build  once per renderer: Prepare (bounds, depth, batch key), then one
//          packed 64-bit key
//            bits 63..56  sorting layer value + 128
//            bits 55..40  order in layer + 32768
//            bits 39..8   depth, larger z first (the float's bits, ordered)
//            bits  7..0   texture and material, so equal keys batch together
//          and a sort of plain (key, inner key, instance id) values; ties
//          keep the renderers' creation order. Below a SortingGroup the key
//          is the group's (its layer, order and depth, its id as the
//          tie-break) and the renderer's own key is the inner key, so the
//          group's renderers stay together.
//   Draw   camera by camera, lowest depth first: the camera's viewport, its
//          clear, then every sorted renderer whose object layer is in the
//          camera's culling mask and whose bounds the camera sees; then the
//          overlay passes (the UI canvases) over the whole screen, lowest
//          overlayOrder first; then pending screen captures, then present.
//
// Main thread only; owned by the engine (Engine::renderList()).
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/Renderer.h"
#include "engine/gfx/SpriteBatch.h"

namespace orv::engine {

class Camera;
class GameObject;
class RenderDevice;
class SortingGroup;

// Something drawn over the world after every camera: a UI canvas. Register
// with RenderList::AddOverlay while it should draw.
class OverlayPass {
 public:
  // Lower first; equal orders draw in the order they were added.
  virtual int overlayOrder() const = 0;
  // ctx.camera and ctx.view are nullptr; the viewport is the whole screen.
  virtual void DrawOverlay(RenderContext& ctx) = 0;

 protected:
  ~OverlayPass() = default;
};

class RenderList {
 public:
  struct Stats {
    int renderers = 0;   // in the list
    int prepared = 0;    // with something to draw this frame
    int drawn = 0;       // Render calls, summed over cameras
    int culled = 0;      // skipped by bounds, summed over cameras
    int masked = 0;      // skipped by culling mask, summed over cameras
    int cameras = 0;     // cameras that drew
  };

  void Add(Renderer* r);
  void Remove(Renderer* r);
  void AddCamera(Camera* c);
  void RemoveCamera(Camera* c);
  void AddGroup(SortingGroup* g);
  void RemoveGroup(SortingGroup* g);
  void AddOverlay(OverlayPass* o);
  void RemoveOverlay(OverlayPass* o);

  const std::vector<Camera*>& cameras() const { return cameras_; }
  size_t size() const { return renderers_.size(); }

  // One frame on the device: Build, then Draw.
  void Render(RenderDevice& device);
  // The two halves, public so that their cost can be measured apart.
  void Build();
  void Draw(RenderDevice& device);

  // Runs once after the next frame is drawn, before it is presented.
  void AfterNextDraw(std::function<void(RenderDevice&)> fn) { afterDraw_.push_back(std::move(fn)); }

  // The sort key of one renderer (see the top of this file).
  static uint64_t PackKey(int layerValue, int orderInLayer, float z, uint32_t batchKey);

  SpriteBatch& batch() { return batch_; }
  const Stats& stats() const { return stats_; }
  // Renderers in draw order as of the last Build (call it right after Build:
  // renderers destroyed since are not tracked).
  std::vector<Renderer*> SortedRenderers() const;

 private:
  struct Item {
    Renderer* renderer;
    glm::vec2 min, max;
    uint32_t layerBit;
  };
  struct Entry {
    uint64_t key;
    uint64_t inner;
    uint32_t id;
    uint32_t item;
  };
  int LayerValue(int layerId) const;
  SortingGroup* GroupOf(const Renderer* r) const;
  void DrawCamera(RenderDevice& device, Camera& cam, bool skipClear);

  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<OverlayPass*> overlays_;
  std::unordered_map<const GameObject*, SortingGroup*> groups_;
  std::vector<Item> items_;
  std::vector<Entry> entries_;
  std::vector<Camera*> drawOrder_;
  std::vector<OverlayPass*> overlayOrder_;
  std::vector<int> layerValues_;  // by sorting layer id
  unsigned layerVersion_ = 0;
  std::vector<std::function<void(RenderDevice&)>> afterDraw_;
  SpriteBatch batch_;
  Stats stats_;
  bool drawing_ = false;
};

}  // namespace orv::engine
