// SPDX-License-Identifier: MIT
// The script face of orv-tools gamesim: a fake server written in Lua.
//
//   function on_connect() send(2, 1, "hello") end
//   function on_command(main, sub, payload)      -- payload: a byte string
//     if main == 4 then send(4, 1, payload) end
//   end
//
// Callbacks run one at a time (one Lua state for all clients); `send` frames
// and scrambles one command to the client whose event is being handled.
// For tests of the client's receive path a script can also cut frames
// itself: frame(main, sub, bytes) gives the unscrambled bytes of one frame,
// write(bytes) scrambles raw bytes and puts them on the wire at once (after
// what send queued), and sleep(seconds) waits between writes:
//
//   local f = frame(3, 1, "abc")
//   for i = 1, #f do write(f:sub(i, i)); sleep(0.002) end   -- byte by byte
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orv::tools {

class GameSimScript {
 public:
  // send(main, sub, bytes) as the script calls it.
  static void send(double mainKind, double subKind, const std::string& bytes);
  // Where send goes while a callback runs (nullptr outside one).
  using Sink = std::function<void(uint8_t mainKind, uint8_t subKind, const std::string& bytes)>;
  static void SetSink(Sink* sink);

  // frame(main, sub, bytes): one server frame, before scrambling.
  static std::string frame(double mainKind, double subKind, const std::string& bytes);
  // write(bytes): scrambled and written now to the client being handled.
  static void write(const std::string& bytes);
  // sleep(seconds), at most 10.
  static void sleep(double seconds);
  using RawSink = std::function<void(const std::string& bytes)>;
  static void SetRawSink(RawSink* sink);
};

}  // namespace orv::tools
