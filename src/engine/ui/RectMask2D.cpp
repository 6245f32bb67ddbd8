// SPDX-License-Identifier: MIT
#include "engine/ui/RectMask2D.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

// Tells CanvasUpdateRegistry of a tree change when a mask is enabled or disabled, and finds its
// rect by a cast that gives null on a plain transform.
RectTransform* RectMask2D::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void RectMask2D::OnEnable() { CanvasUpdateRegistry::NoteTreeChanged(); }
void RectMask2D::OnDisable() { CanvasUpdateRegistry::NoteTreeChanged(); }

ORV_TYPE(RectMask2D, Component) {}

}  // namespace orv::engine
