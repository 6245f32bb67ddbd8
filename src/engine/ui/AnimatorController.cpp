// SPDX-License-Identifier: MIT
#include "engine/ui/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace orv::engine {
namespace {

using nlohmann::json;

// Builds an AnimatorController from its JSON text and finds its states and parameters by name.
// FromJson reads parameters and states before transitions, because a transition stores state
// indexes and its conditions are checked against the parameters already read. Bad carries the
// complaints raised here; like the JSON library's own exceptions, it ends in the single catch
// block of FromJson, which logs the text and returns nullptr, so a half-read controller never
// reaches the caller.
struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::optional<AnimatorParameterType> ParamType(const std::string& s) {
  if (s == "Bool") return AnimatorParameterType::Bool;
  if (s == "Trigger") return AnimatorParameterType::Trigger;
  if (s == "Int") return AnimatorParameterType::Int;
  if (s == "Float") return AnimatorParameterType::Float;
  return std::nullopt;
}

std::optional<AnimatorConditionMode> Mode(const std::string& s) {
  if (s == "If") return AnimatorConditionMode::If;
  if (s == "IfNot") return AnimatorConditionMode::IfNot;
  if (s == "Greater") return AnimatorConditionMode::Greater;
  if (s == "Less") return AnimatorConditionMode::Less;
  if (s == "Equals") return AnimatorConditionMode::Equals;
  if (s == "NotEqual") return AnimatorConditionMode::NotEqual;
  return std::nullopt;
}

// An absent name, loop flag, curve list or event list falls back to a default, but a curve without
// "property" or "keys", or an event without "function", makes at() throw and rejects the whole
// controller.
AnimationClip ReadClip(const json& j, const std::string& stateName) {
  AnimationClip clip;
  clip.name = j.value("name", stateName);
  clip.loop = j.value("loop", false);
  float last = 0;
  for (const auto& c : j.value("curves", json::array())) {
    AnimationCurve curve;
    curve.path = c.value("path", "");
    curve.property = c.at("property").get<std::string>();
    if (!AnimationClip::KnownProperty(curve.property)) throw Bad("unknown property \"" + curve.property + "\"");
    for (const auto& k : c.at("keys")) {
      if (!k.is_array() || k.size() != 2) throw Bad("a key is not [time, value]");
      AnimationKey key{k[0].get<float>(), k[1].get<float>()};
      // Equal times are allowed: keys at 0, 1, 1 pass, while 0, 1, 0.5 is refused.
      if (!curve.keys.empty() && key.time < curve.keys.back().time) throw Bad("keys out of time order");
      curve.keys.push_back(key);
    }
    last = std::max(last, curve.lastTime());
    clip.curves.push_back(std::move(curve));
  }
  for (const auto& e : j.value("events", json::array())) {
    AnimationEvent ev;
    ev.time = e.value("time", 0.0f);
    ev.functionName = e.at("function").get<std::string>();
    ev.stringParameter = e.value("parameter", "");
    last = std::max(last, ev.time);
    clip.events.push_back(std::move(ev));
  }
  // A stated length can extend the clip but not cut it short. With the last key at 1.5 and an
  // event at 2, a length of 1 gives 2 and a length of 3 gives 3.
  clip.length = std::max(j.value("length", 0.0f), last);
  return clip;
}

}  // namespace

// A linear search where the first match wins, so a later state with a duplicate name cannot be
// reached by name.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(std::string_view text, const std::string& name) {
  auto c = std::make_shared<AnimatorController>();
  c->setName(name);
  try {
    const json j = json::parse(text);
    for (const auto& p : j.value("parameters", json::array())) {
      AnimatorParameter param;
      param.name = p.at("name").get<std::string>();
      auto type = ParamType(p.value("type", "Bool"));
      if (!type) throw Bad("parameter \"" + param.name + "\" has an unknown type");
      param.type = *type;
      if (p.contains("default")) {
        const auto& d = p["default"];
        // Defaults are floats whatever the parameter type, so true becomes 1 and false 0. A value
        // that is neither boolean nor number, such as a string, makes get throw.
        param.defaultValue = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f) : d.get<float>();
      }
      c->parameters.push_back(std::move(param));
    }
    for (const auto& s : j.at("states")) {
      AnimatorState state;
      state.name = s.at("name").get<std::string>();
      state.speed = s.value("speed", 1.0f);
      if (s.contains("clip")) state.clip = ReadClip(s["clip"], state.name);
      for (const auto& b : s.value("behaviours", json::array())) state.behaviours.push_back(b.get<std::string>());
      c->states.push_back(std::move(state));
    }
    // Must come before the next line, which calls front() to use the first state as the default
    // when none is named.
    if (c->states.empty()) throw Bad("no states");
    const std::string def = j.value("defaultState", c->states.front().name);
    c->defaultState = c->FindState(def);
    if (c->defaultState < 0) throw Bad("unknown default state \"" + def + "\"");
    for (const auto& t : j.value("transitions", json::array())) {
      AnimatorTransition tr;
      const std::string from = t.value("from", "Any");
      const std::string to = t.at("to").get<std::string>();
      tr.from = from == "Any" ? -1 : c->FindState(from);
      tr.to = c->FindState(to);
      // An index of -1 means both "any state" and "not found", so the text of `from` is tested as
      // well. It also means that a state named "Any" can be a target but not a named source.
      if ((from != "Any" && tr.from < 0) || tr.to < 0) throw Bad("a transition names an unknown state");
      tr.hasExitTime = t.value("hasExitTime", false);
      tr.exitTime = t.value("exitTime", 1.0f);
      for (const auto& cond : t.value("conditions", json::array())) {
        AnimatorCondition ac;
        ac.parameter = cond.at("parameter").get<std::string>();
        if (c->FindParameter(ac.parameter) < 0) throw Bad("a condition names an unknown parameter \"" + ac.parameter + "\"");
        auto mode = Mode(cond.value("mode", "If"));
        if (!mode) throw Bad("a condition has an unknown mode");
        ac.mode = *mode;
        ac.threshold = cond.value("threshold", 0.0f);
        tr.conditions.push_back(std::move(ac));
      }
      // The order of the text is kept and matters, since an animator takes the first transition
      // whose conditions hold.
      c->transitions.push_back(std::move(tr));
    }
  } catch (const std::exception& e) {
    Log::Error("Animator controller " + name + " is not valid: " + e.what());
    return nullptr;
  }
  return c;
}

}  // namespace orv::engine
