// SPDX-License-Identifier: MIT
#include "engine/tween/Tweens.h"

#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {
namespace {

// Builds value tweens whose applier blends between two ends and calls a setter, then puts them on
// the manager's list. The shortcuts read the start value from the object when the tween is made,
// not when its delay ends, and go through To and Make. Their setters hold a handle instead of a
// raw pointer, and SetTarget binds the tween's life to the object.
template <class V>
V Lerp(const V& a, const V& b, float t) {
  return a + (b - a) * t;
}
// Blends each channel, alpha included. As a non-template overload it is preferred for Color over
// the generic version. Neither clamps t, so overshooting eases go past the ends.
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

template <class V, class Set>
std::shared_ptr<Tweener> Make(V from, V to, double seconds, Set set) {
  auto t = std::make_shared<Tweener>(seconds, [from, to, set = std::move(set)](float e, int loop) {
    if (!set) return;
    // Incremental loops start each loop where the last one ended.
    const V base = loop ? Lerp(from, to, static_cast<float>(loop)) : from;
    // From 0 to 10, loop 2 runs from 20 to 30, so an eased fraction of 0.5 sets 25. Loop 0 uses
    // the ends exactly as given.
    const V end = loop ? Lerp(from, to, static_cast<float>(loop + 1)) : to;
    set(Lerp(base, end, e));
  });
  TweenManager::Add(t);
  return t;
}

}  // namespace

std::shared_ptr<Tweener> Tweens::To(float from, float to, double seconds, std::function<void(float)> set) {
  return Make(from, to, seconds, std::move(set));
}
std::shared_ptr<Tweener> Tweens::To(glm::vec2 from, glm::vec2 to, double seconds, std::function<void(glm::vec2)> set) {
  return Make(from, to, seconds, std::move(set));
}
std::shared_ptr<Tweener> Tweens::To(glm::vec3 from, glm::vec3 to, double seconds, std::function<void(glm::vec3)> set) {
  return Make(from, to, seconds, std::move(set));
}
std::shared_ptr<Tweener> Tweens::To(Color from, Color to, double seconds, std::function<void(Color)> set) {
  return Make(from, to, seconds, std::move(set));
}

std::shared_ptr<Tweener> Tweens::Path(glm::vec3 from, std::vector<glm::vec3> points, double seconds,
                                      std::function<void(glm::vec3)> set) {
  // The loop number is ignored, so Incremental loops follow the same path again instead of moving
  // on from its end.
  auto t = std::make_shared<Tweener>(seconds, [from, points = std::move(points), set = std::move(set)](float e, int) {
    if (!set) return;
    if (points.empty()) return set(from);
    const float n = static_cast<float>(points.size());
    // With 4 points, e = 0.6 gives pos 2.4: leg 2, 0.4 of the way from points[1] to points[2].
    float pos = e * n;  // legs travelled, may leave 0..n with an overshooting ease
    int leg = static_cast<int>(pos);
    if (pos < 0) leg = 0;
    // At e = 1 pos equals the number of points, one past the last leg; clamping gives the last leg
    // at fraction 1. Overshoot then extends that leg in a straight line, as a negative pos extends
    // the first one backwards.
    if (leg >= static_cast<int>(points.size())) leg = static_cast<int>(points.size()) - 1;
    const glm::vec3 a = leg == 0 ? from : points[leg - 1];
    set(a + (points[leg] - a) * (pos - static_cast<float>(leg)));
  });
  TweenManager::Add(t);
  return t;
}

std::shared_ptr<Tweener> Tweens::Move(Transform* tr, glm::vec3 to, double seconds) {
  Handle<Transform> h(tr);
  auto t = To(tr ? tr->localPosition() : glm::vec3(0), to, seconds, [h](glm::vec3 v) {
    if (auto* x = h.get()) x->setLocalPosition(v);
  });
  // With a null object SetTarget leaves the tween unbound, so it still runs its full time and
  // calls OnComplete.
  t->SetTarget(tr);
  return t;
}

std::shared_ptr<Tweener> Tweens::Scale(Transform* tr, glm::vec3 to, double seconds) {
  Handle<Transform> h(tr);
  auto t = To(tr ? tr->localScale() : glm::vec3(1), to, seconds, [h](glm::vec3 v) {
    if (auto* x = h.get()) x->setLocalScale(v);
  });
  t->SetTarget(tr);
  return t;
}

std::shared_ptr<Tweener> Tweens::Rotate(Transform* tr, glm::vec3 to, double seconds) {
  Handle<Transform> h(tr);
  // Angles blend as plain numbers and take no shorter way round: from 350 to 10 the midpoint is
  // 180.
  auto t = To(tr ? tr->localEulerAngles() : glm::vec3(0), to, seconds, [h](glm::vec3 v) {
    if (auto* x = h.get()) x->setLocalEulerAngles(v);
  });
  t->SetTarget(tr);
  return t;
}

std::shared_ptr<Tweener> Tweens::AnchorPos(RectTransform* tr, glm::vec2 to, double seconds) {
  Handle<RectTransform> h(tr);
  auto t = To(tr ? tr->anchoredPosition() : glm::vec2(0), to, seconds, [h](glm::vec2 v) {
    if (auto* x = h.get()) x->setAnchoredPosition(v);
  });
  t->SetTarget(tr);
  return t;
}

std::shared_ptr<Tweener> Tweens::Colour(Graphic* g, Color to, double seconds) {
  Handle<Graphic> h(g);
  // Alpha is part of the blend, so this also overwrites what a Fade on the same graphic sets.
  auto t = To(g ? g->color() : Color::White(), to, seconds, [h](Color c) {
    if (auto* x = h.get()) x->setColor(c);
  });
  t->SetTarget(g);
  return t;
}

std::shared_ptr<Tweener> Tweens::Fade(Graphic* g, float toAlpha, double seconds) {
  Handle<Graphic> h(g);
  auto t = To(g ? g->color().a : 1.0f, toAlpha, seconds, [h](float a) {
    if (auto* x = h.get()) {
      // The colour is read afresh on each call and only its alpha replaced, so changes made to
      // red, green and blue meanwhile are kept.
      Color c = x->color();
      c.a = a;
      x->setColor(c);
    }
  });
  t->SetTarget(g);
  return t;
}

std::shared_ptr<Sequence> Tweens::NewSequence() {
  auto s = std::make_shared<Sequence>();
  // Listed at once like any other tween, so the next Update already advances it.
  TweenManager::Add(s);
  return s;
}

}  // namespace orv::engine
