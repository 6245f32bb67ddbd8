// SPDX-License-Identifier: MIT
#include "engine/ui/AnimationClip.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {
namespace {

// Samples animation curves and writes the results to objects by property name. Sample finds each
// curve's object below the root, evaluates the curve and passes the value to Apply, which uses
// Split to separate the property from its component. KnownProperty checks names through the same
// Split, so a property added to Apply must be added there too.
int Axis(char c) { return c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : -1; }

// Splits "localScale.x" into "localScale" and its component index.
bool Split(const std::string& property, std::string& head, int& index) {
  const auto dot = property.find('.');
  if (dot == std::string::npos) {
    head = property;
    // A name without a dot is accepted here with index -1; callers reject it where a component is
    // needed.
    index = -1;
    return true;
  }
  head = property.substr(0, dot);
  const std::string tail = property.substr(dot + 1);
  if (tail.size() != 1) return false;
  if (head == "color") {
    static constexpr std::array<char, 4> rgba{'r', 'g', 'b', 'a'};
    for (int i = 0; i < 4; ++i)
      if (tail[0] == rgba[i]) return index = i, true;
    return false;
  }
  index = Axis(tail[0]);
  return index >= 0;
}

void Apply(GameObject& go, const std::string& property, float v) {
  std::string head;
  int i = -1;
  if (!Split(property, head, i)) return;
  Transform* t = go.transform();
  if (head == "active") {
    // Curves are linear, so keys of 0 at 1 second and 1 at 2 seconds switch the object on at 1.5.
    go.SetActive(v >= 0.5f);
  } else if (head == "localPosition" && i >= 0) {
    // A curve drives one component, so the whole vector is read, changed in one place and written
    // back; the other components keep their values.
    glm::vec3 p = t->localPosition();
    p[i] = v;
    t->setLocalPosition(p);
  } else if (head == "localScale" && i >= 0) {
    glm::vec3 s = t->localScale();
    s[i] = v;
    t->setLocalScale(s);
  } else if (head == "localEulerAngles" && i >= 0) {
    glm::vec3 e = t->localEulerAngles();
    e[i] = v;
    t->setLocalEulerAngles(e);
  } else if ((head == "anchoredPosition" || head == "sizeDelta") && i >= 0 && i < 2) {
    auto* rt = dynamic_cast<RectTransform*>(t);
    if (!rt) return;
    if (head == "anchoredPosition") {
      glm::vec2 p = rt->anchoredPosition();
      p[i] = v;
      rt->setAnchoredPosition(p);
    } else {
      glm::vec2 s = rt->sizeDelta();
      s[i] = v;
      rt->setSizeDelta(s);
    }
  } else if (head == "color" && i >= 0) {
    auto* g = go.GetComponent<Graphic>();
    if (!g) return;
    Color c = g->color();
    float* ch[4] = {&c.r, &c.g, &c.b, &c.a};
    // An unchanged channel skips setColor, so a flat colour curve does not set the graphic on
    // every sample.
    if (*ch[i] == v) return;
    *ch[i] = v;
    g->setColor(c);
  }
}

}  // namespace

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    // The first key at or after time ends the segment: keys (0, 0) and (2, 10) give 2.5 at time
    // 0.5. Two keys at the same time make a step, with the earlier value at that exact time and
    // the later one just after it.
    if (time <= keys[i].time) {
      const AnimationKey& a = keys[i - 1];
      const AnimationKey& b = keys[i];
      const float span = b.time - a.time;
      return span <= 0 ? b.value : a.value + (b.value - a.value) * (time - a.time) / span;
    }
  }
  return keys.back().value;
}

// Checks the name alone: sizeDelta.x is known even if the object turns out to have no
// RectTransform, in which case Apply does nothing.
bool AnimationClip::KnownProperty(const std::string& property) {
  std::string head;
  int i = -1;
  if (!Split(property, head, i)) return false;
  if (head == "active") return i < 0;
  if (head == "localPosition" || head == "localScale" || head == "localEulerAngles") return i >= 0;
  if (head == "anchoredPosition" || head == "sizeDelta") return i >= 0 && i < 2;
  return head == "color" && i >= 0;
}

void AnimationClip::Sample(GameObject& root, float time) const {
  // Curves are applied in list order, so of two curves on the same property the later one wins.
  for (const auto& c : curves) {
    Transform* t = c.path.empty() ? root.transform() : root.transform()->Find(c.path);
    if (!t || !t->gameObject()) continue;
    Apply(*t->gameObject(), c.property, c.Evaluate(time));
  }
}

}  // namespace orv::engine
