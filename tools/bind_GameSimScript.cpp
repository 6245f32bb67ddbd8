// SPDX-License-Identifier: MIT
// Exposes GameSimScript to the simulator's Lua state as the table GameSim
// (the script's global `send` is GameSim.send).
#include <chrono>
#include <thread>

#include "GameSimScript.h"
#include "luabind/Class.h"

namespace orv::tools {

namespace {
// Both sinks are borrowed pointers: whoever sets one must keep the std::function alive until it is
// set back to nullptr. They are plain globals without a lock, so setting and calling them must not
// overlap across threads.
GameSimScript::Sink* g_sink = nullptr;
GameSimScript::RawSink* g_rawSink = nullptr;

// Kinds arrive as doubles, and the range is tested before any cast because converting an
// out-of-range double to uint8_t is undefined. A fraction within the range passes and is cut off
// by the cast: 4.9 becomes 4.
void CheckKinds(double mainKind, double subKind, const char* what) {
  if (mainKind < 0 || mainKind > 255 || subKind < 0 || subKind > 255)
    throw std::runtime_error(std::string(what) + ": the kinds are bytes (0 to 255)");
}
}  // namespace

void GameSimScript::SetSink(Sink* sink) { g_sink = sink; }
void GameSimScript::SetRawSink(RawSink* sink) { g_rawSink = sink; }

std::string GameSimScript::frame(double mainKind, double subKind, const std::string& bytes) {
  CheckKinds(mainKind, subKind, "frame");
  // The 16-bit length counts the 7 header bytes too, which leaves 65535 - 7 = 65528 bytes for the
  // payload.
  if (bytes.size() > 0xFFFF - 7) throw std::runtime_error("frame: the payload is larger than one frame holds");
  const size_t length = bytes.size() + 7;
  // The length goes low byte first: a payload of 300 bytes gives 307 (0x0133), written as 33 01.
  std::string f = {'\x24', '\x25', '\x5E', static_cast<char>(length & 0xFF), static_cast<char>(length >> 8),
                   static_cast<char>(static_cast<uint8_t>(mainKind)), static_cast<char>(static_cast<uint8_t>(subKind))};
  return f + bytes;
}

void GameSimScript::write(const std::string& bytes) {
  if (!g_rawSink) throw std::runtime_error("write is only available inside on_connect and on_command");
  (*g_rawSink)(bytes);
}

void GameSimScript::sleep(double seconds) {
  // The test is a negated range so that NaN, which fails every comparison, is refused as well.
  if (!(seconds >= 0 && seconds <= 10)) throw std::runtime_error("sleep: 0 to 10 seconds");
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Builds no frame itself: the checked kinds and the bare payload go to the sink. The size limit
// matches that of frame().
void GameSimScript::send(double mainKind, double subKind, const std::string& bytes) {
  if (!g_sink) throw std::runtime_error("send is only available inside on_connect and on_command");
  CheckKinds(mainKind, subKind, "send");
  if (bytes.size() > 0xFFFF - 7) throw std::runtime_error("send: the payload is larger than one frame holds");
  (*g_sink)(static_cast<uint8_t>(mainKind), static_cast<uint8_t>(subKind), bytes);
}

}  // namespace orv::tools

ORV_LUA_BINDING(GameSimScript) {
  using orv::tools::GameSimScript;
  // Each list of names follows the parameter order of its C++ function, so a changed signature
  // needs its list changed too.
  orv::lua::Class<GameSimScript>("GameSim")
      .Doc("The simulator's script face: answers to the client being handled.")
      .Static("send", &GameSimScript::send)
      .Doc("Frames, scrambles and queues one command.", {"mainKind", "subKind", "bytes"})
      .Static("frame", &GameSimScript::frame)
      .Doc("The bytes of one server frame, before scrambling.", {"mainKind", "subKind", "bytes"})
      .Static("write", &GameSimScript::write)
      .Doc("Scrambles raw bytes and writes them now, after what send queued.", {"bytes"})
      .Static("sleep", &GameSimScript::sleep)
      .Doc("Waits (at most 10 seconds).", {"seconds"});
}
