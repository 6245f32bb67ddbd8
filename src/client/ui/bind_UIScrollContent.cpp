// SPDX-License-Identifier: MIT
// UIScrollContent as scripts see it: Initialize, Reset, Refresh, the
// callbacks onInitialize(items), onItemChange(dataIndex, itemIndex) -> shown
// and onRootChange(dataIndex) as script functions, and its fields.
#include <stdexcept>

#include "client/ui/UIScrollContent.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"
#include "luabind/LuaApi.h"
#include "luabind/Stack.h"
#include "luabind/State.h"

namespace {

using orv::UIScrollContent;
using orv::lua::Value;

// Binds a recycling grid whose three callbacks are script functions. Each setter passes its value
// through FunctionRef, then stores a closure that holds the reference and calls it through
// CallScript. A value of another kind throws back to the script that wrote it, before the field is
// touched, so the earlier callback stays. Script errors during scrolling are logged instead and
// count as no result.
orv::lua::Ref FunctionRef(const Value& fn, const char* what) {
  if (fn.kind() != Value::Kind::Function)
    throw std::invalid_argument(std::string("UIScrollContent.") + what + " takes a function, got " + fn.Describe());
  return fn.ref();
}

// Calls a script function; its error is logged (this is a dispatch point).
std::optional<orv::lua::Args> CallScript(const orv::lua::Ref& fn, const orv::lua::Args& args) {
  orv::lua::State* s = orv::lua::State::From(fn.state());
  // Without a script state there is nothing to call, and the caller gets the same empty result as
  // after an error.
  if (!s) return std::nullopt;
  try {
    return s->CallRef(fn, args, true);
  } catch (const std::exception& e) {
    orv::engine::Log::Exception(e.what());
    // Callers must test the optional before reading the list in it: a failed call has no list,
    // while a function that returns nothing may give an empty one.
    return std::nullopt;
  }
}

void SetOnInitialize(UIScrollContent& self, Value fn) {
  orv::lua::Ref ref = FunctionRef(fn, "onInitialize");
  self.onInitialize = [ref](const std::vector<orv::engine::RectTransform*>& items) {
    lua_State* L = ref.state();
    // Must come before the table is made, as the Lua calls below need a live state.
    if (!L) return;
    // The pool as a script list (1-based).
    lua_newtable(L);
    // The C++ index 0 becomes script key 1, so three items land at keys 1, 2 and 3.
    for (size_t i = 0; i < items.size(); ++i) {
      orv::lua::Stack<orv::engine::RectTransform*>::Push(L, items[i]);
      // With the item pushed on top, the table sits at -2. lua_rawseti pops the item, which leaves
      // the table on top for the next round.
      lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    // Takes the table off the stack into a reference, so the stack is as high as before and the
    // table stays alive for the call.
    orv::lua::Ref table = orv::lua::Ref::Pop(L);
    CallScript(ref, {Value::FromRef(Value::Kind::Table, table)});
  };
}

void SetOnItemChange(UIScrollContent& self, Value fn) {
  orv::lua::Ref ref = FunctionRef(fn, "onItemChange");
  self.onItemChange = [ref](int dataIndex, int itemIndex) {
    auto r = CallScript(ref, {Value(dataIndex), Value(itemIndex)});
    // Only the first result counts. An error, a missing state or a function that returns nothing
    // all give false, so the item is reported as not shown.
    return r && !r->empty() && (*r)[0].asBool();
  };
}

void SetOnRootChange(UIScrollContent& self, Value fn) {
  orv::lua::Ref ref = FunctionRef(fn, "onRootChange");
  // The function's results are dropped; only its error is noticed, by CallScript.
  self.onRootChange = [ref](int dataIndex) { CallScript(ref, {Value(dataIndex)}); };
}

}  // namespace

// Reset and Refresh are overloaded, so a static_cast picks the member meant for each entry.
ORV_LUA_BINDING(UIScrollContent) {
  orv::lua::Class<UIScrollContent>("UIScrollContent")
      .Base<orv::engine::Component>()
      .Doc("A recycling grid on a scroll view's content: a pool of items moved and refilled as it scrolls.")
      .Method("Initialize", &UIScrollContent::Initialize)
      .Doc("Makes the pool for a number of data items (all hidden until Reset or Refresh).", {"maxCount"})
      .Method("Reset", static_cast<void (UIScrollContent::*)(int)>(&UIScrollContent::Reset))
      .Doc("Sets the number of data items and shows them from the first.", {"maxCount"})
      .Method("Reset", static_cast<void (UIScrollContent::*)(int, int)>(&UIScrollContent::Reset))
      .Doc("", {"maxCount", "dataIndex"})
      .Method("Refresh", static_cast<void (UIScrollContent::*)()>(&UIScrollContent::Refresh))
      .Doc("Fills every pooled item again.")
      .Method("Refresh", static_cast<void (UIScrollContent::*)(int)>(&UIScrollContent::Refresh))
      .Doc("", {"maxCount"})
      .Property("onInitialize", +[](const UIScrollContent&) { return Value(); }, &SetOnInitialize)
      .Doc("Script function called once with the pooled items.")
      .Property("onItemChange", +[](const UIScrollContent&) { return Value(); }, &SetOnItemChange)
      .Doc("Script function (dataIndex, itemIndex) -> shown, filling a pooled item.")
      .Property("onRootChange", +[](const UIScrollContent&) { return Value(); }, &SetOnRootChange)
      .Doc("Script function called with the first visible data index.")
      .Property("rootDataIndex", &UIScrollContent::rootDataIndex)
      .Doc("The first visible data index.")
      .Property("scrollItems", +[](const UIScrollContent& s) { return static_cast<int>(s.scrollItems.size()); })
      .Doc("The number of pooled items.");
}
