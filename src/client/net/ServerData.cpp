// SPDX-License-Identifier: MIT
#include "client/net/ServerData.h"

namespace orv {

namespace {
// Keeps process-wide values in two file-local bytes and one clock record, and hands them out
// through static accessors. The clock accessors read or write one field of the record GameDateTime
// returns, so there is no second copy to keep in step. Setters store what they get, without a
// range check.
uint8_t g_serverNo = 0;
uint8_t g_projectVersion = 20;
}  // namespace

sGameDateTime& ServerData::GameDateTime() {
  // Built on the first call, with every field zero, and alive until the program ends. Callers get
  // a reference, so filling the whole record shows in the single-field getters at once.
  static sGameDateTime clock;
  return clock;
}

uint8_t ServerData::ServerNo() { return g_serverNo; }
void ServerData::SetServerNo(uint8_t v) { g_serverNo = v; }
uint8_t ServerData::Project_Version() { return g_projectVersion; }
void ServerData::SetProject_Version(uint8_t v) { g_projectVersion = v; }

int32_t ServerData::GameYear() { return GameDateTime().Year; }
void ServerData::SetGameYear(int32_t v) { GameDateTime().Year = v; }
uint8_t ServerData::GameSeason() { return GameDateTime().Season; }
void ServerData::SetGameSeason(uint8_t v) { GameDateTime().Season = v; }
uint8_t ServerData::GameMonth() { return GameDateTime().Month; }
void ServerData::SetGameMonth(uint8_t v) { GameDateTime().Month = v; }
uint8_t ServerData::GameWeek() { return GameDateTime().Week; }
void ServerData::SetGameWeek(uint8_t v) { GameDateTime().Week = v; }
uint8_t ServerData::GameDay() { return GameDateTime().Day; }
void ServerData::SetGameDay(uint8_t v) { GameDateTime().Day = v; }
uint8_t ServerData::GameHour() { return GameDateTime().Hour; }
void ServerData::SetGameHour(uint8_t v) { GameDateTime().Hour = v; }
uint8_t ServerData::GameMin() { return GameDateTime().Min; }
void ServerData::SetGameMin(uint8_t v) { GameDateTime().Min = v; }

}  // namespace orv
