// SPDX-License-Identifier: MIT
// Base of every control: it can be interactable or not, takes keyboard
// focus (the event system's selected object), shows its state by tinting
// its target graphic, and navigates to a neighbour on the arrow keys.
//
// States, in priority order: disabled (not interactable, or a CanvasGroup
// above says so), pressed (a left press on it that is not yet released),
// selected (it has focus), highlighted (the pointer is over it), normal.
// The tint is drawn over the graphic's own colour, so the author's colour
// stays. Highlighted and selected tint white (no change) unless set.
//
// Navigation: Automatic picks the nearest interactable selectable in the
// direction pressed (by the centres of their rects, favouring ones straight
// ahead), Horizontal and Vertical do that on their axis only, Explicit uses
// selectOnUp/Down/Left/Right, None never moves focus (and is skipped by Tab).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

class Graphic;
class RectTransform;

enum class Navigation { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
  ORV_COMPONENT(Selectable)

 public:
  Selectable() = default;
  // Settings only: state and listeners are not copied.
  Selectable(const Selectable& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  // Enabled selectables, in the order they were enabled.
  static const std::vector<Selectable*>& allSelectables();

  bool interactable() const { return interactable_; }
  void setInteractable(bool value);
  // Interactable here and not switched off by a CanvasGroup above.
  bool IsInteractable() const;
  // nullptr: the graphic on the same object.
  void setTargetGraphic(Graphic* g);
  Graphic* targetGraphic() const;

  Color normalColor = Color::White();
  Color highlightedColor = Color::White();
  Color pressedColor = Color::FromBytes(200, 200, 200);
  Color selectedColor = Color::White();
  Color disabledColor = Color::FromBytes(200, 200, 200, 128);

  Navigation navigationMode() const { return navigation_; }
  void setNavigationMode(Navigation n) { navigation_ = n; }
  Handle<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;

  SelectionState currentSelectionState() const;
  bool pressed() const { return pressed_; }
  bool hovered() const { return hovered_; }
  bool hasSelection() const { return selected_; }
  // Makes this the event system's selected object.
  void Select();
  // The selectable navigation reaches from here in a direction (nullptr: none).
  Selectable* FindSelectableOnLeft() { return Find(MoveDirection::Left); }
  Selectable* FindSelectableOnRight() { return Find(MoveDirection::Right); }
  Selectable* FindSelectableOnUp() { return Find(MoveDirection::Up); }
  Selectable* FindSelectableOnDown() { return Find(MoveDirection::Down); }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The state changed: tint, and whatever a control shows for it.
  virtual void DoStateTransition(SelectionState state);
  void UpdateState() { DoStateTransition(currentSelectionState()); }
  RectTransform* rectTransform() const;

 private:
  Selectable* Find(MoveDirection dir);
  Handle<Graphic> target_;
  bool targetSet_ = false;
  bool interactable_ = true;
  bool pressed_ = false;
  bool hovered_ = false;
  bool selected_ = false;
  Navigation navigation_ = Navigation::Automatic;
};

}  // namespace orv::engine
