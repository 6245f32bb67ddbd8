// SPDX-License-Identifier: MIT
// Server-side values the scripts set and read: the server number, the
// project version and the game clock. Nothing in the client advances the
// clock; the scripts set it from server messages. Main thread only.
#pragma once

#include <cstdint>

#include "client/net/PacketFields.h"

namespace orv {

// The game clock, in this field order (also its packet layout: int32 and six bytes).
struct sGameDateTime {
  int32_t Year = 0;
  uint8_t Season = 0;
  uint8_t Month = 0;
  uint8_t Week = 0;
  uint8_t Day = 0;
  uint8_t Hour = 0;
  uint8_t Min = 0;
};

inline void VisitFields(PacketFields& f, sGameDateTime& r) {
  f.Field(r.Year);
  f.Field(r.Season);
  f.Field(r.Month);
  f.Field(r.Week);
  f.Field(r.Day);
  f.Field(r.Hour);
  f.Field(r.Min);
}

class ServerData {
 public:
  static uint8_t ServerNo();
  static void SetServerNo(uint8_t v);
  static uint8_t Project_Version();  // 20 at start
  static void SetProject_Version(uint8_t v);

  static int32_t GameYear();
  static void SetGameYear(int32_t v);
  static uint8_t GameSeason();
  static void SetGameSeason(uint8_t v);
  static uint8_t GameMonth();
  static void SetGameMonth(uint8_t v);
  static uint8_t GameWeek();
  static void SetGameWeek(uint8_t v);
  static uint8_t GameDay();
  static void SetGameDay(uint8_t v);
  static uint8_t GameHour();
  static void SetGameHour(uint8_t v);
  static uint8_t GameMin();
  static void SetGameMin(uint8_t v);

  // The whole clock record.
  static sGameDateTime& GameDateTime();
};

}  // namespace orv
