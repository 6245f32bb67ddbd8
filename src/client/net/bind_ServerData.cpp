// SPDX-License-Identifier: MIT
// ServerData as scripts see it: the server number, the project version and
// the game clock, all class-wide, all readable and writable.
#include "client/net/ServerData.h"
#include "luabind/Class.h"

// Registers ServerData with Lua in one chained expression. Each property ties a Lua name to the
// addresses of a static getter and a static setter, so the binding itself holds no value and a
// script needs no instance. Initial values given in the Doc texts are plain text here; changing
// one does not change the class.
ORV_LUA_BINDING(ServerData) {
  using orv::ServerData;
  // Order matters in the chain: a Doc text describes the item just before it, the first one the
  // class and the later ones a property.
  orv::lua::Class<ServerData>("ServerData")
      .Doc("Server-side values the scripts set and read: the server number, the project version and the game clock.")
      .StaticProperty("ServerNo", &ServerData::ServerNo, &ServerData::SetServerNo)
      .Doc("The server number (byte, initially 0).")
      .StaticProperty("Project_Version", &ServerData::Project_Version, &ServerData::SetProject_Version)
      .Doc("The project version (byte, initially 20).")
      .StaticProperty("GameYear", &ServerData::GameYear, &ServerData::SetGameYear)
      .Doc("Game clock: the year (int32).")
      .StaticProperty("GameSeason", &ServerData::GameSeason, &ServerData::SetGameSeason)
      .Doc("Game clock: the season (byte).")
      .StaticProperty("GameMonth", &ServerData::GameMonth, &ServerData::SetGameMonth)
      .Doc("Game clock: the month (byte).")
      .StaticProperty("GameWeek", &ServerData::GameWeek, &ServerData::SetGameWeek)
      .Doc("Game clock: the week (byte).")
      .StaticProperty("GameDay", &ServerData::GameDay, &ServerData::SetGameDay)
      .Doc("Game clock: the day (byte).")
      .StaticProperty("GameHour", &ServerData::GameHour, &ServerData::SetGameHour)
      .Doc("Game clock: the hour (byte).")
      .StaticProperty("GameMin", &ServerData::GameMin, &ServerData::SetGameMin)
      .Doc("Game clock: the minute (byte).");
}
