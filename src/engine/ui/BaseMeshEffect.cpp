// SPDX-License-Identifier: MIT
#include "engine/ui/BaseMeshEffect.h"

#include "engine/core/GameObject.h"

namespace orv::engine {

// Finds the graphic beside the effect and marks its vertices dirty, doing nothing without an
// object or graphic.
Graphic* BaseMeshEffect::graphic() const { return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr; }

void BaseMeshEffect::SetDirty() {
  if (Graphic* g = graphic()) g->SetVerticesDirty();
}

}  // namespace orv::engine
