// SPDX-License-Identifier: MIT
// Makes tweens and puts them on the manager's list: value tweens of floats,
// vectors and colours through a setter, path tweens through points, and the
// shortcuts that animate a transform, a UI rect or a graphic (those are bound
// to their target, see Tween.h).
//
//   Tweens::Scale(panel->transform(), {1.1f, 1.1f, 1}, 0.1)->SetEase(Ease::Linear);
//   Tweens::To(0.f, 1.f, 0.5, [&](float v) { ... })->OnComplete([] { ... });
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/gfx/Color.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweener.h"

namespace orv::engine {

class Transform;
class RectTransform;
class Graphic;

class Tweens {
 public:
  // [in] seconds: one loop's length, >= 0 (0 jumps to the end value on the
  // first frame). The setter gets the value of every frame.
  static std::shared_ptr<Tweener> To(float from, float to, double seconds, std::function<void(float)> set);
  static std::shared_ptr<Tweener> To(glm::vec2 from, glm::vec2 to, double seconds, std::function<void(glm::vec2)> set);
  static std::shared_ptr<Tweener> To(glm::vec3 from, glm::vec3 to, double seconds, std::function<void(glm::vec3)> set);
  static std::shared_ptr<Tweener> To(Color from, Color to, double seconds, std::function<void(Color)> set);
  // Through every point in turn from `from`, each leg taking seconds / the
  // number of points (the ease runs over the whole path). No points: the
  // setter gets `from`.
  static std::shared_ptr<Tweener> Path(glm::vec3 from, std::vector<glm::vec3> points, double seconds,
                                       std::function<void(glm::vec3)> set);

  // Shortcuts from the target's current value, bound to the target.
  static std::shared_ptr<Tweener> Move(Transform* t, glm::vec3 toLocal, double seconds);
  static std::shared_ptr<Tweener> Scale(Transform* t, glm::vec3 to, double seconds);
  // Local Euler angles in degrees, blended angle by angle.
  static std::shared_ptr<Tweener> Rotate(Transform* t, glm::vec3 toDegrees, double seconds);
  static std::shared_ptr<Tweener> AnchorPos(RectTransform* t, glm::vec2 to, double seconds);
  static std::shared_ptr<Tweener> Colour(Graphic* g, Color to, double seconds);
  static std::shared_ptr<Tweener> Fade(Graphic* g, float toAlpha, double seconds);

  // An empty sequence on the list; fill it before the next frame.
  static std::shared_ptr<Sequence> NewSequence();
};

}  // namespace orv::engine
