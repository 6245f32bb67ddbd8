// SPDX-License-Identifier: MIT
// The canvas rebuild queue: what changed in the UI since the last frame is
// queued here and brought up to date once, in the frame's pre-render phase
// (after LateUpdate, before drawing), in this order:
//
//   1. canvas trees: a root canvas whose screen size or scale changed lays
//      its root rect out again; one whose hierarchy changed (objects moved,
//      activated, graphics or masks enabled) re-derives positions and its
//      draw list;
//   2. layout: each queued layout root, parents before children, in two
//      sweeps per axis (element sizes from the children up, then controller
//      sizes from the root down; see Layout.h);
//   3. meshes: each queued graphic builds its mesh.
//
// Nothing is walked when nothing was queued. Ray casts between frames run
// steps 1 and 2 first, so they see the rects the next frame will draw.
#pragma once

#include <cstdint>

namespace orv::engine {

class Graphic;
class RectTransform;

class CanvasUpdateRegistry {
 public:
  static void RegisterForGraphicRebuild(Graphic* graphic);
  static void RegisterForLayoutRebuild(RectTransform* layoutRoot);
  // The hierarchy below some canvas may have changed (an object activated
  // or moved, a graphic or mask enabled or disabled).
  static void NoteTreeChanged();
  static uint64_t treeSerial();

  // The whole pre-render phase (steps 1 to 3).
  static void PerformUpdate();
  // Steps 1 and 2 only: what a ray cast needs.
  static void PerformLayoutUpdate();
  // True while step 2 runs; layout marks made then are ignored (the pass
  // itself changes sizes).
  static bool IsRebuildingLayout();

  // Work done so far, for checks that nothing is rebuilt needlessly.
  struct Counters {
    int64_t layoutRebuilds = 0;  // layout roots laid out
    int64_t meshRebuilds = 0;    // meshes built
    int64_t treeUpdates = 0;     // canvas trees re-derived
  };
  static const Counters& counters();

  // Hooks PerformUpdate into the running engine's pre-render phase, once.
  static void EnsureHooked();

 private:
  friend class Canvas;
  static Counters& mutableCounters();
  static void RebuildGraphics();
};

}  // namespace orv::engine
