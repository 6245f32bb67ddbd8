// SPDX-License-Identifier: MIT
// Plays an InputScript on the running engine, one frame at a time, right
// after the clock has advanced (a frame hook). Pointer, text and key steps
// become SDL events queued with Engine::PushEvent, so they take the path a
// window's events take (the event system sees presses, drags and clicks as a
// player's). Each such step takes a frame of its own; the others run as far
// as they can in the same frame:
//
//   wait-log TEXT   until a log line containing TEXT has been written since
//                   the player started, one that no earlier wait-log took: a
//                   line that came before the step was reached counts, and
//                   waiting twice for the same text needs two lines
//   wait-frames N   N frames
//   screenshot P    the last drawn frame to the PNG file P
//   quit            asks the engine to stop
//
// A screenshot that cannot be written stops the run (failed()).
#pragma once

#include <memory>
#include <string>

#include "engine/platform/InputScript.h"

namespace orv::engine {

class InputScriptPlayer {
 public:
  // Starts playing on the current engine from its next frame.
  explicit InputScriptPlayer(InputScript script);
  ~InputScriptPlayer();
  InputScriptPlayer(const InputScriptPlayer&) = delete;
  InputScriptPlayer& operator=(const InputScriptPlayer&) = delete;

  bool finished() const { return next_ >= script_.steps().size(); }
  bool failed() const { return failed_; }
  // The step being waited on ("line 4: wait-log Demo: arrived"), empty when finished.
  std::string waitingOn() const;

 private:
  class LogWatch;
  void Frame();
  // Runs one step; false when it has to wait for a later frame.
  bool Run(const InputScript::Step& step);

  InputScript script_;
  size_t next_ = 0;
  int framesLeft_ = -1;  // wait-frames in progress
  bool failed_ = false;
  bool inputThisFrame_ = false;
  int hook_ = 0;
  std::shared_ptr<LogWatch> watch_;
};

}  // namespace orv::engine
