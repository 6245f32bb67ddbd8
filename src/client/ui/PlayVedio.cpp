// SPDX-License-Identifier: MIT
#include "client/ui/PlayVedio.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/video/MoviePlayer.h"

namespace orv {

namespace {
// Keeps one movie player for all callers behind static functions. The first call to player()
// creates it, and resetting drops it so that the next use makes a new one; a reference taken
// earlier must not be used after a reset.
std::unique_ptr<engine::MoviePlayer>& sharedPlayer() {
  static std::unique_ptr<engine::MoviePlayer> player;
  return player;
}
}  // namespace

engine::MoviePlayer& PlayVedio::player() {
  auto& p = sharedPlayer();
  if (!p) p = std::make_unique<engine::MoviePlayer>();
  return *p;
}

void PlayVedio::PlayMovie(bool Value, const std::string& fileName) {
  // Play takes the path first and the flag second, the reverse of this method's order.
  player().Play(fileName, Value);
  engine::Log::Info("filename = " + fileName);
  engine::Log::Info(std::string("value = ") + (Value ? "True" : "False"));
  engine::Log::Info("Showed Vedio");
}

void PlayVedio::ResetClassStateForTests() { sharedPlayer().reset(); }

ORV_TYPE(PlayVedio, engine::Component) {}

}  // namespace orv
