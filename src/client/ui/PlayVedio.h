// SPDX-License-Identifier: MIT
// Full-screen movie playback for scripts: one movie at a time, played by a
// class-wide engine MoviePlayer over everything else, on black, scaled to
// fit with its aspect kept. The component itself has no fields.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace orv {

namespace engine {
class MoviePlayer;
}

class PlayVedio : public engine::Component {
  ORV_COMPONENT(PlayVedio)

 public:
  // Plays [in] fileName (a path); with Value true a click or touch cancels
  // it, with Value false nothing can. Then logs the name, the flag and
  // "Showed Vedio". A file that cannot be played is an error log line.
  static void PlayMovie(bool Value, const std::string& fileName);
  // The shared player (made on first use).
  static engine::MoviePlayer& player();
  static void ResetClassStateForTests();
};

}  // namespace orv
