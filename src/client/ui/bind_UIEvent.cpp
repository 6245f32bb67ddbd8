// SPDX-License-Identifier: MIT
// UIEvent as scripts see it: SetListener with a script function, called with
// the hub when an event of that kind arrives, and ClearListener. The same
// script function registered twice for a kind is kept once: its identity is
// the function itself. The handlers by name deliver an event at a screen
// position (bottom-left origin; the hub's own centre when none is given);
// OnEndEdit raises kind 15 with no event data. The feedback settings are
// fields (type registry); `parameter` is a free slot.
#include <stdexcept>

#include "client/ui/UIEvent.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"
#include "engine/ui/RectTransform.h"

namespace {

using orv::UIEvent;
using orv::lua::Callback;
using orv::lua::Value;

void SetScriptListener(UIEvent& hub, int triggerType, Value fn) {
  if (fn.kind() != Value::Kind::Function)
    throw std::invalid_argument("UIEvent.SetListener takes a function, got " + fn.Describe());
  Callback cb(fn.ref());
  cb.SetOwner(&hub);
  hub.SetListener(triggerType, [cb](UIEvent& e) { cb.Invoke({Value(static_cast<orv::engine::Object*>(&e))}); },
                  fn.identity());
}

orv::engine::PointerEventData At(UIEvent& hub, const Value& where) {
  orv::engine::PointerEventData d;
  if (where.kind() == Value::Kind::Vector2 || where.kind() == Value::Kind::Vector3) {
    d.position = where.asVector2();
  } else if (auto* rt = dynamic_cast<orv::engine::RectTransform*>(hub.transform())) {
    const auto r = rt->GetWorldRect();
    d.position = {r.x + r.width / 2, r.y + r.height / 2};
  }
  d.pressPosition = d.position;
  d.pointerCurrentRaycast.gameObject = hub.gameObject();
  d.pointerPress = hub.gameObject();
  return d;
}

template <void (UIEvent::*Handler)(orv::engine::PointerEventData&)>
void Deliver(UIEvent& hub, Value where) {
  auto d = At(hub, where);
  (hub.*Handler)(d);
}

template <void (UIEvent::*Handler)(orv::engine::BaseEventData&)>
void DeliverBase(UIEvent& hub) {
  orv::engine::BaseEventData d;
  (hub.*Handler)(d);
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
      .Doc("Removes every listener of every kind.")
      .Property("parameter", +[](const UIEvent& e) { return e.parameter; }, +[](UIEvent& e, Value v) { e.parameter = v; })
      .Doc("A free slot for the scripts.")
      .Method("OnPointerEnter", &Deliver<&UIEvent::OnPointerEnter>)
      .Doc("Delivers a pointer enter (kind 0) at a screen position (nil: the hub's centre).", {"position"})
      .Method("OnPointerExit", &Deliver<&UIEvent::OnPointerExit>)
      .Doc("Delivers a pointer exit (kind 1).", {"position"})
      .Method("OnPointerDown", &Deliver<&UIEvent::OnPointerDown>)
      .Doc("Delivers a pointer down (kind 2) with its press feedback.", {"position"})
      .Method("OnPointerUp", &Deliver<&UIEvent::OnPointerUp>)
      .Doc("Delivers a pointer up (kind 3) with its release feedback.", {"position"})
      .Method("OnPointerClick", &Deliver<&UIEvent::OnPointerClick>)
      .Doc("Delivers a click (kind 4) with its sound.", {"position"})
      .Method("OnDrag", &Deliver<&UIEvent::OnDrag>)
      .Doc("Delivers a drag (kind 5) when a drag listener was there at start.", {"position"})
      .Method("OnDrop", &Deliver<&UIEvent::OnDrop>)
      .Doc("Delivers a drop (kind 6).", {"position"})
      .Method("OnScroll", &Deliver<&UIEvent::OnScroll>)
      .Doc("Delivers a scroll (kind 7).", {"position"})
      .Method("OnBeginDrag", &Deliver<&UIEvent::OnBeginDrag>)
      .Doc("Delivers a begin drag (kind 13).", {"position"})
      .Method("OnEndDrag", &Deliver<&UIEvent::OnEndDrag>)
      .Doc("Delivers an end drag (kind 14).", {"position"})
      .Method("OnSelect", &DeliverBase<&UIEvent::OnSelect>)
      .Doc("Delivers a select (kind 9).")
      .Method("OnDeselect", &DeliverBase<&UIEvent::OnDeselect>)
      .Doc("Delivers a deselect (kind 10).")
      .Method("OnSubmit", &DeliverBase<&UIEvent::OnSubmit>)
      .Doc("Delivers a submit (kind 15).")
      .Method("OnCancel", &DeliverBase<&UIEvent::OnCancel>)
      .Doc("Delivers a cancel (kind 16).")
      .Method("OnEndEdit", &UIEvent::OnEndEdit)
      .Doc("The end of editing of an input field: kind 15 with no event data.");
}
