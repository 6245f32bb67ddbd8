// SPDX-License-Identifier: MIT
// UILoopScrollRect as scripts see it: Initialize with the script functions
// that fill cells (index, cell rect) and hear the top and the bottom, then
// Reset and Refresh.
#include <stdexcept>

#include "client/ui/UILoopScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"

namespace {

using orv::UILoopScrollRect;
using orv::lua::Callback;
using orv::lua::Value;

// Connects a recycling list to three script functions. Initialize ties the callbacks to the list,
// then wraps them in C++ closures that turn the cell index and rectangle into script values.
void Initialize(UILoopScrollRect& self, bool reverse, Callback onItemChange, Callback onTopping, Callback onBottom) {
  // The loop goes over pointers so that SetOwner changes the parameters themselves, not copies. It
  // must come before the lambdas, which capture the callbacks by copy.
  for (Callback* c : {&onItemChange, &onTopping, &onBottom}) c->SetOwner(&self);
  self.Initialize(
      reverse,
      [onItemChange](int idx, orv::engine::RectTransform* rt) {
        // Tested at each call, so an empty callback is passed over.
        if (onItemChange) onItemChange.Invoke({Value(idx), Value(static_cast<orv::engine::Object*>(rt))});
      },
      [onTopping] {
        if (onTopping) onTopping.Invoke();
      },
      [onBottom] {
        if (onBottom) onBottom.Invoke();
      });
}

}  // namespace

// Initialize binds the free function above, since the member takes C++ closures; Reset and Refresh
// need no conversion and bind directly.
ORV_LUA_BINDING(UILoopScrollRect) {
  orv::lua::Class<UILoopScrollRect>("UILoopScrollRect")
      .Base<orv::engine::Component>()
      .Doc("Script glue for a recycling vertical list: cells filled by a script function as they are bound.")
      .Method("Initialize", &Initialize)
      .Doc("Sets the direction and the script functions: onItemChange(index, cellRect), onTopping(), onBottom().",
           {"reverseDirection", "onItemChange", "onTopping", "onBottom"})
      .Method("Reset", &UILoopScrollRect::Reset)
      .Doc("Sets the number of cells; the list starts over now, or once it stops scrolling unless forced.",
           {"totalCount", "force"})
      .Method("Refresh", &UILoopScrollRect::Refresh)
      .Doc("Fills the cells in view again after this frame's updates.");
}
