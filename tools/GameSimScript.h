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
};

}  // namespace orv::tools
