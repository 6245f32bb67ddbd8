// SPDX-License-Identifier: MIT
// Screen as scripts see it: size, density, sleep time-out.
#include "engine/platform/Application.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using namespace orv::engine;

// Exposes the screen's values as static properties, read through the engine's Screen functions
// whenever a script asks. Only sleepTimeout is registered with a setter, so size and density are
// read-only to scripts.
ORV_ENGINE_BINDING(Screen) {
  Class<Screen>("Screen")
      .Doc("The window or screen.")
      .StaticProperty("width", &Screen::width)
      .Doc("Width in pixels.")
      .StaticProperty("height", &Screen::height)
      .Doc("Height in pixels.")
      .StaticProperty("dpi", &Screen::dpi)
      .Doc("Dots per inch.")
      .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::setSleepTimeout)
      .Doc("Seconds before the screen sleeps (-1: never).");

}

}  // namespace orv::lua
