// SPDX-License-Identifier: MIT
// UIScrollOnCenter as scripts see it: Initialize, page moves, the page
// properties and onUpdatePage as a script function. (Drag begin and end
// come from the event system, not from scripts.)
#include <stdexcept>

#include "client/ui/UIScrollOnCenter.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"

namespace {

using orv::UIScrollOnCenter;
using orv::lua::Callback;
using orv::lua::Value;

// Binds a paged carousel and turns its page callback into a script function. Writing nil to
// onUpdatePage clears it, a function is wrapped in a callback owned by the carousel, and anything
// else throws and leaves the earlier handler in place.
void SetOnUpdatePage(UIScrollOnCenter& self, Value fn) {
  if (fn.isNil()) {
    // Drops the earlier closure together with the callback it captured. This has to precede the
    // kind check, which would refuse nil.
    self.onUpdatePage = nullptr;
    return;
  }
  if (fn.kind() != Value::Kind::Function)
    throw std::invalid_argument("UIScrollOnCenter.onUpdatePage takes a function, got " + fn.Describe());
  Callback cb(fn.ref());
  // Set before the lambda copies cb, so the copy is taken from a callback that already has its
  // owner.
  cb.SetOwner(&self);
  self.onUpdatePage = [cb](int page) { cb.Invoke({Value(page)}); };
}

}  // namespace

// maxPage, currentPage and rectTransform are registered with a getter alone, so scripts change the
// page through SetCurrentPage, MoveToNext and MoveToPrev.
ORV_LUA_BINDING(UIScrollOnCenter) {
  orv::lua::Class<UIScrollOnCenter>("UIScrollOnCenter")
      .Base<orv::engine::Component>()
      .Doc("A paged carousel over a horizontal recycling grid, with page dots and markers.")
      .Method("Initialize", &UIScrollOnCenter::Initialize)
      .Doc("Works out the pages for a number of data items and shows the page of one.", {"dataCount", "dataIndex"})
      .Method("SetCurrentPage", &UIScrollOnCenter::SetCurrentPage)
      .Doc("Glides to a page (clamped to the pages there are).", {"page"})
      .Method("MoveToNext", &UIScrollOnCenter::MoveToNext)
      .Doc("Glides a number of pages on.", {"pageNum"})
      .Method("MoveToPrev", &UIScrollOnCenter::MoveToPrev)
      .Doc("Glides a number of pages back.", {"pageNum"})
      .Property("maxPage", &UIScrollOnCenter::maxPage)
      .Doc("The number of pages.")
      .Property("currentPage", &UIScrollOnCenter::currentPage)
      .Doc("The page shown (or glided to).")
      .Property("onUpdatePage", +[](const UIScrollOnCenter&) { return Value(); }, &SetOnUpdatePage)
      .Doc("Script function called with the page whenever it is set.")
      .Property("rectTransform", &UIScrollOnCenter::rectTransform)
      .Doc("Its rectangle.");
}
