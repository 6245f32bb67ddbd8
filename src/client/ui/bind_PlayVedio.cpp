// SPDX-License-Identifier: MIT
// PlayVedio as scripts see it: the class-level PlayMovie.
#include "client/ui/PlayVedio.h"
#include "luabind/Class.h"

// Registers PlayVedio with its one static function, so scripts call PlayMovie on the class,
// without an instance, passing the flag first and the file name second.
ORV_LUA_BINDING(PlayVedio) {
  orv::lua::Class<orv::PlayVedio>("PlayVedio")
      .Base<orv::engine::Component>()
      .Doc("Plays movies full screen over everything, on black, scaled to fit with the aspect kept.")
      .Static("PlayMovie", &orv::PlayVedio::PlayMovie)
      .Doc("Plays the video file; with Value true a click or touch cancels it, with false nothing can. Logs the name, the flag and \"Showed Vedio\".", {"Value", "fileName"});
}
