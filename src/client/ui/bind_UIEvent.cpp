// SPDX-License-Identifier: MIT
// UIEvent as scripts see it: SetListener with a script function, called with
// the hub when an event of that kind arrives, and ClearListener. The same
// script function registered twice for a kind is kept once: its identity is
// the function itself.
#include <stdexcept>

#include "client/ui/UIEvent.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"
#include "luabind/LuaApi.h"

namespace {

using orv::UIEvent;
using orv::lua::Callback;
using orv::lua::Value;

const void* FunctionIdentity(const Value& fn) {
  lua_State* L = fn.ref().Push();
  if (!L) return nullptr;
  const void* p = lua_topointer(L, -1);
  lua_pop(L, 1);
  return p;
}

void SetScriptListener(UIEvent& hub, int triggerType, Value fn) {
  if (fn.kind() != Value::Kind::Function)
    throw std::invalid_argument("UIEvent.SetListener takes a function, got " + fn.Describe());
  Callback cb(fn.ref());
  cb.SetOwner(&hub);
  hub.SetListener(triggerType, [cb](UIEvent& e) { cb.Invoke({Value(static_cast<orv::engine::Object*>(&e))}); },
                  FunctionIdentity(fn));
}

}  // namespace

ORV_LUA_BINDING(UIEvent) {
  orv::lua::Class<UIEvent>("UIEvent")
      .Base<orv::engine::Component>()
      .Doc("The event hub of a button or touch area: calls the listeners registered for each kind of pointer event.")
      .Method("SetListener", &SetScriptListener)
      .Doc("Registers a script function, called with the hub, for an event kind (EventTriggerType number: 2 down, 3 up, 4 click); the same function twice for a kind is kept once.",
           {"triggerType", "eventDelegate"})
      .Method("ClearListener", &UIEvent::ClearListener)
      .Doc("Removes every listener of every kind.");
}
