// SPDX-License-Identifier: MIT
// Turns pointer and keyboard input into UI events. Mouse buttons, motion,
// the wheel and touches from SDL (through Engine::AddEventHandler, so at the
// start of a frame), or simulated by a test, are delivered to what the ray
// cast finds top-most under the pointer: that graphic blocks everything
// below it.
//
//   enter/exit  as the pointer moves onto and off objects: exit to the
//          objects of the old hit chain (hit object and parents) that are not
//          in the new one, enter to the new ones.
//   down   to the first object, from the hit graphic's object up through its
//          parents, with an IPointerDownHandler; that object (or, when none
//          has one, the first with an IPointerClickHandler) takes the press.
//          The first object with an ISelectHandler there becomes selected
//          (nothing is selected when there is none). The first drag handler
//          above the hit is told OnInitializePotentialDrag.
//   drag   once the pointer has moved dragThreshold pixels while pressed:
//          OnBeginDrag, then OnDrag per move, on the drag handler; a press
//          on another object than the drag handler is released (pointer up,
//          no click) when the drag begins.
//   up     to the object that took the press; then, when released over the
//          same object, click to it. After a drag: drop to the drop handler
//          under the pointer, end drag to the drag handler.
//   scroll the wheel, to the first scroll handler under the mouse.
//
// Keys go to the selected object: first as KeyEventData to its
// IKeyboardHandler (typed text and IME composition only go there); unless
// the handler Use()d the event, the arrows send a move (Selectables
// navigate), Tab selects the next selectable (Shift+Tab the previous),
// Return submits and Escape cancels. Every frame the selected object gets
// OnUpdateSelected.
//
// Ray casts see graphics that are active, enabled and raycast targets, on
// every active root canvas, front first (higher canvas sortingOrder first,
// then later drawn first); ICanvasRaycastFilter components on a graphic's
// object or its parents can let a point through. After the UI come the
// world's box colliders seen by each camera with a PhysicsRaycaster. SDL events are not
// consumed: other listeners still see them, and IsPointerOverGameObject
// tells whether the UI was hit.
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
  // [Unit: screen pixels] How far a pressed pointer moves before a drag begins.
  int pixelDragThreshold = 10;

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
  // Press at `from`, move to `to` in `steps` moves, release there.
  void SimulateDrag(glm::vec2 from, glm::vec2 to, int steps = 4, int pointerId = -1);
  // Wheel steps at a position (y > 0: away from the user).
  void SimulateScroll(glm::vec2 position, glm::vec2 delta);
  // A key press (SDL keycode and KMOD_* bits), typed text, an IME composition.
  void SimulateKey(int key, int modifiers = 0);
  void SimulateTextInput(const std::string& text);
  void SimulateTextEditing(const std::string& composition, int caret = 0);

  // The selected object (keyboard focus); nullptr when none.
  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Deselects the old object (OnDeselect), selects the new (OnSelect).
  void SetSelectedGameObject(GameObject* go);
  // Sends OnUpdateSelected to the selected object (the frame hook does this).
  void UpdateSelected();
  // The data of a pointer as last seen (nullptr before its first event).
  const PointerEventData* pointerData(int pointerId = -1) const;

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
  void Update() override { UpdateSelected(); }

 private:
  struct Pointer {
    PointerEventData data;
    Handle<GameObject> lastPress;
    bool pressed = false;
  };
  void Hover(PointerEventData& d, GameObject* hit);
  void Key(KeyEventData& k);
  void Navigate(MoveDirection dir);
  void Tab(bool backwards);
  static bool HasHandler(GameObject* go, bool (*test)(Component*));
  static void ForEachHandler(GameObject* go, bool (*test)(Component*), const std::function<void(Component*)>& fn);
  void Down(glm::vec2 position, int pointerId, PointerEventData::InputButton button);
  void Up(glm::vec2 position, int pointerId, PointerEventData::InputButton button);
  void Move(glm::vec2 position, int pointerId);
  RaycastResult Top(glm::vec2 position);

  std::map<int, Pointer> pointers_;
  Handle<GameObject> selected_;
  int handlerId_ = 0;
  bool selecting_ = false;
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
