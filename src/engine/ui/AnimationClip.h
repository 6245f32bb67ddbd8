// SPDX-License-Identifier: MIT
// An animation clip: curves that move properties of an object tree over
// time, and events that call a named function at a moment of the clip.
//
// A curve names an object by its path below the animated object ("" is the
// object itself, "Panel/Title" a grandchild) and one property:
//   localPosition.x|y|z  localScale.x|y|z  localEulerAngles.x|y|z
//   anchoredPosition.x|y  sizeDelta.x|y    (rect transforms)
//   color.r|g|b|a          (the object's UI graphic)
//   active                 (>= 0.5 active)
// Keys are (time in seconds, value) pairs in time order; values between keys
// are linear, before the first key the first value, after the last the last.
#pragma once

#include <string>
#include <vector>

namespace orv::engine {

class GameObject;

struct AnimationKey {
  float time = 0;
  float value = 0;
};

struct AnimationCurve {
  std::string path;
  std::string property;
  std::vector<AnimationKey> keys;
  float Evaluate(float time) const;
  float lastTime() const { return keys.empty() ? 0.0f : keys.back().time; }
};

struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
};

struct AnimationClip {
  std::string name;
  float length = 0;  // [Unit: seconds] at least the last key of any curve
  bool loop = false;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;

  // Sets every curve's property on the tree below `root` at `time`. Curves
  // whose object or property does not exist are skipped.
  void Sample(GameObject& root, float time) const;
  // True when the property name is one of the list above.
  static bool KnownProperty(const std::string& property);
};

}  // namespace orv::engine
