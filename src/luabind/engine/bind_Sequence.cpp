// SPDX-License-Identifier: MIT
// Sequence as scripts see it: Tween.Sequence() makes one; Append, Join,
// Insert, AppendInterval, AppendCallback place tweens and calls on its
// timeline (each returns the sequence).
#include "engine/tween/Tweens.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using engine::Sequence;
using engine::Tween;

namespace {
// Builds tween timelines from scripts by forwarding each step to the engine's Sequence and
// returning the same sequence, so that calls can be chained. Self makes that return value: it
// shares ownership with the existing shared pointer rather than creating a second owner, and the
// cast brings the pointer back to Sequence. The sequence must therefore already be held by a
// shared_ptr, as those from NewSequence are.
std::shared_ptr<Sequence> Self(Sequence& s) { return std::static_pointer_cast<Sequence>(s.shared_from_this()); }
}  // namespace

ORV_ENGINE_BINDING(Sequence) {
  Class<Sequence>("Sequence")
      .Doc("Tweens and calls on one timeline, played as one tween.")
      .Base<Tween>()
      .Static("New", +[] { return engine::Tweens::NewSequence(); })
      .Doc("An empty sequence that starts playing next frame.")
      .Method("Append", +[](Sequence& s, std::shared_ptr<Tween> t) { s.Append(t); return Self(s); })
      .Doc("Puts a tween at the end.", {"tween"})
      .Method("Join", +[](Sequence& s, std::shared_ptr<Tween> t) { s.Join(t); return Self(s); })
      .Doc("Puts a tween alongside the last appended one.", {"tween"})
      .Method("Insert", +[](Sequence& s, double at, std::shared_ptr<Tween> t) { s.Insert(at, t); return Self(s); })
      .Doc("Puts a tween at a time of the timeline.", {"atPosition", "tween"})
      .Method("AppendInterval", +[](Sequence& s, double seconds) { s.AppendInterval(seconds); return Self(s); })
      .Doc("Adds a pause at the end.", {"interval"})
      .Method("AppendCallback", +[](Sequence& s, Callback fn) {
        // The callback is captured by copy because fn ends with this call, while the timeline runs
        // it later. After a 2 second tween and a 1 second interval, it runs at 3 seconds.
        s.AppendCallback([fn] { fn.Invoke(); });
        return Self(s);
      })
      .Doc("Calls a function at the end of what is there so far.", {"callback"});
}

}  // namespace orv::lua
