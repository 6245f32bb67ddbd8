// SPDX-License-Identifier: MIT
// Animator as scripts see it: parameters by name (or hash for booleans),
// Play, Rebind, the current state, StringToHash; the controller fields
// ("controller", "speed") come from the type registry.
#include "engine/ui/Animator.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using engine::Animator;

// Registers the script face of Animator in one chain of calls on a Class builder. Each Doc follows
// the entry it describes, so an entry and its Doc have to move together. Most methods are small
// lambdas that pass their arguments straight to the engine object, leaving parameter and state
// handling to Animator itself. The unary plus turns each lambda into a plain function pointer,
// which works only while it captures nothing.
ORV_ENGINE_BINDING(Animator) {
  // SetBool is registered twice, once taking a name and once an int id such as StringToHash gives;
  // the other parameter methods take names only. The controller property pairs a member function
  // as getter with a lambda as setter, and shares ownership through shared_ptr. Play hands its
  // result back to the script, so a caller can notice a missing state. The two Current methods ask
  // for the state info afresh on each call and return one field of it.
  Class<Animator>("Animator")
      .Doc("Plays an animator controller: parameters, states and transitions that animate the object's UI.")
      .Base<engine::Component>()
      .Static("StringToHash", +[](std::string name) { return Animator::StringToHash(name); })
      .Doc("The id of a parameter or state name.", {"name"})
      .Property("runtimeAnimatorController", &Animator::runtimeAnimatorController,
                +[](Animator& a, std::shared_ptr<engine::AnimatorController> c) { a.setRuntimeAnimatorController(c); })
      .Doc("The controller being played.")
      .Method("SetBool", +[](Animator& a, std::string name, bool v) { a.SetBool(name, v); })
      .Doc("Sets a bool parameter.", {"name", "value"})
      .Method("SetBool", +[](Animator& a, int hash, bool v) { a.SetBool(hash, v); })
      .Doc("", {"id", "value"})
      .Method("GetBool", +[](const Animator& a, std::string name) { return a.GetBool(name); })
      .Doc("Reads a bool parameter.", {"name"})
      .Method("SetTrigger", +[](Animator& a, std::string name) { a.SetTrigger(name); })
      .Doc("Sets a trigger (used up by the transition that reads it).", {"name"})
      .Method("ResetTrigger", +[](Animator& a, std::string name) { a.ResetTrigger(name); })
      .Doc("Clears a trigger.", {"name"})
      .Method("SetInteger", +[](Animator& a, std::string name, int v) { a.SetInteger(name, v); })
      .Doc("Sets an int parameter.", {"name", "value"})
      .Method("GetInteger", +[](const Animator& a, std::string name) { return a.GetInteger(name); })
      .Doc("Reads an int parameter.", {"name"})
      .Method("SetFloat", +[](Animator& a, std::string name, float v) { a.SetFloat(name, v); })
      .Doc("Sets a float parameter.", {"name", "value"})
      .Method("GetFloat", +[](const Animator& a, std::string name) { return a.GetFloat(name); })
      .Doc("Reads a float parameter.", {"name"})
      .Method("Play", +[](Animator& a, std::string state) { return a.Play(state); })
      .Doc("Jumps to a state; false when there is none of that name.", {"stateName"})
      .Method("Rebind", &Animator::Rebind)
      .Doc("Back to the default state and the parameters' defaults.")
      .Method("CurrentStateName", +[](const Animator& a) { return a.GetCurrentAnimatorStateInfo().name; })
      .Doc("The name of the state playing now.")
      .Method("CurrentNormalizedTime", +[](const Animator& a) { return a.GetCurrentAnimatorStateInfo().normalizedTime; })
      .Doc("How far the state playing now is, in lengths of its clip.");
}

}  // namespace orv::lua
