// SPDX-License-Identifier: MIT
#include "client/ui/UIEvent.h"

#include "client/media/OrvAudio.h"
#include "client/ui/UIEventDrag.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/core/TypeRegistry.h"

namespace orv {

using engine::Log;

// Stores listeners by event kind and runs them when the engine's pointer, selection and drag
// handlers fire. The simple handlers go through Raise, which keeps a copy of the event in
// eventData and then calls CallEventDelegate. Press, release and click do those steps by hand,
// because feedback or sound comes before the listeners and passing to the widget underneath comes
// after them. Start has to run before the first press, since it records the resting scale and
// sprite that a release restores. It also decides whether drags are delivered.
void UIEvent::SetListener(int triggerType, Action action, const void* identity) {
  if (!action) return;
  // target() answers non-null only when the action holds exactly a void (*)(UIEvent&). For
  // anything else identity stays null and the duplicate check is skipped, so the same lambda
  // registered twice runs twice per event.
  if (!identity) {
    // A plain function is its own identity; lambdas and bound objects have none.
    if (auto* fn = action.target<void (*)(UIEvent&)>()) identity = reinterpret_cast<const void*>(*fn);
  }
  auto& list = listenerDictionary[triggerType];
  if (identity)
    for (const auto& l : list)
      if (l.identity == identity) return;
  list.push_back(Listener{std::move(action), identity, false});
}

// Keeps the map's keys and empties their vectors. A delivery in progress still finishes its own
// copy of the list, and dragEnabled_ keeps the value Start gave it.
void UIEvent::ClearListener() {
  for (auto& [kind, list] : listenerDictionary) list.clear();
}

// Uses find rather than operator[], so asking about an unused kind adds no entry.
int UIEvent::listenerCount(int kind) const {
  auto it = listenerDictionary.find(kind);
  return it == listenerDictionary.end() ? 0 : static_cast<int>(it->second.size());
}

// Listeners receive only the hub, so callers set eventData before coming here.
void UIEvent::CallEventDelegate(int kind) {
  auto it = listenerDictionary.find(kind);
  if (it == listenerDictionary.end()) return;
  // A listener may clear or extend the lists (the store dialog re-registers
  // its button): call a copy of this kind's list.
  const std::vector<Listener> listeners = it->second;
  for (const auto& l : listeners) {
    try {
      l.listener(*this);
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    } catch (...) {
      Log::Exception("unknown exception in a UIEvent listener");
    }
  }
}

template <class D>
void UIEvent::Raise(EventTriggerType kind, const D& data) {
  // Copying as D keeps the full event type: pointer data stored through the base pointer is not
  // cut down to BaseEventData.
  eventData = std::make_shared<D>(data);
  CallEventDelegate(static_cast<int>(kind));
}

void UIEvent::Start() {
  // Press and release both scale from this value, so it must be the resting scale. Before Start it
  // is 1 on each axis.
  defaultScale = transform()->localScale();
  if (!image) image = gameObject()->GetComponent<engine::Image>();
  if (auto* img = image.get()) sprite_Normal = img->sprite();
  dragEnabled_ = listenerCount(static_cast<int>(EventTriggerType::Drag)) > 0;
  // Only then does the object take drags: otherwise they go on to a
  // scrolling parent.
  if (dragEnabled_ && !gameObject()->GetComponent<UIEventDrag>()) gameObject()->AddComponent<UIEventDrag>();
}

void UIEvent::ScaleTo(glm::vec3 to) {
  // Without this, a quick release would leave the press tween and the release tween both writing
  // the scale.
  if (scaleTween_) scaleTween_->Kill();
  scaleTween_ = engine::Tweens::Scale(transform(), to, scaleDuration);
  scaleTween_->SetEase(engine::Ease::Linear);
}

// Hands the event to one other object under the pointer. Any kind other than PointerDown and
// PointerUp is treated as a click.
void UIEvent::PassEvent(engine::PointerEventData& data, int kind) {
  auto* es = engine::EventSystem::current();
  if (!es) return;
  engine::GameObject* current = data.pointerCurrentRaycast.gameObject.get();
  if (!current) current = gameObject();
  for (const auto& hit : es->RaycastAll(data.position)) {
    engine::GameObject* go = hit.gameObject.get();
    if (!go || go == current) continue;
    // The receiver gets a copy whose raycast names its own hit, and the caller's data stays
    // unchanged.
    engine::PointerEventData passed = data;
    passed.pointerCurrentRaycast = hit;
    using engine::EventSystem;
    switch (static_cast<EventTriggerType>(kind)) {
      case EventTriggerType::PointerDown:
        EventSystem::Execute<engine::IPointerDownHandler>(EventSystem::GetEventHandler<engine::IPointerDownHandler>(go),
                                                          [&](engine::IPointerDownHandler& h) { h.OnPointerDown(passed); });
        break;
      case EventTriggerType::PointerUp:
        EventSystem::Execute<engine::IPointerUpHandler>(EventSystem::GetEventHandler<engine::IPointerUpHandler>(go),
                                                        [&](engine::IPointerUpHandler& h) { h.OnPointerUp(passed); });
        break;
      default: {
        // Submit first (to a hub there), then the click.
        auto* target = EventSystem::GetEventHandler<engine::IPointerClickHandler>(go);
        if (target)
          if (auto* hub = target->GetComponent<UIEvent>()) hub->OnSubmit(passed);
        EventSystem::Execute<engine::IPointerClickHandler>(target,
                                                           [&](engine::IPointerClickHandler& h) { h.OnPointerClick(passed); });
      }
    }
    // The search ends at the first eligible hit, even when no handler was found for it; objects
    // further down are not tried.
    return;
  }
}

void UIEvent::OnPointerEnter(engine::PointerEventData& data) { Raise(EventTriggerType::PointerEnter, data); }
void UIEvent::OnPointerExit(engine::PointerEventData& data) { Raise(EventTriggerType::PointerExit, data); }

void UIEvent::OnPointerDown(engine::PointerEventData& data) {
  eventData = std::make_shared<engine::PointerEventData>(data);
  // Multiplies the starting scale, not the current one, so repeated presses do not add up: a
  // resting scale of 2 always goes to 2.2.
  if (clickScale) ScaleTo(defaultScale * pressScale);
  if (auto* img = image.get()) {
    if (enabledColorChange) img->setColor(Presscolor);
    if (enabledImageChange && sprite_Press) img->setSprite(sprite_Press);
  }
  CallEventDelegate(static_cast<int>(EventTriggerType::PointerDown));
  if (passingClickEvent) PassEvent(data, static_cast<int>(EventTriggerType::PointerDown));
}

void UIEvent::OnPointerUp(engine::PointerEventData& data) {
  eventData = std::make_shared<engine::PointerEventData>(data);
  if (clickScale) ScaleTo(defaultScale);
  if (auto* img = image.get()) {
    // Release sets Defaulcolor, not the colour the image had before the press, so an image tinted
    // otherwise must have Defaulcolor set to match.
    if (enabledColorChange) img->setColor(Defaulcolor);
    // sprite_Normal dates from Start. A script that changes the image's sprite later must update
    // it too, or a release brings the old sprite back when sprite feedback is on.
    if (enabledImageChange && sprite_Normal) img->setSprite(sprite_Normal);
  }
  CallEventDelegate(static_cast<int>(EventTriggerType::PointerUp));
  if (passingClickEvent) PassEvent(data, static_cast<int>(EventTriggerType::PointerUp));
}

void UIEvent::OnPointerClick(engine::PointerEventData& data) {
  if (clickAudioId >= 1 && clickAudioId <= 65535 && playClickSound) {
    // A failing sound is logged here so that the click still reaches the listeners.
    try {
      playClickSound(clickAudioId);
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    }
  }
  eventData = std::make_shared<engine::PointerEventData>(data);
  CallEventDelegate(static_cast<int>(EventTriggerType::PointerClick));
  if (passingClickEvent) PassEvent(data, static_cast<int>(EventTriggerType::PointerClick));
}

void UIEvent::OnDrag(engine::PointerEventData& data) {
  // Scripts can call OnDrag by name without the relay component, so the flag is tested here as
  // well.
  if (dragEnabled_) Raise(EventTriggerType::Drag, data);
}
void UIEvent::OnDrop(engine::PointerEventData& data) { Raise(EventTriggerType::Drop, data); }
void UIEvent::OnScroll(engine::PointerEventData& data) { Raise(EventTriggerType::Scroll, data); }
void UIEvent::OnUpdateSelected(engine::BaseEventData& data) { Raise(EventTriggerType::UpdateSelected, data); }
void UIEvent::OnSelect(engine::BaseEventData& data) { Raise(EventTriggerType::Select, data); }
void UIEvent::OnDeselect(engine::BaseEventData& data) { Raise(EventTriggerType::Deselect, data); }
void UIEvent::OnMove(engine::AxisEventData& data) { Raise(EventTriggerType::Move, data); }
void UIEvent::OnInitializePotentialDrag(engine::PointerEventData& data) {
  Raise(EventTriggerType::InitializePotentialDrag, data);
}
void UIEvent::OnBeginDrag(engine::PointerEventData& data) { Raise(EventTriggerType::BeginDrag, data); }
void UIEvent::OnEndDrag(engine::PointerEventData& data) { Raise(EventTriggerType::EndDrag, data); }
void UIEvent::OnSubmit(engine::BaseEventData& data) { Raise(EventTriggerType::Submit, data); }
void UIEvent::OnCancel(engine::BaseEventData& data) { Raise(EventTriggerType::Cancel, data); }

void UIEvent::OnEndEdit() {
  // Submit listeners must accept a null eventData: OnSubmit delivers the same kind with data, this
  // path without.
  eventData = nullptr;
  CallEventDelegate(static_cast<int>(EventTriggerType::Submit));
}

// defaultScale, sprite_Normal and dragEnabled_ are left at their defaults, for the copy's own
// Start to fill in.
UIEvent::UIEvent(const UIEvent& other)
    : engine::Component(other),
      clickAudioId(other.clickAudioId),
      clickScale(other.clickScale),
      passingClickEvent(other.passingClickEvent),
      image(other.image),
      sprite_Press(other.sprite_Press),
      Presscolor(other.Presscolor),
      Defaulcolor(other.Defaulcolor),
      enabledColorChange(other.enabledColorChange),
      enabledImageChange(other.enabledImageChange) {}

// The cast loses nothing for the ids OnPointerClick lets through. Another caller must keep to that
// range, since 65536 would become 0.
std::function<void(int)> UIEvent::playClickSound = [](int id) { OrvAudio::PlaySound(static_cast<uint16_t>(id)); };

// Listeners are registered at run time and not carried into copies; the
// authored settings are fields.
ORV_TYPE(UIEvent, engine::Component) {
  type.Field("clickAudioId", &UIEvent::clickAudioId)
      .Doc("Sound played on click when 1..65535.")
      .Field("clickScale", &UIEvent::clickScale)
      .Doc("Press feedback by scaling to 1.1 times.")
      .Field("passingClickEvent", &UIEvent::passingClickEvent)
      .Doc("Also delivers clicks to the widget underneath.")
      .Field("image", &UIEvent::image)
      .Doc("Target of the colour and sprite feedback (the image on the same object by default).")
      .Asset("sprite_Press", "Sprite", &UIEvent::sprite_Press)
      .Doc("Sprite shown while pressed.")
      .Field("Presscolor", &UIEvent::Presscolor)
      .Doc("Image colour while pressed.")
      .Field("Defaulcolor", &UIEvent::Defaulcolor)
      .Doc("Image colour on release.")
      .Field("enabledColorChange", &UIEvent::enabledColorChange)
      .Doc("Colour feedback on.")
      .Field("enabledImageChange", &UIEvent::enabledImageChange)
      .Doc("Sprite feedback on.");
}

}  // namespace orv
