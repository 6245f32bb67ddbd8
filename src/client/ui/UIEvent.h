// SPDX-License-Identifier: MIT
// The per-widget event hub that buttons and touch areas carry: it receives
// the engine's pointer events and calls every listener registered for the
// event kind, in registration order.
//
// Kinds follow the engine's event-trigger numbering (EventTriggerType);
// scripts pass the numbers. Registering the same action twice for a kind
// keeps one: actions are the same when they carry the same identity (the
// script binding passes the script function's), or, without one, when they
// are the same plain function. An exception from a listener is logged and
// the next listener still runs.
//
// Press feedback: with clickScale the object scales to 1.1 times its
// starting scale over 0.1 s while pressed (and back on release); with an
// image its colour turns Presscolor (enabledColorChange) and its sprite
// sprite_Press (enabledImageChange). A click plays the sound clickAudioId
// (1..65535) through playClickSound (OrvAudio). With passingClickEvent, pointer down,
// pointer up and click (as submit then click) also go to the widget under
// this one: the first object hit under the pointer, in ray order, that is
// not the object the pointer hits now.
//
// Drags (kind 5) are delivered only when a drag listener is registered by the
// time the hub starts, so that drags otherwise reach scrolling parents.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventInterfaces.h"
#include "luabind/Value.h"

namespace orv::engine {
class Image;
class Sprite;
}  // namespace orv::engine

namespace orv {

enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  UpdateSelected = 8,
  Select = 9,
  Deselect = 10,
  Move = 11,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
  Submit = 15,
  Cancel = 16,
};

class UIEvent : public engine::Component,
                public engine::IPointerEnterHandler,
                public engine::IPointerExitHandler,
                public engine::IPointerDownHandler,
                public engine::IPointerUpHandler,
                public engine::IPointerClickHandler,
                public engine::IInitializePotentialDragHandler,
                public engine::IBeginDragHandler,
                public engine::IEndDragHandler,
                public engine::IDropHandler,
                public engine::IScrollHandler,
                public engine::IUpdateSelectedHandler,
                public engine::ISelectHandler,
                public engine::IDeselectHandler,
                public engine::IMoveHandler,
                public engine::ISubmitHandler,
                public engine::ICancelHandler {
  ORV_COMPONENT(UIEvent)

 public:
  using Action = std::function<void(UIEvent&)>;

  struct Listener {
    Action listener;
    // What makes two registrations the same action; nullptr when unknown.
    const void* identity = nullptr;
    bool isPassing = false;  // always false
  };

  UIEvent() = default;
  // A copy starts with no listeners (they are registered at run time) and
  // keeps the authored settings.
  UIEvent(const UIEvent& other);
  std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  // Plays a click sound by id: OrvAudio.PlaySound unless replaced (tests).
  static std::function<void(int)> playClickSound;

  // Registers `action` for kind `triggerType` unless the same action is
  // already registered for it. `identity` names the action (see above).
  void SetListener(int triggerType, Action action, const void* identity = nullptr);
  void SetListener(EventTriggerType triggerType, Action action, const void* identity = nullptr) {
    SetListener(static_cast<int>(triggerType), std::move(action), identity);
  }
  // Empties every kind's list.
  void ClearListener();
  // Calls the listeners of one kind (CallEventDelegate).
  void CallEventDelegate(int kind);
  int listenerCount(int kind) const;

  // The event being delivered (a copy, kept after the delivery); none for OnEndEdit.
  std::shared_ptr<engine::BaseEventData> eventData;
  std::map<int, std::vector<Listener>> listenerDictionary;

  int clickAudioId = 0;
  bool clickScale = false;
  bool passingClickEvent = false;
  lua::Value parameter;  // a free slot for the scripts
  engine::Handle<engine::Image> image;
  std::shared_ptr<engine::Sprite> sprite_Normal;
  std::shared_ptr<engine::Sprite> sprite_Press;
  engine::Color Presscolor = engine::Color::FromBytes(140, 140, 140, 255);
  engine::Color Defaulcolor = engine::Color::White();
  glm::vec3 defaultScale{1.0f};
  static constexpr float pressScale = 1.1f;
  static constexpr double scaleDuration = 0.1;
  bool enabledColorChange = true;
  bool enabledImageChange = false;

  void Start() override;

  // The engine's handlers; scripts may call them by name too.
  void OnPointerEnter(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void OnPointerClick(engine::PointerEventData& data) override;
  // Through the drag relay added at start (UIEventDrag).
  void OnDrag(engine::PointerEventData& data);
  void OnDrop(engine::PointerEventData& data) override;
  void OnScroll(engine::PointerEventData& data) override;
  void OnUpdateSelected(engine::BaseEventData& data) override;
  void OnSelect(engine::BaseEventData& data) override;
  void OnDeselect(engine::BaseEventData& data) override;
  void OnMove(engine::AxisEventData& data) override;
  void OnInitializePotentialDrag(engine::PointerEventData& data) override;
  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  void OnSubmit(engine::BaseEventData& data) override;
  void OnCancel(engine::BaseEventData& data) override;
  // Wired to an input field's end of editing: no event data, kind 15.
  void OnEndEdit();

  bool dragDelivered() const { return dragEnabled_; }

 private:
  template <class D>
  void Raise(EventTriggerType kind, const D& data);
  void ScaleTo(glm::vec3 to);
  void PassEvent(engine::PointerEventData& data, int kind);

  std::shared_ptr<engine::Tween> scaleTween_;
  bool dragEnabled_ = false;
};

}  // namespace orv
