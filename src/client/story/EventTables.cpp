// SPDX-License-Identifier: MIT
// Reading the nine story files and building the derived tables.
//
// Each reader checks the count against the bytes left before it allocates
// (the smallest record of each file times the records asked for), reads
// every record into a fresh table, and only then swaps the table in and adds
// to the dictionaries: a file that turns out short changes nothing.
#include "client/story/EventTables.h"

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "client/net/DataReader.h"
#include "engine/core/Log.h"

namespace orv {

namespace {

using engine::Log;

// Turns the bytes of the story files into slot tables and id dictionaries, derives two integer
// grids from them and answers lookups on the result. Read picks the record type for a file, and
// ReadSlots fills the table by walking the fields that the type lists in Fields. Build runs once
// all files are in: the change points come from k2, the RAL grid from k1, and change points join
// the NPCs in one dictionary of event ids. The constant tables here are indexed by the EventFile
// number, so their order must follow that enum.
constexpr const char* kFileNames[kEventFileCount] = {
    "Client_k1", "Client_k2", "Client_k3", "Client_k4", "Client_k5",
    "Client_k6", "Client_k7", "Client_EvtExplain", "Client_Npc",
};

// Checked ahead of a text read because the length can come from the data: a length byte of 200
// with 50 bytes left stops here.
void Need(DataReader& r, int64_t bytes) {
  if (r.Length() - r.Position() < bytes) throw DataReader::EndOfStream();
}

std::string ReadText(DataReader& r, TextKind kind) {
  switch (kind) {
    case TextKind::Counted8: {
      const uint8_t n = r.ReadByte();
      Need(r, n);
      return r.ReadCharString(n, false);
    }
    case TextKind::Counted16: {
      const uint16_t n = r.ReadUInt16();
      Need(r, n);
      return r.ReadCharString(n, false);
    }
    case TextKind::Fixed40:
      Need(r, 41);
      return r.ReadString(40, false);
    case TextKind::Fixed80:
      Need(r, 81);
      return r.ReadString(80, false);
  }
  return {};
}

template <class R>
void ReadRecord(DataReader& r, R& rec);

// Visitor handed to R::Fields. The order of the fields there is the order the bytes are read in,
// so reordering that list changes the file format. The record is held as void* so that one struct
// serves all record types; each call gets R back from the member pointer.
struct FieldReader {
  DataReader& r;
  void* rec;
  template <class R, class M>
  void operator()(const char*, M R::*field) {
    M& m = static_cast<R*>(rec)->*field;
    // The member's type sets the width read: 4, 2 or 1 bytes. Any other type must be a range of
    // nested records.
    if constexpr (std::is_same_v<M, int32_t>) m = r.ReadInt32();
    else if constexpr (std::is_same_v<M, uint16_t>) m = r.ReadUInt16();
    else if constexpr (std::is_same_v<M, uint8_t>) m = r.ReadByte();
    else {
      for (auto& sub : m) ReadRecord(r, sub);
    }
  }
  template <class R>
  void operator()(const char*, std::string R::*field, TextKind kind) {
    static_cast<R*>(rec)->*field = ReadText(r, kind);
  }
};

template <class R>
void ReadRecord(DataReader& r, R& rec) {
  R::Fields(FieldReader{r, &rec});
}

// Smallest size of one record (texts empty), for the count check.
constexpr int64_t kMinRecordSize[kEventFileCount] = {11, 30, 22, 5, 7, 6, 1, 1745, 72};

// How a file's records fill its N + 1 slots.
struct SlotRule {
  int32_t minCount;   // records are read only when N >= minCount
  int32_t countDiff;  // records read = N + countDiff
  int32_t firstSlot;  // slot of the first record
};
// With N = 5, k1 reads 5 records into slots 1 to 5, k3 reads 6 into slots 0 to 5, and Npc reads 4
// into slots 1 to 4, leaving slots 0 and 5 empty.
constexpr SlotRule kSlotRules[kEventFileCount] = {
    {1, 0, 1},   // k1: N records, slots 1..N
    {1, 0, 0},   // k2: N records, slots 0..N-1
    {0, 1, 0},   // k3: N + 1 records, slots 0..N
    {0, 1, 0},   // k4: N + 1 records, slots 0..N
    {1, 0, 1},   // k5: N records, slots 1..N
    {1, 0, 1},   // k6: N records, slots 1..N (slot 0: an empty record)
    {1, 0, 1},   // k7: N records, slots 1..N
    {1, 0, 0},   // EvtExplain: N records, into a dictionary
    {2, -1, 1},  // Npc: N - 1 records, slots 1..N-1
};

// Hands N back through count. N = -1 passes and gives a table without slots; N = 0 gives one slot,
// which only the k3 and k4 rules fill from the file.
template <class R>
EventTables::Slots<R> ReadSlots(EventFile file, DataReader& r, int32_t& count) {
  const SlotRule& rule = kSlotRules[static_cast<int>(file)];
  const int32_t n = r.ReadInt32();
  if (n < -1) throw std::runtime_error("negative record count " + std::to_string(n));
  // Widened to 64 bits because N near the int32 limit would overflow in the sum here and in the
  // product below.
  const int64_t records = n >= rule.minCount ? int64_t{n} + rule.countDiff : 0;
  if (records * kMinRecordSize[static_cast<int>(file)] > r.Length() - r.Position())
    throw std::runtime_error("record count " + std::to_string(n) + " exceeds the data");
  EventTables::Slots<R> slots(static_cast<size_t>(int64_t{n} + 1));
  for (int64_t i = 0; i < records; ++i) {
    R rec;
    ReadRecord(r, rec);
    slots[static_cast<size_t>(rule.firstSlot + i)] = std::move(rec);
  }
  count = n;
  return slots;
}

}  // namespace

const char* EventFileName(EventFile file) { return kFileNames[static_cast<int>(file)]; }

std::optional<EventFile> EventFileByName(std::string_view name) {
  for (int i = 0; i < kEventFileCount; ++i)
    if (name == kFileNames[i]) return static_cast<EventFile>(i);
  return std::nullopt;
}

bool EventTables::AllLoaded() const {
  for (bool b : loaded_)
    if (!b) return false;
  return true;
}

// In the one-line cases the order around the comma matters: the array is assigned first, and n
// holds the count only after ReadSlots has returned. A throw therefore leaves both the array and
// its count alone.
void EventTables::Read(EventFile file, DataReader& r) {
  int32_t n = 0;
  switch (file) {
    case EventFile::k1: result_array = ReadSlots<sResult_Attrib>(file, r, n), result_file_record_Num = n; break;
    case EventFile::k2: {
      auto slots = ReadSlots<sEvt_out_Attrib>(file, r, n);
      evt_out_array = std::move(slots);
      evt_out_file_record_Num = n;
      // Stops before slot n, which holds no record for this file. A later record with a repeated
      // evt_id stays reachable by slot, but not by id.
      for (int32_t i = 0; i < n; ++i) {
        const int32_t id = evt_out_array[static_cast<size_t>(i)]->evt_id;
        if (!m_EventID_To_EventIndex.emplace(id, i).second)
          Log::Error("ReadClient_k2 EventID Duplicate , Id: " + std::to_string(id));
      }
      break;
    }
    case EventFile::k3: touch_out_array = ReadSlots<sTouch_out_Attrib>(file, r, n), touch_out_file_record_Num = n; break;
    case EventFile::k4: talk1_array = ReadSlots<sTalk1_Attrib>(file, r, n), talk1_record_Num = n; break;
    case EventFile::k5: talk2_array = ReadSlots<sTalk2_Attrib>(file, r, n), talk2_record_Num = n; break;
    case EventFile::k6: {
      auto slots = ReadSlots<sStr_index_Attrib>(file, r, n);
      // Slot 0 gets a default record, so GetStrIndexData(0) answers a pointer rather than null
      // once the file is in. With N = -1 there is no slot 0, hence the check.
      if (!slots.empty()) slots[0] = sStr_index_Attrib{};
      str_index_array = std::move(slots);
      str_index_record_Num = n;
      break;
    }
    case EventFile::k7: str_array = ReadSlots<sStr6byte_Attrib>(file, r, n), str_record_Num = n; break;
    case EventFile::EvtExplain: {
      n = r.ReadInt32();
      const int64_t records = n > 0 ? n : 0;
      if (records * kMinRecordSize[static_cast<int>(file)] > r.Length() - r.Position())
        throw std::runtime_error("record count " + std::to_string(n) + " exceeds the data");
      std::vector<sStoryData> read(static_cast<size_t>(records));
      // All records are read before the first one is entered, so a throw here leaves m_StoryData
      // and storyOrder untouched.
      for (auto& rec : read) ReadRecord(r, rec);
      for (auto& rec : read) {
        const int32_t id = rec.ID;
        if (m_StoryData.count(id)) {
          Log::Error("ReadClient_EvtExplain EvtExplain Duplicate , Id: " + std::to_string(id));
          continue;
        }
        storyOrder.push_back(id);
        m_StoryData.emplace(id, std::move(rec));
      }
      break;
    }
    case EventFile::Npc: {
      auto slots = ReadSlots<sNpcAttrib>(file, r, n);
      npc_array = std::move(slots);
      npc_record_Num = n;
      // Slots 0 and n are empty and must not be dereferenced. The two dictionaries are filled
      // independently: a record with a repeated NpcID can still be the one its npc_event_id names.
      for (int32_t i = 1; i < n; ++i) {
        const sNpcAttrib& rec = *npc_array[static_cast<size_t>(i)];
        if (!m_NpcAttrib.emplace(rec.NpcID, rec).second)
          Log::Error("ReadClient_npc NcpData Duplicate , Id: " + std::to_string(rec.NpcID));
        if (!m_EventID_To_Npc_Portal.emplace(rec.npc_event_id, EventEntity{EventEntity::kNpc, rec}).second)
          Log::Error("ReadClient_npc EventID Duplicate , Id: " + std::to_string(rec.npc_event_id));
      }
      break;
    }
  }
  // Set last, so a file whose first read throws keeps Build waiting.
  loaded_[static_cast<int>(file)] = true;
}

bool EventTables::Build() {
  if (built_ || !AllLoaded()) return false;
  RAL.assign(static_cast<size_t>(cRAL_Col_Max) * cRAL_Row_Max, 0);
  ChangePoint_array.assign(static_cast<size_t>(kChangePointRows) * cTeleport_Door_Max, 0);
  MakeChangePointArray();
  ReadEvtFile();
  built_ = true;
  return true;
}

// Events with evt_kind_base and evt_kind both 1 get a column each, in slot order.
// ChangePoint_array_count tests evt_kind alone and ignores the column limit, so it can exceed the
// number of columns in use.
void EventTables::MakeChangePointArray() {
  ChangePoint_array_count = 0;
  for (int32_t s = 0; s < evt_out_file_record_Num; ++s)
    if (evt_out_array[static_cast<size_t>(s)]->evt_kind == 1) ++ChangePoint_array_count;

  std::fill(ChangePoint_array.begin(), ChangePoint_array.end(), 0);
  int32_t column = 0;
  bool overflowLogged = false;
  for (int32_t s = 0; s < evt_out_file_record_Num; ++s) {
    const sEvt_out_Attrib& e = *evt_out_array[static_cast<size_t>(s)];
    if (e.evt_kind_base != 1 || e.evt_kind != 1) continue;
    // At column = 298 the sum is 299 and the event gets the last column; at 299 it is 300 and the
    // event is skipped, with no entry in either dictionary below.
    if (column + 1 >= cTeleport_Door_Max) {
      // Column 0 stays empty, so 299 change points fit; the rest are left out.
      if (!overflowLogged)
        Log::Error("make_changepoint_array too many change points, Max: " + std::to_string(cTeleport_Door_Max - 1));
      overflowLogged = true;
      continue;
    }
    const int32_t c = ++column;
    // The far edges are stored one past the end: x1 = 10 and x2 = 12 become 10 and 13. The queries
    // rely on row 0 for the scene and row 7 for the target.
    const int32_t rows[kChangePointRows] = {e.screen_id,        e.screen_x1, e.screen_y1, e.screen_x2 + 1,
                                            e.screen_y2 + 1, s,           e.varw1,     e.npc_id};
    for (int row = 0; row < kChangePointRows; ++row)
      ChangePoint_array[static_cast<size_t>(row) * cTeleport_Door_Max + c] = rows[row];
    m_EventToChangePoint[s] = c;
    // NPCs were entered while their file was read, before any change point, so an id used by both
    // keeps naming the NPC.
    if (!m_EventID_To_Npc_Portal.emplace(e.evt_id, EventEntity{EventEntity::kChangePoint, e}).second)
      Log::Error("make_changepoint_array EventID Duplicate , Id: " + std::to_string(e.evt_id));
  }
}

void EventTables::ReadEvtFile() {
  const int32_t n = result_file_record_Num;
  if (n < 1) return;
  // Taken from the last record alone, not from a search for the highest column. Reaching the limit
  // is only logged; the check in the loop decides record by record.
  RAL_max = result_array[static_cast<size_t>(n)]->result_kindx_um + 1;
  if (RAL_max >= cRAL_Row_Max) Log::Error("read_evt_file RAL rows is too small !! Max:" + std::to_string(RAL_max));
  std::fill(RAL.begin(), RAL.end(), 0);
  for (int32_t i = 1; i <= n; ++i) {
    const sResult_Attrib& rec = *result_array[static_cast<size_t>(i)];
    const int32_t col = rec.result_kindx_um;
    if (col < 0 || col >= cRAL_Row_Max || rec.result_input_position >= cRAL_Col_Max) {
      // Outside the table: left out rather than written past it.
      Log::Error("read_evt_file record outside the table, kindx: " + std::to_string(col) +
                 " position: " + std::to_string(rec.result_input_position));
      continue;
    }
    // Row 0 takes the master number and the row of the input position takes the output: column 5
    // with position 3 writes cells 5 and 3 * 25000 + 5 = 75005. When records hit the same cell,
    // the last write stays.
    RAL[static_cast<size_t>(col)] = rec.result_master_no;
    RAL[static_cast<size_t>(rec.result_input_position) * cRAL_Row_Max + col] = rec.result_out_int;
  }
}

// ---------------------------------------------------------------- queries

namespace {
// Null both for an index outside the table and for a slot without a record. The pointer leads into
// the table itself, so it must not be kept past another read of that file.
template <class R>
const R* Slot(const EventTables::Slots<R>& slots, int64_t i) {
  if (i < 0 || i >= static_cast<int64_t>(slots.size())) return nullptr;
  const auto& s = slots[static_cast<size_t>(i)];
  return s ? &*s : nullptr;
}
}  // namespace

const sNpcAttrib* EventTables::GetNpcData(int32_t i) const {
  return i >= 1 && i < npc_record_Num ? Slot(npc_array, i) : nullptr;
}
const sEvt_out_Attrib* EventTables::GetEventData(int32_t i) const {
  return i >= 0 && i < evt_out_file_record_Num ? Slot(evt_out_array, i) : nullptr;
}
// Before the file is in, the count is 0 and i = 0 passes this test; Slot still gives null because
// the table has no slots yet.
const sTouch_out_Attrib* EventTables::GetTouchData(int32_t i) const {
  return i >= 0 && i <= touch_out_file_record_Num ? Slot(touch_out_array, i) : nullptr;
}
const sTalk1_Attrib* EventTables::GetTalk1Data(int32_t i) const {
  return i >= 0 && i <= talk1_record_Num ? Slot(talk1_array, i) : nullptr;
}
const sTalk2_Attrib* EventTables::GetTalk2Data(int32_t i) const {
  return i >= 1 && i <= talk2_record_Num ? Slot(talk2_array, i) : nullptr;
}
const sStr6byte_Attrib* EventTables::GetStrData(int32_t i) const {
  return i >= 1 && i <= str_record_Num ? Slot(str_array, i) : nullptr;
}
const sStr_index_Attrib* EventTables::GetStrIndexData(int32_t i) const {
  return i >= 0 && i <= str_index_record_Num ? Slot(str_index_array, i) : nullptr;
}
const sStoryData* EventTables::GetStoryData(int32_t id) const {
  auto it = m_StoryData.find(id);
  return it == m_StoryData.end() ? nullptr : &it->second;
}
const sNpcAttrib* EventTables::GetNpcById(int32_t id) const {
  auto it = m_NpcAttrib.find(id);
  return it == m_NpcAttrib.end() ? nullptr : &it->second;
}

// x is the row, 0 to 20, and y the column, 0 to 24999, whatever the names of the two limits
// suggest.
int32_t EventTables::GetRAL(int32_t x, int32_t y) const {
  if (RAL.empty() || x < 0 || x >= cRAL_Col_Max || y < 0 || y >= cRAL_Row_Max) return 0;
  return RAL[static_cast<size_t>(x) * cRAL_Row_Max + y];
}

int32_t EventTables::ChangePoint(int32_t row, int32_t column) const {
  if (ChangePoint_array.empty() || row < 0 || row >= kChangePointRows || column < 0 || column >= cTeleport_Door_Max)
    return 0;
  return ChangePoint_array[static_cast<size_t>(row) * cTeleport_Door_Max + column];
}

int32_t EventTables::GetChangePointSceneByEventID(int32_t slot) const {
  auto it = m_EventToChangePoint.find(slot);
  return it == m_EventToChangePoint.end() ? 0 : ChangePoint(0, it->second);
}

int32_t EventTables::GetChangePointTargetByEventID(int32_t slot) const {
  auto it = m_EventToChangePoint.find(slot);
  return it == m_EventToChangePoint.end() ? 0 : ChangePoint(7, it->second);
}

int32_t EventTables::GetNpcAutoTalkLineMax(int32_t t) const {
  const sTalk1_Attrib* talk = Slot(talk1_array, t);
  return talk ? talk->talk_master_no_end : 0;
}

// Lines count from 1, starting at the talk's first slot: begin 40 and lineCount 3 give slot 40 + 3
// - 1 = 42. A line whose npc_player_ask is not 2 gives the empty text. lineCount is not compared
// with GetNpcAutoTalkLineMax here, so callers keep within it.
std::string EventTables::GetNpcAutoTalkStr(int32_t t, int32_t lineCount) const {
  const sTalk1_Attrib* talk = Slot(talk1_array, t);
  if (!talk) return {};
  const sTalk2_Attrib* line = Slot(talk2_array, int64_t{talk->talk_master_no_begin} + lineCount - 1);
  return line && line->npc_player_ask == 2 ? line->talk_memo : std::string();
}

// An unknown id cannot answer 0, since 0 is a valid event slot.
int32_t EventTables::EventIDToIndex(int32_t id) const {
  auto it = m_EventID_To_EventIndex.find(id);
  return it == m_EventID_To_EventIndex.end() ? -1 : it->second;
}

// Finds only NPCs until Build has entered the change points.
const EventEntity* EventTables::GetEventEntity(int32_t id) const {
  auto it = m_EventID_To_Npc_Portal.find(id);
  return it == m_EventID_To_Npc_Portal.end() ? nullptr : &it->second;
}

}  // namespace orv
