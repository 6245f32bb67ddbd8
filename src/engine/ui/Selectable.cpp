// SPDX-License-Identifier: MIT
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

namespace {
// Holds the interaction state shared by controls: event handlers set the pressed, hovered and
// selected flags, and UpdateState reduces them to one state and tints the target graphic. Enabled
// controls are kept in one static list, filled by OnEnable and emptied by OnDisable, which Find
// searches for a neighbour when an arrow key is pressed. The list holds plain pointers and owns
// nothing, so a subclass overriding either method must call the base one. Focus itself belongs to
// the event system; the selected flag here only follows its select and deselect callbacks.
std::vector<Selectable*>& Registry() {
  static std::vector<Selectable*> all;
  return all;
}
}  // namespace

const std::vector<Selectable*>& Selectable::allSelectables() { return Registry(); }

Selectable::Selectable(const Selectable& other)
    : Component(other),
      normalColor(other.normalColor),
      highlightedColor(other.highlightedColor),
      pressedColor(other.pressedColor),
      selectedColor(other.selectedColor),
      disabledColor(other.disabledColor),
      interactable_(other.interactable_),
      navigation_(other.navigation_) {}

RectTransform* Selectable::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Graphic* Selectable::targetGraphic() const {
  // Once a target is set explicitly, the handle's result is returned even when it is null, without
  // falling back to the graphic on this object.
  if (targetSet_) return target_.get();
  return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

void Selectable::setTargetGraphic(Graphic* g) {
  // Must run before target_ changes: the old graphic is found through it and would otherwise keep
  // this control's tint. Passing null clears targetSet_ and so returns to the graphic on the same
  // object.
  if (Graphic* old = targetGraphic()) old->setTint(Color::White());
  target_ = g;
  targetSet_ = g != nullptr;
  UpdateState();
}

void Selectable::setInteractable(bool value) {
  interactable_ = value;
  if (!value) {
    // Drops the press and the focus, so neither shows up again when the control is made
    // interactable later.
    pressed_ = false;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
      es->SetSelectedGameObject(nullptr);
  }
  UpdateState();
}

bool Selectable::IsInteractable() const {
  // The groups above are consulted only when the component is attached to an object; a detached
  // one depends on its own flag.
  return interactable_ && (!gameObject() || CanvasGroup::AllowsInteraction(transform()));
}

// Several flags can be true at once and the first match wins: a focused control under the pointer
// reports Selected, not Highlighted.
SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (selected_) return SelectionState::Selected;
  if (hovered_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state) {
  Graphic* g = targetGraphic();
  if (!g) return;
  switch (state) {
    case SelectionState::Normal: g->setTint(normalColor); break;
    case SelectionState::Highlighted: g->setTint(highlightedColor); break;
    case SelectionState::Pressed: g->setTint(pressedColor); break;
    case SelectionState::Selected: g->setTint(selectedColor); break;
    case SelectionState::Disabled: g->setTint(disabledColor); break;
  }
}

void Selectable::Select() {
  // The flag selected_ is not touched here; it changes in OnSelect.
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

void Selectable::OnEnable() {
  auto& r = Registry();
  // The search keeps a control from being listed twice if it is enabled again without a disable
  // between.
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
  UpdateState();
}

void Selectable::OnDisable() {
  auto& r = Registry();
  // Erasing this way keeps the remaining controls in the order they were enabled, which also
  // settles ties in Find.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  // Cleared so that a control enabled again does not start out pressed or highlighted.
  pressed_ = hovered_ = false;
  // Focus is released only if the event system still points at this object, so another control's
  // focus is left alone. The flag is cleared afterwards in either case, which also covers there
  // being no event system.
  if (selected_)
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
      es->SetSelectedGameObject(nullptr);
  selected_ = false;
  UpdateState();
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  pressed_ = true;
  UpdateState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
  // Unlike the press, the release does not ask whether the control is interactable, so a press
  // ends even if a CanvasGroup switched the control off meanwhile.
  if (e.button != PointerEventData::InputButton::Left) return;
  pressed_ = false;
  UpdateState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  // Recorded even while the control is not interactable, so the state is right if it becomes
  // interactable under the pointer.
  hovered_ = true;
  UpdateState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  UpdateState();
}

void Selectable::OnSelect(BaseEventData&) {
  selected_ = true;
  UpdateState();
}

void Selectable::OnDeselect(BaseEventData&) {
  selected_ = false;
  UpdateState();
}

void Selectable::OnMove(AxisEventData& e) {
  if (e.moveDir == MoveDirection::None) return;
  // The event is marked used only when a neighbour was found; otherwise it is left as it came.
  if (Selectable* next = Find(e.moveDir)) {
    next->Select();
    e.Use();
  }
}

// Explicit mode answers from its links alone. The other modes score the enabled controls by
// position, after Horizontal and Vertical have rejected moves off their axis.
Selectable* Selectable::Find(MoveDirection dir) {
  switch (navigation_) {
    case Navigation::None: return nullptr;
    case Navigation::Explicit: {
      Handle<Selectable>& h = dir == MoveDirection::Left    ? selectOnLeft
                              : dir == MoveDirection::Right ? selectOnRight
                              : dir == MoveDirection::Up    ? selectOnUp
                                                            : selectOnDown;
      Selectable* s = h.get();
      // An unusable link gives no move at all; neither the linked control's own links nor the
      // positions of others are tried.
      return s && s->IsInteractable() && s->isActiveAndEnabled() ? s : nullptr;
    }
    case Navigation::Horizontal:
      if (dir == MoveDirection::Up || dir == MoveDirection::Down) return nullptr;
      break;
    case Navigation::Vertical:
      if (dir == MoveDirection::Left || dir == MoveDirection::Right) return nullptr;
      break;
    case Navigation::Automatic: break;
  }
  RectTransform* rt = rectTransform();
  if (!rt) return nullptr;
  // Unit vector of the move, with y pointing up. Any direction other than left, right or up counts
  // as down.
  const glm::vec2 d = dir == MoveDirection::Left ? glm::vec2(-1, 0) : dir == MoveDirection::Right ? glm::vec2(1, 0)
                    : dir == MoveDirection::Up   ? glm::vec2(0, 1)  : glm::vec2(0, -1);
  const Rect me = rt->GetWorldRect();
  // From the edge of this rect in the direction moved.
  const glm::vec2 from = me.center() + d * (me.size() * 0.5f);
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* s : Registry()) {
    // Controls with navigation None are passed over as targets too, not just as starting points.
    if (s == this || !s->IsInteractable() || s->navigation_ == Navigation::None || !s->gameObject()->activeInHierarchy())
      continue;
    RectTransform* other = s->rectTransform();
    if (!other) continue;
    const glm::vec2 v = other->GetWorldRect().center() - from;
    const float ahead = glm::dot(d, v);
    // Drops what lies behind or exactly sideways. It also guarantees that v is not zero, so the
    // division below is defined.
    if (ahead <= 0) continue;
    // Straight ahead and near scores highest: cos(angle) / distance.
    const float score = ahead / glm::dot(v, v);
    // A centre 10 units straight ahead scores 10 / 100 = 0.1, and one also 10 to the side scores
    // 10 / 200 = 0.05. The strict comparison lets the control enabled earlier win a tie.
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

// Interactable, target graphic and navigation are bound through setters, so switching interactable
// off here also drops press and focus. Colours and links are bound straight to the members.
ORV_TYPE(Selectable, Component) {
  type.Enum<Navigation>("Navigation", {{"None", Navigation::None},
                                       {"Horizontal", Navigation::Horizontal},
                                       {"Vertical", Navigation::Vertical},
                                       {"Automatic", Navigation::Automatic},
                                       {"Explicit", Navigation::Explicit}})
      .Field("interactable", &Selectable::interactable, &Selectable::setInteractable)
      .Doc("Whether it reacts to input.")
      .Field("targetGraphic", &Selectable::targetGraphic, &Selectable::setTargetGraphic)
      .Doc("The graphic tinted by its state.")
      .Field("normalColor", &Selectable::normalColor)
      .Doc("Tint when idle.")
      .Field("highlightedColor", &Selectable::highlightedColor)
      .Doc("Tint while the pointer is over it.")
      .Field("pressedColor", &Selectable::pressedColor)
      .Doc("Tint while pressed.")
      .Field("selectedColor", &Selectable::selectedColor)
      .Doc("Tint while it has keyboard focus.")
      .Field("disabledColor", &Selectable::disabledColor)
      .Doc("Tint while not interactable.")
      .Field("navigation", &Selectable::navigationMode, &Selectable::setNavigationMode)
      .Doc("How the arrow keys leave it: None, Horizontal, Vertical, Automatic or Explicit.")
      .Field("selectOnUp", &Selectable::selectOnUp)
      .Doc("Explicit navigation: the control above.")
      .Field("selectOnDown", &Selectable::selectOnDown)
      .Doc("Explicit navigation: the control below.")
      .Field("selectOnLeft", &Selectable::selectOnLeft)
      .Doc("Explicit navigation: the control to the left.")
      .Field("selectOnRight", &Selectable::selectOnRight)
      .Doc("Explicit navigation: the control to the right.");
}

}  // namespace orv::engine
