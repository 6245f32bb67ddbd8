// SPDX-License-Identifier: MIT
// Tween as scripts see it: the settings (chaining: each returns the tween),
// Kill, Complete, Pause, Play, Restart, what it is doing, and the makers of
// the shortcut tweens of transforms, UI rects and graphics. Script functions
// given as callbacks are called through lua::Callback (errors are logged).
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using engine::Ease;
using engine::LoopType;
using engine::Tween;

namespace {
// Exposes tweens to scripts: static makers build one through Tweens, chained setters configure it,
// and control and query methods act on it afterwards. The setter lambdas change the tween and
// return Self, a shared pointer that joins the existing ownership through shared_from_this, so a
// chain keeps working on the same object. That needs a tween already held by a shared_ptr.
// Functions given to OnComplete, OnUpdate and OnKill pass through Wrap, while Float adapts its
// setter in a lambda of its own. The two enums registered last supply the values that SetEase and
// SetLoops take.
std::shared_ptr<Tween> Self(Tween& t) { return std::static_pointer_cast<Tween>(t.shared_from_this()); }
// Adapts a script callback to the argument-free function type the tween stores. An empty callback
// becomes a null Tween::Callback, so the tween is handed no function at all rather than one that
// wraps nothing.
Tween::Callback Wrap(Callback cb) {
  if (!cb) return nullptr;
  // Captured by value because cb is a parameter that is gone once Wrap returns, while the tween
  // calls the function in later frames.
  return [cb] { cb.Invoke(); };
}
}  // namespace

// SetLoops and Kill each appear under one name with two parameter counts. SetLoops(n) leaves the
// loop type to the C++ default, and Kill() passes false, so the tween stops where it is instead of
// being completed first. The second entry of each pair has an empty Doc text and adds only the
// parameter names.
ORV_ENGINE_BINDING(Tween) {
  // The order within a setter lambda matters only in that the change comes before Self: the
  // returned pointer is the same tween, not a copy, so SetDelay(1) followed by SetLoops(3) leaves
  // both settings on one object. Kill's lambdas return nothing, so a script can't chain further
  // calls after it.
  Class<Tween>("Tween")
      .Doc("Something that changes over game time: a value tween or a sequence, with delay, ease, loops and callbacks.")
      .Base<engine::Object>()
      .Method("SetDelay", +[](Tween& t, double s) { t.SetDelay(s); return Self(t); })
      .Doc("Waits this many seconds before the first loop; returns the tween.", {"delay"})
      .Method("SetLoops", +[](Tween& t, int n) { t.SetLoops(n); return Self(t); })
      .Doc("Plays n loops (-1 for ever); returns the tween.", {"loops"})
      .Method("SetLoops", +[](Tween& t, int n, LoopType type) { t.SetLoops(n, type); return Self(t); })
      .Doc("", {"loops", "loopType"})
      .Method("SetEase", +[](Tween& t, Ease e) { t.SetEase(e); return Self(t); })
      .Doc("The ease curve (Ease); returns the tween.", {"ease"})
      .Method("SetUpdate", +[](Tween& t, bool unscaled) { t.SetUpdate(unscaled); return Self(t); })
      .Doc("True: runs on unscaled time; returns the tween.", {"isIndependentUpdate"})
      .Method("OnComplete", +[](Tween& t, Callback fn) { t.OnComplete(Wrap(fn)); return Self(t); })
      .Doc("Calls the function once the last loop ends; returns the tween.", {"action"})
      .Method("OnUpdate", +[](Tween& t, Callback fn) { t.OnUpdate(Wrap(fn)); return Self(t); })
      .Doc("Calls the function after every update; returns the tween.", {"action"})
      .Method("OnKill", +[](Tween& t, Callback fn) { t.OnKill(Wrap(fn)); return Self(t); })
      .Doc("Calls the function when the tween is killed; returns the tween.", {"action"})
      .Method("Kill", +[](Tween& t) { t.Kill(false); })
      .Doc("Stops the tween where it is.")
      .Method("Kill", +[](Tween& t, bool complete) { t.Kill(complete); })
      .Doc("", {"complete"})
      .Method("Complete", &Tween::Complete)
      .Doc("Jumps to the end, calls OnComplete and kills the tween.")
      .Method("Pause", &Tween::Pause)
      .Doc("Stops advancing until Play.")
      .Method("Play", &Tween::Play)
      .Doc("Advances again after Pause.")
      .Method("Restart", &Tween::Restart)
      .Doc("Back to the start, delay included, and playing.")
      .Method("IsActive", &Tween::IsActive)
      .Doc("False once killed.")
      .Method("IsPlaying", &Tween::IsPlaying)
      .Doc("Active and not paused.")
      .Method("IsComplete", &Tween::IsComplete)
      .Doc("Whether the last loop has ended.")
      .Method("Duration", +[](const Tween& t) { return t.duration(); })
      .Doc("One loop's length in seconds.")
      .Method("Elapsed", +[](const Tween& t) { return t.elapsed(); })
      .Doc("Seconds played so far, the delay included.")
      .Static("Float", +[](float from, float to, double seconds, Callback setter) {
        // The setter is copied into the lambda, since it is called long after this binding has
        // returned. Each new number is wrapped in a Value and sent as a one-element argument list,
        // which is how the script function receives it as its single parameter.
        return engine::Tweens::To(from, to, seconds, [setter](float v) { setter.Invoke({Value(v)}); });
      })
      .Doc("A tween of a number: setter(value) every frame.", {"from", "to", "duration", "setter"})
      .Static("Move", +[](engine::Transform* t, glm::vec3 to, double s) { return engine::Tweens::Move(t, to, s); })
      .Doc("Moves a transform's local position.", {"transform", "endValue", "duration"})
      .Static("Scale", +[](engine::Transform* t, glm::vec3 to, double s) { return engine::Tweens::Scale(t, to, s); })
      .Doc("Scales a transform.", {"transform", "endValue", "duration"})
      .Static("Rotate", +[](engine::Transform* t, glm::vec3 to, double s) { return engine::Tweens::Rotate(t, to, s); })
      .Doc("Turns a transform's local Euler angles (degrees).", {"transform", "endValue", "duration"})
      .Static("AnchorPos", +[](engine::RectTransform* t, glm::vec2 to, double s) { return engine::Tweens::AnchorPos(t, to, s); })
      .Doc("Moves a UI rect's anchored position.", {"rectTransform", "endValue", "duration"})
      .Static("Color", +[](engine::Graphic* g, engine::Color to, double s) { return engine::Tweens::Colour(g, to, s); })
      .Doc("Changes a UI graphic's colour.", {"graphic", "endValue", "duration"})
      .Static("Fade", +[](engine::Graphic* g, float to, double s) { return engine::Tweens::Fade(g, to, s); })
      .Doc("Changes a UI graphic's alpha.", {"graphic", "endValue", "duration"})
      .Static("KillAll", +[](bool complete) { return engine::TweenManager::KillAll(complete); })
      .Doc("Kills every tween; the number killed.", {"complete"});
  // The strings are the names scripts write, so renaming one breaks scripts even if the C++
  // enumerator stays the same. A curve added to Ease can't be reached by name from scripts until
  // it has a pair here.
  Enum<Ease>("Ease",
             {{"Unset", Ease::Unset}, {"Linear", Ease::Linear}, {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine},
              {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad},
              {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
              {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart},
              {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint}, {"OutQuint", Ease::OutQuint},
              {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo},
              {"InOutExpo", Ease::InOutExpo}, {"InCirc", Ease::InCirc}, {"OutCirc", Ease::OutCirc},
              {"InOutCirc", Ease::InOutCirc}, {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic},
              {"InOutElastic", Ease::InOutElastic}, {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack},
              {"InOutBack", Ease::InOutBack}, {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce},
              {"InOutBounce", Ease::InOutBounce}},
             "The ease curves of tweens.");
  // These are the values for the second argument of SetLoops; SetLoops(-1, LoopType.Yoyo), for
  // example, repeats for ever in the Yoyo manner.
  Enum<LoopType>("LoopType", {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}},
                 "How a tween's loops follow each other.");
}

}  // namespace orv::lua
