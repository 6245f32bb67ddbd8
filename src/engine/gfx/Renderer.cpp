// SPDX-License-Identifier: MIT
#include "engine/gfx/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/RenderList.h"
#include "engine/gfx/SortingLayer.h"
#include "engine/gfx/SpriteBatch.h"

namespace orv::engine {

// Flushes on every call, so a subclass that goes back to the batch must call this again before its
// next direct SDL drawing.
SDL_Renderer* RenderContext::sdl() {
  if (!batch) return nullptr;
  batch->Flush();
  return batch->renderer();
}

// renderListIndex is left out on purpose: the copy starts at -1, because taking the original's
// index would claim a place in the list it does not hold.
Renderer::Renderer(const Renderer& other)
    : Component(other), sortingOrder(other.sortingOrder), sortingLayerID_(other.sortingLayerID_) {}

void Renderer::setSortingLayerID(int id) {
  // An invalid id is dropped silently and the old layer stays; only the setter by name warns.
  if (SortingLayer::IsValid(id)) sortingLayerID_ = id;
}

std::string Renderer::sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID_); }

void Renderer::setSortingLayerName(const std::string& name) {
  const int id = SortingLayer::NameToID(name);
  if (id < 0) {
    Log::Warning("Renderer: no sorting layer named \"" + name + "\"");
    return;
  }
  sortingLayerID_ = id;
}

bool Renderer::Prepare(RenderBounds& out) {
  // Resets every field, so a reused out keeps no old batchKey, and the default rectangle of -1e30
  // to 1e30 passes the bounds test of ordinary cameras.
  out = RenderBounds{};
  out.z = transform() ? transform()->position().z : 0.0f;
  return true;
}

void Renderer::EnabledStateChanged(bool enabled) {
  // Without an engine there is no list to join or leave.
  if (!Engine::Exists()) return;
  if (enabled)
    Engine::Get().renderList().Add(this);
  else
    Engine::Get().renderList().Remove(this);
}

ORV_TYPE(Renderer, Component) {
  type.Field("sortingOrder", &Renderer::sortingOrder)
      .Doc("Order within the sorting layer; higher draws later.")
      .Field("sortingLayerID", &Renderer::sortingLayerID, &Renderer::setSortingLayerID)
      .Doc("The sorting layer it draws in.");
}

}  // namespace orv::engine
