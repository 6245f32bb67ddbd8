// SPDX-License-Identifier: MIT
#include "engine/ui/Animator.h"

#include <cmath>

#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Runs a controller's state machine on a game object. Each frame Step enters the default state if
// none is playing, moves the time on, samples the clip, fires its events, updates the state's
// behaviours and then tries transitions. Parameter values and behaviours are held per animator, in
// vectors that run parallel to the controller's parameters and states, so a copy shares the
// controller but starts afresh. Callbacks can replace the controller, so Step, Play and
// TryTransition keep the old one alive and compare it with the current one before going on.
Animator::Animator(const Animator& other)
    : Component(other), speed(other.speed), controllerAsset_(other.controllerAsset_), controller_(other.controller_) {
  MakeBehaviours();
  Rebind();
}

// This is the 32-bit FNV-1a hash. Reading bytes as unsigned char keeps those above 127 from being
// sign-extended, and the final cast can give a negative number.
int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return static_cast<int>(h);
}

void Animator::setController(std::shared_ptr<TextAsset> asset) {
  controllerAsset_ = std::move(asset);
  if (!controllerAsset_) return setRuntimeAnimatorController(nullptr);
  // If the text yields no controller, the one set before stays in use.
  auto c = AnimatorController::FromJson(controllerAsset_->text(), controllerAsset_->name());
  if (c) setRuntimeAnimatorController(std::move(c));
}

// The old state's behaviours are dropped without OnStateExit. Parameters return to their defaults,
// and the next Step enters the new default state.
void Animator::setRuntimeAnimatorController(std::shared_ptr<AnimatorController> c) {
  controller_ = std::move(c);
  MakeBehaviours();
  Rebind();
}

void Animator::MakeBehaviours() {
  behaviours_.clear();
  if (!controller_) return;
  for (const auto& s : controller_->states) {
    // A list is added even for a state without behaviours, so that behaviours_[i] belongs to
    // states[i].
    auto& list = behaviours_.emplace_back();
    for (const auto& name : s.behaviours) {
      if (auto b = StateMachineBehaviour::Make(name)) list.push_back(std::move(b));
      else Log::Warning("Animator: no state behaviour called " + name);
    }
  }
}

void Animator::Rebind() {
  values_.clear();
  // -1 means no state has been entered yet; the next Step then enters the default one.
  state_ = -1;
  time_ = 0;
  if (!controller_) return;
  for (const auto& p : controller_->parameters) values_.push_back(p.defaultValue);
}

// Name and type must both match, otherwise the result is -1 with a warning. SetParam ignores -1
// and the getters return false or 0 for it.
int Animator::Param(std::string_view name, AnimatorParameterType type) const {
  const int i = controller_ ? controller_->FindParameter(name) : -1;
  if (i < 0 || controller_->parameters[i].type != type) {
    Log::Warning("Animator: no parameter " + std::string(name) + " of that type on " +
                 (gameObject() ? gameObject()->name() : std::string("an animator")));
    return -1;
  }
  return i;
}

// Lookup by hash gives -1 without a warning. If two names of the same type share a hash, the first
// one listed is used.
int Animator::ParamByHash(int hash, AnimatorParameterType type) const {
  if (!controller_) return -1;
  for (size_t i = 0; i < controller_->parameters.size(); ++i)
    if (controller_->parameters[i].type == type && StringToHash(controller_->parameters[i].name) == hash)
      return static_cast<int>(i);
  return -1;
}

void Animator::SetParam(int index, float value) {
  if (index >= 0 && index < static_cast<int>(values_.size())) values_[index] = value;
}

void Animator::SetBool(std::string_view name, bool value) { SetParam(Param(name, AnimatorParameterType::Bool), value); }
void Animator::SetBool(int hash, bool value) { SetParam(ParamByHash(hash, AnimatorParameterType::Bool), value); }
bool Animator::GetBool(std::string_view name) const {
  const int i = Param(name, AnimatorParameterType::Bool);
  return i >= 0 && values_[i] != 0;
}
// A trigger stays set until a transition that has it as a condition is taken, or until
// ResetTrigger or Rebind clears it.
void Animator::SetTrigger(std::string_view name) { SetParam(Param(name, AnimatorParameterType::Trigger), 1); }
void Animator::ResetTrigger(std::string_view name) { SetParam(Param(name, AnimatorParameterType::Trigger), 0); }
void Animator::SetInteger(std::string_view name, int value) {
  // All parameters are stored as floats, so whole numbers beyond 16777216 may be rounded.
  SetParam(Param(name, AnimatorParameterType::Int), static_cast<float>(value));
}
int Animator::GetInteger(std::string_view name) const {
  const int i = Param(name, AnimatorParameterType::Int);
  return i >= 0 ? static_cast<int>(values_[i]) : 0;
}
void Animator::SetFloat(std::string_view name, float value) { SetParam(Param(name, AnimatorParameterType::Float), value); }
float Animator::GetFloat(std::string_view name) const {
  const int i = Param(name, AnimatorParameterType::Float);
  return i >= 0 ? values_[i] : 0.0f;
}

bool Animator::HasState(std::string_view name) const { return controller_ && controller_->FindState(name) >= 0; }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
  AnimatorStateInfo info;
  // Before the first Step this already reports the default state, at normalized time 0.
  const int s = state_ >= 0 ? state_ : (controller_ ? controller_->defaultState : -1);
  if (!controller_ || s < 0) return info;
  const AnimatorState& st = controller_->states[s];
  info.name = st.name;
  info.nameHash = StringToHash(st.name);
  info.length = st.clip.length;
  info.loop = st.clip.loop;
  // Time is not wrapped for loops: 2.5 means halfway through the third pass. A playing state of
  // zero length reports 1, so an exit time of up to 1 is met at once.
  info.normalizedTime = st.clip.length > 0 ? time_ / st.clip.length : (state_ >= 0 ? 1.0f : 0.0f);
  return info;
}

// The range leaves out its start, so an event at 1.5 fires in the step from 1.0 to 1.5 and not
// again in the step from 1.5 to 2.0. Events fire in the order the clip lists them.
void Animator::FireEvents(float from, float to, bool includeFrom) {
  const AnimatorState& st = controller_->states[state_];
  if (st.clip.events.empty() || !gameObject()) return;
  const float len = st.clip.length;
  for (const auto& e : st.clip.events) {
    bool hit;
    if (st.clip.loop && len > 0) {
      // Every pass of the event's time within (from, to].
      const float first = std::ceil((from - e.time) / len);
      const float t = e.time + first * len;
      hit = (t > from || (includeFrom && t == from)) && t <= to;
    } else {
      hit = (e.time > from || (includeFrom && e.time == from)) && e.time <= to;
    }
    if (!hit) continue;
    // Receivers may add or remove components: go over a copy of the list.
    auto comps = gameObject()->components();
    for (const auto& c : comps)
      if (auto* r = dynamic_cast<IAnimationEventReceiver*>(c.get()); r && !c->IsDestroyPending())
        r->OnAnimationEvent(e);
  }
}

void Animator::Enter(int state, float time) {
  state_ = state;
  time_ = time;
  const AnimatorState& st = controller_->states[state_];
  if (gameObject()) st.clip.Sample(*gameObject(), time_);
  // An empty range that includes its start fires the events lying exactly on the entry time, such
  // as one at 0.
  FireEvents(time_, time_, true);
  const auto info = GetCurrentAnimatorStateInfo();
  for (auto& b : behaviours_[state_]) b->OnStateEnter(*this, info);
}

void Animator::Exit() {
  if (state_ < 0) return;
  const auto info = GetCurrentAnimatorStateInfo();
  for (auto& b : behaviours_[state_]) b->OnStateExit(*this, info);
}

// All conditions must hold, and the exit time too if there is one. With neither, the transition is
// taken at the first chance.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    const int i = controller_->FindParameter(c.parameter);
    const float v = values_[i];
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v != 0; break;
      case AnimatorConditionMode::IfNot: ok = v == 0; break;
      case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
      case AnimatorConditionMode::Less: ok = v < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
      case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  if (t.hasExitTime) {
    const auto info = GetCurrentAnimatorStateInfo();
    // As normalized time keeps growing, an exit time of 0.9 on a looping clip holds from then on,
    // not just near the end of each pass.
    if (info.normalizedTime < t.exitTime) return false;
  }
  return true;
}

bool Animator::TryTransition() {
  // Transitions out of the state playing now come first, then those from any state.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& t : controller_->transitions) {
      // An any-state transition (from is -1) is skipped when it leads to the current state;
      // otherwise a condition that stays true would restart that state over and over.
      if (pass == 0 ? t.from != state_ : (t.from != -1 || t.to == state_)) continue;
      if (!ConditionsHold(t)) continue;
      for (const auto& c : t.conditions) {
        const int i = controller_->FindParameter(c.parameter);
        // Only the triggers of the chosen transition are used up. They are cleared before Exit and
        // Enter, so a trigger set by a behaviour during those calls is kept for the next
        // transition.
        if (controller_->parameters[i].type == AnimatorParameterType::Trigger) values_[i] = 0;
      }
      const AnimatorTransition chosen = t;  // the behaviours may swap the controller
      auto keep = controller_;
      Exit();
      if (controller_ != keep || !controller_) return false;
      Enter(chosen.to, 0);
      return true;
    }
  }
  return false;
}

void Animator::Step(double seconds) {
  if (!controller_ || controller_->states.empty()) return;
  auto keep = controller_;  // alive through the callbacks below
  if (state_ < 0) Enter(controller_->defaultState, 0);
  if (controller_ != keep) return;
  const AnimatorState& st = controller_->states[state_];
  const float prev = time_;
  // Both speeds multiply: 0.1 seconds at animator speed 2 and state speed 0.5 moves the clip by
  // 0.1.
  time_ += static_cast<float>(seconds) * speed * st.speed;
  // The time before this step is tested, so the step that crosses the end still samples the final
  // pose; later steps leave the properties alone.
  if (!st.clip.loop && st.clip.length > 0 && prev >= st.clip.length) {
    // A finished one-shot clip holds its last pose; its time runs on so
    // exit times still count.
  } else if (gameObject()) {
    // Only the sampled time is wrapped or clamped; time_ itself runs on for events and exit times.
    const float t = st.clip.loop && st.clip.length > 0 ? std::fmod(time_, st.clip.length) : std::min(time_, st.clip.length);
    st.clip.Sample(*gameObject(), t);
  }
  FireEvents(prev, time_, false);
  // A receiver may cause a Rebind, for example by enabling the animator again. That keeps the same
  // controller but resets state_ to -1, which cannot index behaviours_.
  if (controller_ != keep || state_ < 0) return;
  const auto info = GetCurrentAnimatorStateInfo();
  for (auto& b : behaviours_[state_]) b->OnStateUpdate(*this, info);
  if (controller_ != keep) return;
  // A few transitions in one frame at most (zero-length states chain).
  for (int i = 0; i < 4 && controller_ == keep && TryTransition(); ++i) {
  }
}

// An unknown state gives false and changes nothing. Playing the current state exits and enters it
// again.
bool Animator::Play(std::string_view stateName, float normalizedTime) {
  const int s = controller_ ? controller_->FindState(stateName) : -1;
  if (s < 0) return false;
  auto keep = controller_;
  Exit();
  if (controller_ != keep) return false;
  // For a clip of 2 seconds, 0.25 starts at 0.5; events before that moment are passed over.
  Enter(s, normalizedTime * controller_->states[s].clip.length);
  return true;
}

// Enabling starts over: parameters set while disabled return to their defaults and the default
// state is entered on the next Step.
void Animator::OnEnable() { Rebind(); }

void Animator::Update() { Step(Time::deltaTime()); }

// An object that is not a TextAsset casts to null here, which clears the controller.
ORV_TYPE(Animator, Component) {
  // Held as an engine object: the asset resolver hands text assets out as such.
  type.Asset(
          "controller", "TextAsset",
          +[](const Animator& a) { return std::static_pointer_cast<Object>(a.controller()); },
          +[](Animator& a, std::shared_ptr<Object> o) { a.setController(std::dynamic_pointer_cast<TextAsset>(o)); })
      .Doc("The controller, by the name of its JSON text asset.")
      .Field("speed", &Animator::speed)
      .Doc("How fast the states play (1 is as authored).");
}

}  // namespace orv::engine
