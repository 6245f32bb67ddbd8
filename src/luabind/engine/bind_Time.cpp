// SPDX-License-Identifier: MIT
// Time as scripts see it: the clocks of the frame.
#include "engine/core/Time.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using namespace orv::engine;

// Registers a script class named Time whose entries are all static, so scripts read the clocks
// from the class itself and need no instance. timeScale is given a setter as well as a getter; the
// other properties are bound with a getter alone. Each Doc call belongs to the entry just before
// it, so the two must move together.
ORV_ENGINE_BINDING(Time) {
  Class<Time>("Time")
      .Doc("The clocks of the frame.")
      .StaticProperty("time", &Time::time)
      .Doc("Game time in seconds since start-up.")
      .StaticProperty("deltaTime", &Time::deltaTime)
      .Doc("Seconds of game time since the last frame.")
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .Doc("Real seconds since the last frame.")
      .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime)
      .Doc("Seconds of one fixed step.")
      .StaticProperty("fixedTime", &Time::fixedTime)
      .Doc("Game time of the current fixed step.")
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .Doc("Real seconds since start-up.")
      .StaticProperty("timeScale", &Time::timeScale, &Time::setTimeScale)
      .Doc("How fast game time passes (1: real time).")
      .StaticProperty("frameCount", &Time::frameCount)
      .Doc("Frames run so far.");

}

}  // namespace orv::lua
