// SPDX-License-Identifier: MIT
// Exposes GameSimScript to the simulator's Lua state as the table GameSim
// (the script's global `send` is GameSim.send).
#include "GameSimScript.h"
#include "luabind/Class.h"

namespace orv::tools {

namespace {
GameSimScript::Sink* g_sink = nullptr;
}

void GameSimScript::SetSink(Sink* sink) { g_sink = sink; }

void GameSimScript::send(double mainKind, double subKind, const std::string& bytes) {
  if (!g_sink) throw std::runtime_error("send is only available inside on_connect and on_command");
  if (mainKind < 0 || mainKind > 255 || subKind < 0 || subKind > 255)
    throw std::runtime_error("send: the kinds are bytes (0 to 255)");
  if (bytes.size() > 0xFFFF - 7) throw std::runtime_error("send: the payload is larger than one frame holds");
  (*g_sink)(static_cast<uint8_t>(mainKind), static_cast<uint8_t>(subKind), bytes);
}

}  // namespace orv::tools

ORV_LUA_BINDING(GameSimScript) {
  orv::lua::Class<orv::tools::GameSimScript>("GameSim").Static("send", &orv::tools::GameSimScript::send);
}
