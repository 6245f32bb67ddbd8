// SPDX-License-Identifier: MIT
// Settings for a whole UI subtree: alpha multiplies the alpha of every
// graphic below (a window fading in), blocksRaycasts false lets the pointer
// through all of them, interactable false disables every control below.
// Groups nest by multiplying (alpha) and and-ing (the flags).
#pragma once

#include "engine/core/Component.h"

namespace orv::engine {

class Transform;

class CanvasGroup : public Component {
  ORV_COMPONENT(CanvasGroup)

 public:
  CanvasGroup() = default;
  CanvasGroup(const CanvasGroup& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  // [Limit: 0..1]
  float alpha() const { return alpha_; }
  void setAlpha(float a);
  bool interactable() const { return interactable_; }
  void setInteractable(bool v);
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void setBlocksRaycasts(bool v);

  // False when an enabled group on `t` or above is not interactable.
  static bool AllowsInteraction(Transform* t);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Changed();
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

}  // namespace orv::engine
