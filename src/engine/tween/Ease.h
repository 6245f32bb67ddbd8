// SPDX-License-Identifier: MIT
// The standard ease set (Penner's curves): each maps the elapsed fraction of
// a tween, 0..1, to the fraction of the change applied. Back and elastic
// curves leave 0..1 on the way; every curve gives 0 at 0 and 1 at 1.
//
// The numbers are what scripts pass as an ease type (Unset takes the
// default ease, OutQuad).
#pragma once

namespace orv::engine {

enum class Ease {
  Unset = 0,
  Linear = 1,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,  // 31
};
inline constexpr int kEaseCount = 32;

// [in] t: the elapsed fraction, clamped to 0..1. An ease outside the list
// is taken as Linear.
float Evaluate(Ease ease, float t);

}  // namespace orv::engine
