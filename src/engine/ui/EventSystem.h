// SPDX-License-Identifier: MIT
// Turns pointer input into UI events. Mouse buttons and touches from SDL
// (through Engine::AddEventHandler, so at the start of a frame) or simulated
// by a test become pointer-down, pointer-up and pointer-click events,
// delivered to what the ray cast finds top-most under the pointer:
//
//   down   to the first object, from the hit graphic's object up through its
//          parents, with an IPointerDownHandler; that object (or, when none
//          has one, the first with an IPointerClickHandler) takes the press.
//   up     to the object that took the press.
//   click  to the object that took the press, when releasing over the same
//          object (the first IPointerClickHandler above what is hit then),
//          unless the pointer dragged.
//   drag   every move of a pressed pointer once it has left the press point
//          by more than kDragThreshold, to the first object with an
//          IDragHandler above what the press hit.
//
// Ray casts see graphics that are active, enabled and raycast targets, on
// every active root canvas, front first (higher canvas sortingOrder first,
// then later drawn first), and then the world's box colliders seen by each
// camera with a PhysicsRaycaster. SDL events are not consumed: other listeners
// still see them, and IsPointerOverGameObject tells whether the UI was hit.
//
// Positions are screen pixels with the origin at the bottom-left, y up; SDL's
// top-left window positions and normalised touch positions are converted.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventInterfaces.h"

union SDL_Event;

namespace orv::engine {

class EventSystem : public Component {
  ORV_COMPONENT(EventSystem)

 public:
  // Releases within this time of the previous click on the same object count up clickCount.
  static constexpr double kMultiClickSeconds = 0.3;
  // [Unit: pixels] How far a pressed pointer moves before it drags.
  static constexpr float kDragThreshold = 10.0f;

  EventSystem() = default;
  EventSystem(const EventSystem& other) : Component(other) {}
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  // The enabled event system (the last enabled); nullptr when none.
  static EventSystem* current();
  // current(), or a new "EventSystem" object with one.
  static EventSystem* EnsureExists();

  // Feeds one SDL event; returns false (events are never consumed).
  bool HandleSdlEvent(const SDL_Event& event);

  // Simulated input, in screen pixels (y up). Mouse pointer ids are -1
  // (left), -2 (right), -3 (middle); touches use their finger id (>= 0).
  void SimulatePointerDown(glm::vec2 position, int pointerId = -1,
                           PointerEventData::InputButton button = PointerEventData::InputButton::Left);
  void SimulatePointerUp(glm::vec2 position, int pointerId = -1,
                         PointerEventData::InputButton button = PointerEventData::InputButton::Left);
  void SimulatePointerMove(glm::vec2 position, int pointerId = -1);
  void SimulateClick(glm::vec2 position, int pointerId = -1);

  // Every raycast target under a screen point, front first.
  std::vector<RaycastResult> RaycastAll(glm::vec2 position);
  // True when the pointer's last position is over a raycast target.
  bool IsPointerOverGameObject(int pointerId = -1);

  // The object a handler of type T would be looked up on: `go` or the first
  // parent with an active and enabled component implementing T.
  template <class T>
  static GameObject* GetEventHandler(GameObject* go);
  // Calls `fn` on every active, enabled component of `go` implementing T;
  // returns true when there was one. Exceptions are logged per handler.
  template <class T, class F>
  static bool Execute(GameObject* go, F&& fn);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Pointer {
    PointerEventData data;
    Handle<GameObject> lastPress;
    bool pressed = false;
  };
  static bool HasHandler(GameObject* go, bool (*test)(Component*));
  static void ForEachHandler(GameObject* go, bool (*test)(Component*), const std::function<void(Component*)>& fn);
  void Down(glm::vec2 position, int pointerId, PointerEventData::InputButton button);
  void Up(glm::vec2 position, int pointerId, PointerEventData::InputButton button);
  void Move(glm::vec2 position, int pointerId);
  RaycastResult Top(glm::vec2 position);

  std::map<int, Pointer> pointers_;
  int handlerId_ = 0;
};

template <class T>
GameObject* EventSystem::GetEventHandler(GameObject* go) {
  auto test = [](Component* c) { return dynamic_cast<T*>(c) != nullptr; };
  for (GameObject* at = go; at; at = at->transform()->parent() ? at->transform()->parent()->gameObject() : nullptr)
    if (HasHandler(at, test)) return at;
  return nullptr;
}

template <class T, class F>
bool EventSystem::Execute(GameObject* go, F&& fn) {
  if (!go) return false;
  bool any = false;
  auto test = [](Component* c) { return dynamic_cast<T*>(c) != nullptr; };
  ForEachHandler(go, test, [&](Component* c) {
    any = true;
    fn(*dynamic_cast<T*>(c));
  });
  return any;
}

}  // namespace orv::engine
