// SPDX-License-Identifier: MIT
// A scripted input session: a text file of steps that a run plays as if a
// player sat at the window (orv-client --input FILE). docs/formats/input.md
// describes the format; in short, one step a line:
//
//   # the login window is up: click its button
//   wait-log Login: window open
//   wait-frames 20
//   click 640 504
//   wait-log Demo: login clicked
//   screenshot build/login.png
//   type Hello
//   key Return
//   quit
//
// Parse checks the whole file before anything runs: an unknown step, a
// missing or malformed argument, a coordinate out of range, text that is not
// UTF-8 or a file too large is refused with its line number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::engine {

class InputScript {
 public:
  enum class Kind { WaitLog, WaitFrames, Move, Press, Release, Click, Type, Key, Screenshot, Quit };
  struct Step {
    Kind kind = Kind::Quit;
    int line = 0;       // 1-based line in the file
    int x = 0, y = 0;   // window pixels from the top-left (pointer steps)
    int frames = 0;     // wait-frames
    int32_t key = 0;    // key: the SDL key code
    uint16_t modifiers = 0;  // key: SDL key modifiers (KMOD_...)
    std::string text;   // wait-log, type: the text; key: its name; screenshot: the path
  };

  static constexpr size_t kMaxBytes = 1 << 20;
  static constexpr size_t kMaxText = 1000;
  static constexpr int kMaxCoordinate = 16383;
  static constexpr int kMaxFrames = 1000000;

  // Reads `text` (`name` is used in the messages). On a fault answers false
  // with `error` = "<name>:<line>: <what is wrong>", and `out` unchanged.
  static bool Parse(std::string_view text, const std::string& name, InputScript& out, std::string& error);
  // Reads the file; a missing or unreadable file is an error too.
  static bool Load(const std::string& path, InputScript& out, std::string& error);

  const std::vector<Step>& steps() const { return steps_; }
  // The step's line as written ("click 640 504"), for messages.
  static std::string Describe(const Step& step);

 private:
  std::vector<Step> steps_;
};

}  // namespace orv::engine
