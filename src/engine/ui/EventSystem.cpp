// SPDX-License-Identifier: MIT
#include "engine/ui/EventSystem.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PhysicsRaycaster.h"

namespace orv::engine {

namespace {
std::vector<EventSystem*>& Enabled() {
  static std::vector<EventSystem*> systems;
  return systems;
}

PointerEventData::InputButton FromSdlButton(Uint8 b) {
  if (b == SDL_BUTTON_RIGHT) return PointerEventData::InputButton::Right;
  if (b == SDL_BUTTON_MIDDLE) return PointerEventData::InputButton::Middle;
  return PointerEventData::InputButton::Left;
}

int MousePointerId(PointerEventData::InputButton b) { return -1 - static_cast<int>(b); }
int FingerPointerId(SDL_FingerID id) { return static_cast<int>(id & 0x7fffffff); }
}  // namespace

EventSystem* EventSystem::current() { return Enabled().empty() ? nullptr : Enabled().back(); }

EventSystem* EventSystem::EnsureExists() {
  if (EventSystem* es = current()) return es;
  return GameObject::Create("EventSystem")->AddComponent<EventSystem>();
}

void EventSystem::OnEnable() {
  Enabled().push_back(this);
  handlerId_ = Engine::Get().AddEventHandler([this](const SDL_Event& e) { return HandleSdlEvent(e); });
}

void EventSystem::OnDisable() {
  auto& e = Enabled();
  e.erase(std::remove(e.begin(), e.end(), this), e.end());
  if (handlerId_) Engine::Get().RemoveEventHandler(handlerId_);
  handlerId_ = 0;
  pointers_.clear();
}

bool EventSystem::HandleSdlEvent(const SDL_Event& ev) {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a touch: the finger event comes too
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
      Move({static_cast<float>(ev.motion.x), h - static_cast<float>(ev.motion.y)}, -1);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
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
    default:
      break;
  }
  return false;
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
  return it != pointers_.end() && Top(it->second.data.position).isValid();
}

bool EventSystem::HasHandler(GameObject* go, bool (*test)(Component*)) {
  for (const auto& c : go->components())
    if (!c->IsDestroyPending() && c->isActiveAndEnabled() && test(c.get())) return true;
  return false;
}

void EventSystem::ForEachHandler(GameObject* go, bool (*test)(Component*), const std::function<void(Component*)>& fn) {
  // A handler may add or remove components: walk a copy, skip what went away.
  const auto components = go->components();
  for (const auto& c : components) {
    if (c->IsDestroyPending() || !c->isActiveAndEnabled() || !test(c.get())) continue;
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
  GameObject* hit = d.pointerCurrentRaycast.gameObject.get();

  GameObject* pressed = GetEventHandler<IPointerDownHandler>(hit);
  if (pressed)
    Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  else
    pressed = GetEventHandler<IPointerClickHandler>(hit);

  const double now = Time::realtimeSinceStartup();
  if (pressed && p.lastPress.get() == pressed && now - d.clickTime < kMultiClickSeconds)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = pressed;
  d.rawPointerPress = hit;
  d.pointerDrag = GetEventHandler<IDragHandler>(hit);
  d.dragging = false;
  p.pressed = true;
}

void EventSystem::Up(glm::vec2 position, int pointerId, PointerEventData::InputButton button) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end() || !it->second.pressed) return;  // a release without a press: nothing to finish
  Pointer& p = it->second;
  PointerEventData& d = p.data;
  d.button = button;
  d.position = position;
  d.pointerCurrentRaycast = Top(position);
  GameObject* hit = d.pointerCurrentRaycast.gameObject.get();

  GameObject* pressed = d.pointerPress.get();
  if (pressed) Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  // The up handlers may have destroyed or deactivated things; look again.
  pressed = d.pointerPress.get();
  GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(hit);
  if (pressed && pressed == clickHandler && d.eligibleForClick) {
    d.pointerClick = pressed;
    Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  }
  d.eligibleForClick = false;
  p.lastPress = d.pointerPress;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  p.pressed = false;
}

void EventSystem::Move(glm::vec2 position, int pointerId) {
  Pointer& p = pointers_[pointerId];
  PointerEventData& d = p.data;
  d.pointerId = pointerId;
  d.position = position;
  if (!p.pressed || !d.pointerDrag) return;
  if (!d.dragging) {
    const glm::vec2 moved = position - d.pressPosition;
    if (glm::dot(moved, moved) <= kDragThreshold * kDragThreshold) return;
    // A drag ends the chance of a click, as on a phone.
    d.dragging = true;
    d.eligibleForClick = false;
  }
  d.pointerCurrentRaycast = Top(position);
  Execute<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

ORV_TYPE(EventSystem, Component) {}

}  // namespace orv::engine
