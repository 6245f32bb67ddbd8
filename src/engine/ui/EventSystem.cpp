// SPDX-License-Identifier: MIT
#include "engine/ui/EventSystem.h"

#include "engine/platform/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/PhysicsRaycaster.h"

namespace orv::engine {

namespace {
// Kept in the order the systems were enabled, so the back is the current one. The list lives
// inside the function so that it exists whenever the first system is enabled, whatever the order
// in which static objects are set up.
std::vector<EventSystem*>& Enabled() {
  static std::vector<EventSystem*> systems;
  return systems;
}

// Any button other than right and middle, such as a side button, counts as left and so shares the
// left button's pointer entry.
PointerEventData::InputButton FromSdlButton(Uint8 b) {
  if (b == SDL_BUTTON_RIGHT) return PointerEventData::InputButton::Right;
  if (b == SDL_BUTTON_MIDDLE) return PointerEventData::InputButton::Middle;
  return PointerEventData::InputButton::Left;
}

// Each button has its own id and so its own press, drag and click count. The ids given in the
// header hold only while Left, Right and Middle number 0, 1 and 2.
int MousePointerId(PointerEventData::InputButton b) { return -1 - static_cast<int>(b); }
// The mask keeps the low 31 bits, so the id is never negative: it can't meet a mouse id, and Up
// can tell a touch by its sign.
int FingerPointerId(SDL_FingerID id) { return static_cast<int>(id & 0x7fffffff); }
}  // namespace

EventSystem* EventSystem::current() { return Enabled().empty() ? nullptr : Enabled().back(); }

EventSystem* EventSystem::EnsureExists() {
  if (EventSystem* es = current()) return es;
  return GameObject::Create("EventSystem")->AddComponent<EventSystem>();
}

void EventSystem::OnEnable() {
  Enabled().push_back(this);
  // The lambda holds a bare `this`, so the handler must be removed before this object goes away;
  // OnDisable does that with the id kept here.
  handlerId_ = Engine::Get().AddEventHandler([this](const SDL_Event& e) { return HandleSdlEvent(e); });
}

void EventSystem::OnDisable() {
  auto& e = Enabled();
  // When this was the last one enabled, the one enabled before it becomes current again.
  e.erase(std::remove(e.begin(), e.end(), this), e.end());
  if (handlerId_) Engine::Get().RemoveEventHandler(handlerId_);
  handlerId_ = 0;
  // Presses, hovers and the selection are dropped silently: no up, exit or deselect event is sent
  // for them.
  pointers_.clear();
  selected_ = nullptr;
}

// The result points into the map entry, so it follows later events of that pointer and is valid
// until OnDisable clears the map.
const PointerEventData* EventSystem::pointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

bool EventSystem::HandleSdlEvent(const SDL_Event& ev) {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a touch: the finger event comes too
      // SDL counts y downwards from the top, the UI upwards from the bottom: in a window 600 high,
      // an SDL y of 100 becomes 500.
      const glm::vec2 p{static_cast<float>(ev.button.x), h - static_cast<float>(ev.button.y)};
      const auto b = FromSdlButton(ev.button.button);
      if (ev.type == SDL_MOUSEBUTTONDOWN)
        Down(p, MousePointerId(b), b);
      else
        Up(p, MousePointerId(b), b);
      break;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
      // Motion goes to the left button's pointer whichever button is held, so with SDL input only
      // that pointer gets moves and can start a drag.
      Move({static_cast<float>(ev.motion.x), h - static_cast<float>(ev.motion.y)}, -1);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Touch positions are fractions of the window: (0.25, 0.25) on 800 x 600 becomes (200, 450).
      const glm::vec2 p{ev.tfinger.x * w, h - ev.tfinger.y * h};
      const int id = FingerPointerId(ev.tfinger.fingerId);
      if (ev.type == SDL_FINGERDOWN)
        Down(p, id, PointerEventData::InputButton::Left);
      else if (ev.type == SDL_FINGERUP)
        Up(p, id, PointerEventData::InputButton::Left);
      else
        Move(p, id);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      // A flipped wheel reports its steps with the opposite sign; multiplying by -1 turns them
      // back, so a flipped y of -1 scrolls as 1.
      const float dir = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      SimulateScroll({static_cast<float>(x), h - static_cast<float>(y)},
                     {static_cast<float>(ev.wheel.x) * dir, static_cast<float>(ev.wheel.y) * dir});
      break;
    }
    case SDL_KEYDOWN: {
      KeyEventData k;
      k.kind = KeyEventData::Kind::KeyDown;
      k.key = ev.key.keysym.sym;
      k.modifiers = ev.key.keysym.mod;
      Key(k);
      break;
    }
    case SDL_TEXTINPUT: {
      KeyEventData k;
      k.kind = KeyEventData::Kind::TextInput;
      // SDL hands the text over in a fixed-size array; strnlen stops at its end even if no
      // terminator is found.
      k.text.assign(ev.text.text, strnlen(ev.text.text, sizeof(ev.text.text)));
      Key(k);
      break;
    }
    case SDL_TEXTEDITING: {
      KeyEventData k;
      k.kind = KeyEventData::Kind::TextEditing;
      k.text.assign(ev.edit.text, strnlen(ev.edit.text, sizeof(ev.edit.text)));
      k.editStart = ev.edit.start;
      Key(k);
      break;
    }
    default:
      break;
  }
  return false;
}

void EventSystem::SimulateDrag(glm::vec2 from, glm::vec2 to, int steps, int pointerId) {
  Down(from, pointerId, PointerEventData::InputButton::Left);
  // Zero or negative steps become one, which avoids dividing by zero and makes sure the pointer
  // reaches `to` before the release. With 4 steps from (0, 0) to (40, 0) the moves land on x = 10,
  // 20, 30 and 40, and the first already reaches the default drag threshold of 10.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)), pointerId);
  Up(to, pointerId, PointerEventData::InputButton::Left);
}

void EventSystem::SimulateScroll(glm::vec2 position, glm::vec2 delta) {
  // The wheel shares the entry of the left mouse button, created here if the mouse hasn't been
  // seen yet. Position and ray cast are updated, but the hover chain and any press under way are
  // left alone.
  Pointer& p = pointers_[-1];
  PointerEventData& d = p.data;
  d.pointerId = -1;
  d.delta = position - d.position;
  d.position = position;
  d.scrollDelta = delta;
  d.used = false;
  d.pointerCurrentRaycast = Top(position);
  GameObject* target = GetEventHandler<IScrollHandler>(d.pointerCurrentRaycast.gameObject.get());
  Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(d); });
  // The entry outlives this event; without the reset, later moves and presses would still carry
  // these wheel steps.
  d.scrollDelta = {0, 0};
}

void EventSystem::SimulateKey(int key, int modifiers) {
  KeyEventData k;
  k.kind = KeyEventData::Kind::KeyDown;
  k.key = key;
  k.modifiers = modifiers;
  Key(k);
}

void EventSystem::SimulateTextInput(const std::string& text) {
  KeyEventData k;
  k.kind = KeyEventData::Kind::TextInput;
  k.text = text;
  Key(k);
}

void EventSystem::SimulateTextEditing(const std::string& composition, int caret) {
  KeyEventData k;
  k.kind = KeyEventData::Kind::TextEditing;
  k.text = composition;
  k.editStart = caret;
  Key(k);
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  // OnSelect/OnDeselect handlers may select something else: that is not
  // followed while a change is under way.
  if (selecting_ || go == selected_.get()) return;
  selecting_ = true;
  BaseEventData e;
  if (GameObject* old = selected_.get()) Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(e); });
  // Switched between the two calls: OnDeselect still finds the old object selected, OnSelect
  // already finds the new one.
  selected_ = go;
  if (go) Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(e); });
  selecting_ = false;
}

// Deactivating the selected object doesn't clear the selection at once; it is noticed here on the
// next frame, or in Key if a key comes first.
void EventSystem::UpdateSelected() {
  GameObject* go = selected_.get();
  if (!go) return;
  if (!go->activeInHierarchy()) {
    SetSelectedGameObject(nullptr);
    return;
  }
  BaseEventData e;
  Execute<IUpdateSelectedHandler>(go, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(e); });
}

void EventSystem::Key(KeyEventData& k) {
  GameObject* go = selected_.get();
  if (go && !go->activeInHierarchy()) {
    SetSelectedGameObject(nullptr);
    go = nullptr;
  }
  if (go) Execute<IKeyboardHandler>(go, [&](IKeyboardHandler& h) { h.OnKeyboard(k); });
  // Typed text and compositions end here even when nobody used them; only key presses go on to
  // navigation, submit and cancel.
  if (k.used || k.kind != KeyEventData::Kind::KeyDown) return;
  switch (k.key) {
    case SDLK_LEFT: Navigate(MoveDirection::Left); break;
    case SDLK_RIGHT: Navigate(MoveDirection::Right); break;
    case SDLK_UP: Navigate(MoveDirection::Up); break;
    case SDLK_DOWN: Navigate(MoveDirection::Down); break;
    case SDLK_TAB: Tab((k.modifiers & KMOD_SHIFT) != 0); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // `go` was read before OnKeyboard ran, so submit and cancel go to the object selected when
      // the key arrived, even if the handler moved the selection. Navigate and Tab read the
      // selection afresh.
      if (go) {
        BaseEventData e;
        Execute<ISubmitHandler>(go, [&](ISubmitHandler& h) { h.OnSubmit(e); });
      }
      break;
    case SDLK_ESCAPE:
      if (go) {
        BaseEventData e;
        Execute<ICancelHandler>(go, [&](ICancelHandler& h) { h.OnCancel(e); });
      }
      break;
    default: break;
  }
}

void EventSystem::Navigate(MoveDirection dir) {
  GameObject* go = selected_.get();
  if (!go) {
    // Nothing selected yet: the first key selects the first selectable.
    Tab(false);
    return;
  }
  AxisEventData a;
  a.moveDir = dir;
  a.moveVector = dir == MoveDirection::Left ? glm::vec2(-1, 0) : dir == MoveDirection::Right ? glm::vec2(1, 0)
               : dir == MoveDirection::Up   ? glm::vec2(0, 1)  : glm::vec2(0, -1);
  Execute<IMoveHandler>(go, [&](IMoveHandler& h) { h.OnMove(a); });
}

void EventSystem::Tab(bool backwards) {
  // Reading order: top to bottom, then left to right, by the rects' top-left corners.
  std::vector<Selectable*> list;
  for (Selectable* s : Selectable::allSelectables())
    if (s->IsInteractable() && s->gameObject()->activeInHierarchy() && s->navigationMode() != Navigation::None)
      list.push_back(s);
  if (list.empty()) return;
  auto corner = [](Selectable* s) {
    auto* rt = dynamic_cast<RectTransform*>(s->transform());
    // A selectable without a RectTransform is sorted as if its corner were at the origin.
    if (!rt) return glm::vec2(0.0f);
    const Rect r = rt->GetWorldRect();
    return glm::vec2(r.xMin(), r.yMax());
  };
  std::stable_sort(list.begin(), list.end(), [&](Selectable* a, Selectable* b) {
    const glm::vec2 ca = corner(a), cb = corner(b);
    if (std::fabs(ca.y - cb.y) > 0.5f) return ca.y > cb.y;
    return ca.x < cb.x;
  });
  GameObject* cur = selected_.get();
  // The selected object may be missing from the list, for instance when it isn't interactable; Tab
  // then starts at the first entry, or at the last when going backwards.
  auto it = std::find_if(list.begin(), list.end(), [&](Selectable* s) { return s->gameObject() == cur; });
  size_t i;
  if (it == list.end())
    i = backwards ? list.size() - 1 : 0;
  else {
    const size_t at = static_cast<size_t>(it - list.begin());
    // Both directions wrap around. The size is added before subtracting 1 because size_t can't go
    // below zero: with 4 entries, backwards from 0 gives (0 + 4 - 1) % 4 = 3, and forwards from 3
    // gives 4 % 4 = 0.
    i = backwards ? (at + list.size() - 1) % list.size() : (at + 1) % list.size();
  }
  list[i]->Select();
}

void EventSystem::SimulatePointerDown(glm::vec2 position, int pointerId, PointerEventData::InputButton button) {
  Down(position, pointerId, button);
}
void EventSystem::SimulatePointerUp(glm::vec2 position, int pointerId, PointerEventData::InputButton button) {
  Up(position, pointerId, button);
}
void EventSystem::SimulatePointerMove(glm::vec2 position, int pointerId) { Move(position, pointerId); }
void EventSystem::SimulateClick(glm::vec2 position, int pointerId) {
  Down(position, pointerId, PointerEventData::InputButton::Left);
  Up(position, pointerId, PointerEventData::InputButton::Left);
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 position) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : Canvas::ActiveCanvases())
    if (c->isActiveAndEnabled() && c->isRootCanvas()) canvases.push_back(c);
  // Front first: the canvas drawn last is asked first.
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
    return a->serial() > b->serial();
  });
  std::vector<RaycastResult> out;
  // Each canvas adds its hits to the same list, so the order of the canvases decides the order
  // between their hits. World hits must be added last, since Top takes the first entry.
  for (Canvas* c : canvases) c->Raycast(position, out);
  // The world under the UI: box colliders seen by the cameras with a raycaster.
  for (PhysicsRaycaster* r : PhysicsRaycaster::Enabled())
    if (r->isActiveAndEnabled()) r->Raycast(position, out);
  return out;
}

RaycastResult EventSystem::Top(glm::vec2 position) {
  auto hits = RaycastAll(position);
  return hits.empty() ? RaycastResult{} : hits.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
  auto it = pointers_.find(pointerId);
  // Casts again at the stored position, so the answer reflects what is there now even if the
  // pointer has not moved. A pointer not seen yet gives false.
  return it != pointers_.end() && Top(it->second.data.position).isValid();
}

// Uses the same conditions as ForEachHandler, so that an object found by GetEventHandler has a
// component that Execute will call. Change them together.
bool EventSystem::HasHandler(GameObject* go, bool (*test)(Component*)) {
  for (const auto& c : go->components())
    if (!c->IsDestroyPending() && c->isActiveAndEnabled() && test(c.get())) return true;
  return false;
}

void EventSystem::ForEachHandler(GameObject* go, bool (*test)(Component*), const std::function<void(Component*)>& fn) {
  // A handler may add or remove components: walk a copy, skip what went away.
  const auto components = go->components();
  for (const auto& c : components) {
    // Checked just before each call and not once up front, because an earlier handler of this same
    // event may have disabled or removed a later component.
    if (c->IsDestroyPending() || !c->isActiveAndEnabled() || !test(c.get())) continue;
    // An exception stops only the handler that threw it. The other handlers still run, and callers
    // such as Up and SetSelectedGameObject get to reset their state afterwards.
    try {
      fn(c.get());
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    } catch (...) {
      Log::Exception("unknown exception in a pointer event handler of " + std::string(c->TypeName()));
    }
  }
}

void EventSystem::Down(glm::vec2 position, int pointerId, PointerEventData::InputButton button) {
  Input::SetMousePosition(position);
  // Creates the entry on a pointer's first event. A std::map reference stays valid when other
  // entries are added, so handlers may simulate other pointers meanwhile.
  Pointer& p = pointers_[pointerId];
  PointerEventData& d = p.data;
  d.pointerId = pointerId;
  d.button = button;
  d.position = position;
  d.pressPosition = position;
  d.eligibleForClick = true;
  d.used = false;
  d.pointerCurrentRaycast = Top(position);
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  d.pointerClick = nullptr;
  d.delta = {0, 0};
  d.dragging = false;
  // Restored on every press, before OnInitializePotentialDrag is sent, so a handler can clear it
  // there to let the drag begin with the first move.
  d.useDragThreshold = true;
  GameObject* hit = d.pointerCurrentRaycast.gameObject.get();
  // Enter events come before the press. A touch has usually had no move before it, so this is
  // where its enter events come from.
  Hover(d, hit);

  // Pressing elsewhere than on the selected object moves the selection.
  if (GameObject* sel = GetEventHandler<ISelectHandler>(hit); sel != selected_.get()) SetSelectedGameObject(sel);

  GameObject* pressed = GetEventHandler<IPointerDownHandler>(hit);
  if (pressed)
    Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  else
    pressed = GetEventHandler<IPointerClickHandler>(hit);

  // The time runs from press to press, and the same object must have held the press at the last
  // release. Presses on one object at 0, 0.2 and 0.4 s count 1, 2 and 3; the next at 0.8 s starts
  // again at 1.
  const double now = Time::realtimeSinceStartup();
  if (pressed && p.lastPress.get() == pressed && now - d.clickTime < kMultiClickSeconds)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;
  // Stored only after the down handlers have run, so OnPointerDown still sees the click count and
  // click time of the press before.
  d.pointerPress = pressed;
  d.rawPointerPress = hit;
  d.dragging = false;
  p.pressed = true;
  // Looked up separately from the press, so a button can take the press while a parent takes the
  // drag. If nothing handles drags, later moves only update the hover.
  d.pointerDrag = GetEventHandler<IDragHandler>(hit);
  if (GameObject* drag = d.pointerDrag.get())
    Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Up(glm::vec2 position, int pointerId, PointerEventData::InputButton button) {
  Input::SetMousePosition(position);
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end() || !it->second.pressed) return;  // a release without a press: nothing to finish
  Pointer& p = it->second;
  PointerEventData& d = p.data;
  d.button = button;
  d.delta = position - d.position;
  d.position = position;
  d.pointerCurrentRaycast = Top(position);
  GameObject* hit = d.pointerCurrentRaycast.gameObject.get();

  GameObject* pressed = d.pointerPress.get();
  if (pressed) Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  // The up handlers may have destroyed or deactivated things; look again.
  pressed = d.pointerPress.get();
  // Looked up from the object under the release, so letting go on another child of the pressed
  // button still clicks it, while letting go elsewhere does not.
  GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(hit);
  if (pressed && pressed == clickHandler && d.eligibleForClick) {
    d.pointerClick = pressed;
    Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  }
  // The drop comes before the end of the drag, and `dragging` and `pointerDrag` are still set for
  // both, so a drop handler can see what was dragged.
  if (d.dragging) {
    if (GameObject* drop = GetEventHandler<IDropHandler>(hit))
      Execute<IDropHandler>(drop, [&](IDropHandler& h) { h.OnDrop(d); });
    if (GameObject* drag = d.pointerDrag.get()) Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  }
  d.eligibleForClick = false;
  // Must be copied before the press is cleared below. If a drag took the press away, this is null
  // and the next press counts as a first click.
  p.lastPress = d.pointerPress;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  p.pressed = false;
  // A touch lifted is gone: it leaves what it was over.
  if (pointerId >= 0) Hover(d, nullptr);
  else Hover(d, hit);
}

void EventSystem::Hover(PointerEventData& d, GameObject* hit) {
  // With no hit, the old chain must be empty too before returning: `pointerEnter` may already read
  // null while parents in the chain still wait for their exit.
  if (hit == d.pointerEnter.get() && (hit || d.hovered.empty())) return;
  std::vector<Handle<GameObject>> chain;
  for (GameObject* at = hit; at; at = at->transform()->parent() ? at->transform()->parent()->gameObject() : nullptr)
    chain.emplace_back(at);
  auto in = [](const std::vector<Handle<GameObject>>& list, GameObject* go) {
    return std::any_of(list.begin(), list.end(), [go](const Handle<GameObject>& h) { return h.get() == go; });
  };
  // The old chain is copied and the new one stored before any handler runs, so handlers see the
  // new state. Moving from A to B, both children of P, compares {A, P} with {B, P}: A gets an
  // exit, B an enter and P nothing.
  const auto old = d.hovered;
  d.pointerEnter = hit;
  d.hovered = chain;
  for (const auto& h : old)
    if (GameObject* go = h.get(); go && !in(chain, go))
      Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
  for (const auto& h : chain)
    if (GameObject* go = h.get(); go && !in(old, go))
      Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
}

void EventSystem::Move(glm::vec2 position, int pointerId) {
  Input::SetMousePosition(position);
  Pointer& p = pointers_[pointerId];
  PointerEventData& d = p.data;
  d.pointerId = pointerId;
  d.delta = position - d.position;
  d.position = position;
  d.used = false;
  d.pointerCurrentRaycast = Top(position);
  Hover(d, d.pointerCurrentRaycast.gameObject.get());
  if (!p.pressed) return;
  GameObject* drag = d.pointerDrag.get();
  if (!drag) return;
  if (!d.dragging) {
    const glm::vec2 moved = position - d.pressPosition;
    const float t = static_cast<float>(pixelDragThreshold);
    // Compares squared lengths, which saves a square root. With a threshold of 10, a move of (6,
    // 7) gives 85 and waits, while (6, 8) gives 100 and begins the drag.
    if (d.useDragThreshold && glm::dot(moved, moved) < t * t) return;
    // The press goes to whoever drags: a button inside a scroll view lets go.
    if (GameObject* pressed = d.pointerPress.get(); pressed && pressed != drag) {
      Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      d.eligibleForClick = false;
      d.pointerPress = nullptr;
      d.rawPointerPress = nullptr;
    }
    d.dragging = true;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    // Read again because OnBeginDrag may have cleared or replaced the drag object. If it is still
    // there, the move that began the drag is also delivered as the first OnDrag.
    drag = d.pointerDrag.get();
    if (!drag) return;
  }
  Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

ORV_TYPE(EventSystem, Component) {}

}  // namespace orv::engine
