// SPDX-License-Identifier: MIT
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Selectable.h"

namespace orv::engine {

// The canvas takes the group values when it collects its tree, so a change
// asks for a new collection; controls below show their new state.
void CanvasGroup::Changed() {
  CanvasUpdateRegistry::NoteTreeChanged();
  if (!gameObject()) return;
  for (Selectable* s : gameObject()->GetComponentsInChildren<Selectable>()) {
    const bool on = s->interactable();
    s->setInteractable(on);  // re-derives its state
  }
}

void CanvasGroup::setAlpha(float a) {
  // NaN and both infinities become 1. A NaN let through would never equal alpha_, so each call
  // would count as a change.
  a = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 1.0f;
  if (a == alpha_) return;
  alpha_ = a;
  // Alpha has no say in whether controls respond, so the walk over them in Changed is not needed.
  CanvasUpdateRegistry::NoteTreeChanged();
}

void CanvasGroup::setInteractable(bool v) {
  if (v == interactable_) return;
  interactable_ = v;
  Changed();
}

void CanvasGroup::setBlocksRaycasts(bool v) {
  if (v == blocksRaycasts_) return;
  blocksRaycasts_ = v;
  CanvasUpdateRegistry::NoteTreeChanged();
}

// AllowsInteraction counts only enabled groups, so switching the component on or off can change
// the controls below while its flags stay the same.
void CanvasGroup::OnEnable() { Changed(); }
void CanvasGroup::OnDisable() { Changed(); }

// Starts at `t` itself and goes up to the root. One enabled group with the flag off settles it; an
// inner group cannot switch its controls back on. A null `t` gives true.
bool CanvasGroup::AllowsInteraction(Transform* t) {
  for (; t; t = t->parent())
    for (const auto& c : t->gameObject()->components())
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->isActiveAndEnabled() && !g->interactable_) return false;
  return true;
}

ORV_TYPE(CanvasGroup, Component) {
  type.Field("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha)
      .Doc("Multiplies the alpha of everything below, 0..1.")
      .Field("interactable", &CanvasGroup::interactable, &CanvasGroup::setInteractable)
      .Doc("False disables every control below.")
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::setBlocksRaycasts)
      .Doc("False lets the pointer through everything below.");
}

}  // namespace orv::engine
