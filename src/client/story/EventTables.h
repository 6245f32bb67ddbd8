// SPDX-License-Identifier: MIT
// The nine story tables in memory, their readers, the tables derived from
// them and the queries the scripts and the event doors make.
//
// A plain value: Event_Data keeps one for the whole run; the content tool and
// the fuzzer make their own. Every file starts with a record count N (int32)
// and the table has N + 1 slots; which slots the records fill differs per
// file (see kSlotRules in the source). Slots no record fills stay empty.
//
// Bad data never reads out of bounds: a count that the remaining bytes cannot
// hold, a negative count below -1 or a text cut short makes Read throw, and
// the tables stay exactly as they were (each file is read into a copy first).
// Duplicate ids are logged and the first one kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "client/story/EventRecords.h"

namespace orv {

class DataReader;

enum class EventFile : int { k1 = 0, k2, k3, k4, k5, k6, k7, EvtExplain, Npc };
constexpr int kEventFileCount = 9;

// "Client_k1" ... "Client_Npc".
const char* EventFileName(EventFile file);
std::optional<EventFile> EventFileByName(std::string_view name);

// One entry of the event-id dictionary shared by NPCs and change points.
struct EventEntity {
  static constexpr int32_t kNpc = 1;
  static constexpr int32_t kChangePoint = 2;
  int32_t kind = 0;
  std::variant<sNpcAttrib, sEvt_out_Attrib> data;
};

class EventTables {
 public:
  static constexpr int cRAL_Col_Max = 21;     // rows of the lookup table
  static constexpr int cRAL_Row_Max = 25000;  // columns of the lookup table
  static constexpr int cTeleport_Door_Max = 300;
  static constexpr int kChangePointRows = 8;

  template <class R>
  using Slots = std::vector<std::optional<R>>;

  // Reads one file. Throws DataReader::EndOfStream for data cut short and
  // std::runtime_error for a count the data cannot hold; nothing changes then.
  void Read(EventFile file, DataReader& reader);
  bool IsLoaded(EventFile file) const { return loaded_[static_cast<int>(file)]; }
  bool AllLoaded() const;

  // Builds the lookup table and the change points once every file is in.
  // False (and nothing done) until then or when already built.
  bool Build();
  bool built() const { return built_; }

  // ---- queries (slots, not ids, unless the name says id) ----
  const sNpcAttrib* GetNpcData(int32_t npcIdx) const;             // 1 <= idx < npc_record_Num
  const sEvt_out_Attrib* GetEventData(int32_t eventId) const;     // 0 <= slot < evt_out_file_record_Num
  const sTouch_out_Attrib* GetTouchData(int32_t touchId) const;   // 0 <= slot <= touch_out_file_record_Num
  const sTalk1_Attrib* GetTalk1Data(int32_t talkId) const;        // 0 <= slot <= talk1_record_Num
  const sTalk2_Attrib* GetTalk2Data(int32_t talkId) const;        // 1 <= slot <= talk2_record_Num
  const sStr6byte_Attrib* GetStrData(int32_t strId) const;        // 1 <= slot <= str_record_Num
  const sStr_index_Attrib* GetStrIndexData(int32_t index) const;  // 0 <= slot <= str_index_record_Num
  const sStoryData* GetStoryData(int32_t id) const;
  const sNpcAttrib* GetNpcById(int32_t npcId) const;
  // RAL[x, y]; 0 outside the table or before Build.
  int32_t GetRAL(int32_t x, int32_t y) const;
  // ChangePoint_array[row, column]; 0 outside.
  int32_t ChangePoint(int32_t row, int32_t column) const;
  int32_t GetChangePointSceneByEventID(int32_t eventSlot) const;
  int32_t GetChangePointTargetByEventID(int32_t eventSlot) const;
  // 0 / "" for a talk or line that is not in the tables.
  int32_t GetNpcAutoTalkLineMax(int32_t okTalkInput) const;
  std::string GetNpcAutoTalkStr(int32_t okTalkInput, int32_t lineCount) const;
  int32_t EventIDToIndex(int32_t eventId) const;  // -1 when unknown
  const EventEntity* GetEventEntity(int32_t eventId) const;

  // ---- the tables ----
  Slots<sResult_Attrib> result_array;
  int32_t result_file_record_Num = 0;
  Slots<sEvt_out_Attrib> evt_out_array;
  int32_t evt_out_file_record_Num = 0;
  Slots<sTouch_out_Attrib> touch_out_array;
  int32_t touch_out_file_record_Num = 0;
  Slots<sTalk1_Attrib> talk1_array;
  int32_t talk1_record_Num = 0;
  Slots<sTalk2_Attrib> talk2_array;
  int32_t talk2_record_Num = 0;
  Slots<sStr_index_Attrib> str_index_array;
  int32_t str_index_record_Num = 0;
  Slots<sStr6byte_Attrib> str_array;
  int32_t str_record_Num = 0;
  std::unordered_map<int32_t, sStoryData> m_StoryData;
  std::vector<int32_t> storyOrder;  // ids of m_StoryData in file order (for the dump)
  Slots<sNpcAttrib> npc_array;
  int32_t npc_record_Num = 0;
  std::unordered_map<int32_t, sNpcAttrib> m_NpcAttrib;

  // ---- derived ----
  std::vector<int32_t> RAL;  // cRAL_Col_Max x cRAL_Row_Max, row-major
  int32_t RAL_max = 0;
  std::vector<int32_t> ChangePoint_array;  // kChangePointRows x cTeleport_Door_Max, row-major
  int32_t ChangePoint_array_count = 0;
  std::unordered_map<int32_t, int32_t> m_EventToChangePoint;    // event slot -> column
  std::unordered_map<int32_t, int32_t> m_EventID_To_EventIndex;  // evt_id -> event slot
  std::unordered_map<int32_t, EventEntity> m_EventID_To_Npc_Portal;

 private:
  void MakeChangePointArray();
  void ReadEvtFile();

  bool loaded_[kEventFileCount] = {};
  bool built_ = false;
};

}  // namespace orv
