// SPDX-License-Identifier: MIT
// The story tables: slot rules, bad data, the derived tables and the queries.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/net/DataReader.h"
#include "client/story/EventTableJson.h"
#include "client/story/EventTables.h"
#include "support/TestEngine.h"

using namespace orv;
using nlohmann::json;

namespace {

// Little-endian bytes laid out by hand, independent of the content tool.
struct Bytes {
  std::vector<uint8_t> b;
  // The cast to unsigned gives put plain shifts for negative values too: -1 becomes the four bytes
  // FF FF FF FF.
  Bytes& i32(int32_t v) { return put(static_cast<uint32_t>(v), 4); }
  Bytes& u16(uint16_t v) { return put(v, 2); }
  Bytes& u8(uint8_t v) { return put(v, 1); }
  // insert returns an iterator, so the comma operator drops it and yields *this, which keeps the
  // calls chainable. No length is written: where the format has a length byte the caller puts it
  // first, as in u8(2).raw("ok").
  Bytes& raw(const std::string& s) { return b.insert(b.end(), s.begin(), s.end()), *this; }
  Bytes& zeros(size_t n) { return b.insert(b.end(), n, 0), *this; }
  // Appends the low n bytes of v, lowest first: put(0x0102, 2) appends 02 and then 01. n must not
  // exceed 4, since shifting a 32-bit value by 32 or more is undefined.
  Bytes& put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
};

// Gives the file a new reader that starts at its first byte, and lets an exception from Read reach
// the caller.
void ReadBytes(EventTables& t, EventFile f, const std::vector<uint8_t>& bytes) {
  DataReader r(bytes);
  t.Read(f, r);
}

// A Client_k2 record. kindBase 1 with kind 1 makes it a change point; kindBase 0 with kind 1 is
// only counted as one.
json Event(int32_t id, int kindBase, int kind, int32_t scene = 0, int x1 = 0, int y1 = 0, int x2 = 0, int y2 = 0,
           int32_t npc = 0, int varw1 = 0) {
  return {{"evt_id", id},       {"evt_kind_base", kindBase}, {"evt_kind", kind}, {"screen_id", scene},
          {"screen_x1", x1},    {"screen_y1", y1},           {"screen_x2", x2},  {"screen_y2", y2},
          {"npc_id", npc},      {"varw1", varw1},            {"varb1", 0},       {"index_touch_begin", 0},
          {"index_touch_end", 0}};
}

json Npc(int32_t id, int32_t eventId, const std::string& name = "npc") {
  json j = json::object();
  // The visitor gets a field name and further arguments, which it ignores. Walking Fields keeps
  // the record complete if sNpcAttrib gains a field. The three assignments below must come after
  // the walk, because it sets Name to the number 0 and the record needs a string there.
  sNpcAttrib::Fields([&](const char* field, auto, auto...) { j[field] = 0; });
  j["NpcID"] = id;
  j["npc_event_id"] = eventId;
  j["Name"] = name;
  return j;
}

// A Client_k1 record. In the lookup table kindx is the column; master goes to row 0 and out to the
// row given by position, so (7, 3, 2, 9) gives GetRAL(0, 7) == 3 and GetRAL(2, 7) == 9.
json Result(int kindx, int master, int position, int out) {
  return {{"result_kindx_um", kindx}, {"result_master_no", master}, {"result_input_position", position},
          {"result_out_int", out}};
}

// All nine files from a source object (absent tables have no records) and the derived tables.
EventTables Load(const json& source) {
  EventTables t;
  for (int i = 0; i < kEventFileCount; ++i) {
    const auto f = static_cast<EventFile>(i);
    // An absent table is still read, as an empty array, because the tables' Build succeeds only
    // after all nine files are in.
    ReadBytes(t, f, EventTableJson::Build(f, source.value(EventFileName(f), json::array())));
  }
  // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
  // function that returns EventTables.
  EXPECT_TRUE(t.Build());
  return t;
}

class EventTablesTest : public ::testing::Test {
 protected:
  // gtest constructs the fixture anew for each test, so the log checks of one test have a capture
  // of their own.
  test::ScopedLogCapture capture;
  engine::CapturingLogSink& log() { return capture.sink(); }
};

TEST_F(EventTablesTest, CountsFillTheSlotsEachFileGives) {
  struct Case {
    EventFile file;
    int32_t count;
    int recordSize;
    std::vector<int> filled;  // slots holding a record
  };
  // The slot rules by file: k1, k5 and k7 fill 1 to count; k2 fills 0 to count - 1; k3 and k4
  // store count + 1 records in slots 0 to count; k6 adds an empty record in slot 0 before its 1 to
  // count; Npc stores count - 1 records from slot 1. For k3 a count of -1 is therefore valid and
  // means no records.
  const Case cases[] = {
      {EventFile::k1, 2, 11, {1, 2}},      {EventFile::k2, 2, 30, {0, 1}}, {EventFile::k2, 0, 30, {}},
      {EventFile::k3, 0, 22, {0}},         {EventFile::k3, 2, 22, {0, 1, 2}}, {EventFile::k4, 1, 5, {0, 1}},
      {EventFile::k5, 1, 7, {1}},          {EventFile::k6, 2, 6, {0, 1, 2}},  {EventFile::k6, 0, 6, {0}},
      {EventFile::k7, 3, 1, {1, 2, 3}},    {EventFile::Npc, 1, 72, {}},      {EventFile::Npc, 3, 72, {1, 2}},
      {EventFile::k3, -1, 22, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EventFileName(c.file)) + " count " + std::to_string(c.count));
    // Records that must follow the count in the bytes: k3 with count 2 needs 3, Npc with count 3
    // needs 2. max keeps a count of 0 for Npc, or a negative one elsewhere, from turning into a
    // huge size_t in the multiplication below.
    const int records = c.file == EventFile::k3 || c.file == EventFile::k4 ? c.count + 1
                        : c.file == EventFile::Npc                        ? std::max(c.count - 1, 0)
                                                                          : std::max(c.count, 0);
    // Records of zeros (empty texts): every slot the rule fills holds one.
    Bytes b;
    b.i32(c.count).zeros(static_cast<size_t>(records) * c.recordSize);
    EventTables t;
    ReadBytes(t, c.file, b.b);
    // Generic, because the arrays hold different record types. The array has count + 1 slots
    // whichever of them are filled, so k2 with count 2 has three slots and slot 2 stays empty;
    // count -1 gives no slots at all.
    auto filled = [&](auto& slots) {
      std::vector<int> got;
      EXPECT_EQ(slots.size(), static_cast<size_t>(c.count + 1));
      for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) got.push_back(static_cast<int>(i));
      return got;
    };
    std::vector<int> got;
    switch (c.file) {
      case EventFile::k1: got = filled(t.result_array); EXPECT_EQ(t.result_file_record_Num, c.count); break;
      case EventFile::k2: got = filled(t.evt_out_array); EXPECT_EQ(t.evt_out_file_record_Num, c.count); break;
      case EventFile::k3: got = filled(t.touch_out_array); EXPECT_EQ(t.touch_out_file_record_Num, c.count); break;
      case EventFile::k4: got = filled(t.talk1_array); break;
      case EventFile::k5: got = filled(t.talk2_array); break;
      case EventFile::k6: got = filled(t.str_index_array); break;
      case EventFile::k7: got = filled(t.str_array); break;
      case EventFile::Npc: got = filled(t.npc_array); EXPECT_EQ(t.npc_record_Num, c.count); break;
      default: break;
    }
    EXPECT_EQ(got, c.filled);
    // A file without records counts as loaded too, otherwise Build could not finish with an empty
    // table.
    EXPECT_TRUE(t.IsLoaded(c.file));
  }
}

TEST_F(EventTablesTest, BadDataThrowsAndLeavesTheTablesAsTheyWere) {
  EventTables t;
  ReadBytes(t, EventFile::k7, Bytes().i32(1).u8(2).raw("ok").b);
  // One 30-byte record: 4 bytes of evt_id 77 and 26 zeros. Together with the k7 text it is the
  // state that the failed reads below must leave alone.
  ReadBytes(t, EventFile::k2, Bytes().i32(1).i32(77).zeros(26).b);
  struct Case {
    const char* what;
    EventFile file;
    std::vector<uint8_t> bytes;
  };
  // The sizes decide these cases. Two k2 records need 60 bytes and get 59, so the first is
  // complete and the failure comes only in the second. The story record needs 1745 bytes and gets
  // 2 + 1 + 3 + 1700 = 1706. 0x7fffffff is the largest int32_t, so adding 1 for the slots would
  // overflow.
  const Case cases[] = {
      {"no count", EventFile::k7, Bytes().u16(1).b},
      {"count beyond the data", EventFile::k7, Bytes().i32(5).u8(0).u8(0).b},
      {"huge count", EventFile::Npc, Bytes().i32(0x7fffffff).zeros(100).b},
      {"huge story count", EventFile::EvtExplain, Bytes().i32(0x7fffffff).zeros(100).b},
      {"negative count", EventFile::k7, Bytes().i32(-2).b},
      {"text cut short", EventFile::k7, Bytes().i32(1).u8(9).raw("abc").b},
      {"record cut short", EventFile::k2, Bytes().i32(2).zeros(59).b},
      {"fixed text cut short", EventFile::EvtExplain, Bytes().i32(1).u16(1).u8(0).raw("abc").zeros(1700).b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataReader r(c.bytes);
    EXPECT_ANY_THROW(t.Read(c.file, r));
  }
  // Each failing read used the same t. The k7 and k2 cases had good data to overwrite, so the old
  // text, id index and count must still answer; Npc and EvtExplain had none, so they must still be
  // reported as not loaded.
  EXPECT_EQ(t.str_record_Num, 1);
  ASSERT_TRUE(t.GetStrData(1));
  EXPECT_EQ(t.GetStrData(1)->str_memo, "ok");
  EXPECT_EQ(t.EventIDToIndex(77), 0);
  EXPECT_EQ(t.evt_out_file_record_Num, 1);
  EXPECT_FALSE(t.IsLoaded(EventFile::Npc));
  EXPECT_FALSE(t.IsLoaded(EventFile::EvtExplain));
}

TEST_F(EventTablesTest, FixedTextsKeepTheirPaddingAndNpcFieldsComeInFileOrder) {
  EventTables t;
  Bytes story;
  // The name takes 40 bytes, 3 letters and 37 zeros, after a byte of its own. That byte is 0xEE
  // here to show that it does not shorten or lengthen the name that is read.
  story.i32(1).u16(42).u8(0xEE).raw("abc").zeros(37).u8(3).u8(4);
  story.i32(900).u8(0).raw("line").zeros(76);
  // A story has 20 explain entries in the file, used or not: 45 bytes of head and 20 * (4 + 1 +
  // 80) = 1700 bytes of entries make the 1745 checked below.
  for (int i = 1; i < sStoryData::kExplainCount; ++i) story.i32(0).u8(0).zeros(80);
  ASSERT_EQ(story.b.size(), 4u + 1745u);
  ReadBytes(t, EventFile::EvtExplain, story.b);
  const sStoryData* s = t.GetStoryData(42);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Name, std::string("abc") + std::string(37, '\0'));
  EXPECT_EQ(s->Num, 3);
  EXPECT_EQ(s->Mode, 4);
  EXPECT_EQ(s->EvtyExplain[0].EvtID, 900);
  EXPECT_EQ(s->EvtyExplain[0].explain.size(), 80u);

  // One NPC with every field a distinct value, laid out by hand.
  Bytes npc;
  // Count 2 announces a single NPC, which goes to slot 1.
  npc.i32(2);
  npc.i32(501).u16(2).i32(3).u8(2).raw("Li").u16(4).u16(5).i32(6).u8(7).u8(8).u8(9).u8(10).u8(11);
  npc.u16(12).u16(13).u16(14).u8(15).u8(16).u8(17).u8(18).u16(19);
  npc.u8(20).u8(21).u8(22).u8(23).u8(24).u8(25).u8(26).u8(27).u8(28).u8(29).u8(30).u8(31).i32(32);
  npc.u8(33).u8(34).u8(35).u8(36).u16(37).u16(38).i32(39).i32(40).i32(41);
  ASSERT_EQ(npc.b.size(), 4u + 72u + 2u);
  ReadBytes(t, EventFile::Npc, npc.b);
  const sNpcAttrib* n = t.GetNpcData(1);
  ASSERT_TRUE(n);
  // The numbers after the name rise by one per field, so a field read with the wrong width or in
  // the wrong order shifts the later ones and breaks these checks.
  EXPECT_EQ(n->NpcID, 501);
  EXPECT_EQ(n->Name, "Li");
  EXPECT_EQ(n->NpcSceneY, 14);
  EXPECT_EQ(n->NpcEvtID, 19);
  EXPECT_EQ(n->NpcMode, 20);
  EXPECT_EQ(n->end_q, 30);
  EXPECT_EQ(n->npc_free_talk, 32);
  EXPECT_EQ(n->NpcVarW2, 38);
  EXPECT_EQ(n->NpcName_strid, 41);
  EXPECT_EQ(t.GetNpcById(501), t.GetNpcById(501));
  EXPECT_FALSE(t.GetNpcData(2)) << "npc_record_Num is 2: only slot 1 answers";
  // 3 is the NPC's npc_event_id, the key of the entities, and not its NpcID 501. The entity is
  // there although Build has not been called.
  ASSERT_TRUE(t.GetEventEntity(3));
  EXPECT_EQ(t.GetEventEntity(3)->kind, EventEntity::kNpc);
}

TEST_F(EventTablesTest, ChangePointsAreMadeFromEventSlots) {
  json events = json::array();
  for (int i = 0; i < 5; ++i) events.push_back(Event(100 + i, 0, 0));
  events[2] = Event(102, 0, 1);  // counted, but no change point
  events.push_back(Event(12345, 1, 1, 7, 10, 20, 30, 40, 88, 9));  // slot 5
  events.push_back(Event(200, 1, 1, 8));                           // slot 6
  const EventTables t = Load({{"Client_k2", events}, {"Client_Npc", json::array({Npc(1, 500)})}});

  // Slots 2, 5 and 6 are counted, but only 5 and 6 get a column. Columns start at 1, so slot 5 has
  // column 1 and slot 6 column 2.
  EXPECT_EQ(t.ChangePoint_array_count, 3);
  EXPECT_EQ(t.GetChangePointSceneByEventID(5), 7);
  EXPECT_EQ(t.GetChangePointSceneByEventID(12345), 0) << "the argument is a slot, not an evt_id";
  EXPECT_EQ(t.GetChangePointSceneByEventID(2), 0);
  EXPECT_EQ(t.GetChangePointTargetByEventID(5), 88);
  EXPECT_EQ(t.GetChangePointSceneByEventID(6), 8);
  // Rows 0 to 7 hold scene, x1, y1, x2 + 1, y2 + 1, event slot, varw1 and npc_id. The second
  // corner is stored one higher, so 30 and 40 become 31 and 41.
  const int32_t column1[8] = {7, 10, 20, 31, 41, 5, 9, 88};
  for (int row = 0; row < 8; ++row) EXPECT_EQ(t.ChangePoint(row, 1), column1[row]) << "row " << row;
  for (int row = 0; row < 8; ++row) EXPECT_EQ(t.ChangePoint(row, 0), 0) << "column 0 stays empty";
  EXPECT_EQ(t.m_EventToChangePoint.at(6), 2);
  EXPECT_EQ(t.EventIDToIndex(12345), 5);
  EXPECT_EQ(t.EventIDToIndex(999), -1);
  ASSERT_TRUE(t.GetEventEntity(12345));
  EXPECT_EQ(t.GetEventEntity(12345)->kind, EventEntity::kChangePoint);
  EXPECT_EQ(std::get<sEvt_out_Attrib>(t.GetEventEntity(12345)->data).screen_id, 7);
  EXPECT_EQ(t.GetEventEntity(500)->kind, EventEntity::kNpc);
  EXPECT_FALSE(t.GetEventEntity(102));
}

TEST_F(EventTablesTest, MoreChangePointsThanColumnsAndDuplicateIdsKeepTheFirst) {
  json events = json::array();
  // Slot i has scene i and gets column i + 1, so slot 298 takes column 299, the last one, and slot
  // 299 finds none left. The count still goes on to 306: these 305 and event 7.
  for (int i = 0; i < 305; ++i) events.push_back(Event(1000 + i, 1, 1, i));
  events.push_back(Event(1000, 0, 0));  // duplicate evt_id
  events.push_back(Event(7, 1, 1, 999));  // its evt_id is also an NPC's event id
  const json stories = json::array({{{"ID", 3}, {"Name", "first"}}, {{"ID", 3}, {"Name", "second"}}});
  const EventTables t =
      Load({{"Client_k2", events}, {"Client_EvtExplain", stories}, {"Client_Npc", json::array({Npc(1, 7, "a"), Npc(1, 8, "b")})}});
  EXPECT_EQ(t.ChangePoint_array_count, 306);
  EXPECT_EQ(t.ChangePoint(0, 299), 298);
  EXPECT_EQ(t.GetChangePointSceneByEventID(299), 0) << "the 300th change point has no column";
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "make_changepoint_array too many change points"));
  EXPECT_EQ(t.EventIDToIndex(1000), 0);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "ReadClient_k2 EventID Duplicate , Id: 1000"));
  // Compares only five characters because the stored name is padded to its fixed length.
  EXPECT_EQ(t.GetStoryData(3)->Name.substr(0, 5), "first");
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "ReadClient_EvtExplain EvtExplain Duplicate , Id: 3"));
  EXPECT_EQ(t.GetNpcById(1)->Name, "a");
  ASSERT_TRUE(t.GetNpcData(2));
  EXPECT_EQ(t.GetNpcData(2)->Name, "b") << "a duplicate NPC stays in its slot";
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "ReadClient_npc NcpData Duplicate , Id: 1"));
  // Event 7 is in Client_k2, which Load reads before Client_Npc, but change points are made only
  // in Build, after the NPC has taken the id.
  EXPECT_EQ(t.GetEventEntity(7)->kind, EventEntity::kNpc) << "the NPC came first";
}

TEST_F(EventTablesTest, LookupTableFromResultRecords) {
  // Row and column limits: columns end at 24999 and rows at 20. The records with column 30000 and
  // row 21 are the two reported as outside; the last record hits the final cell of both. For kind
  // 8, master 4 is written to row 0 first and then replaced by the out value 5.
  const EventTables t = Load({{"Client_k1", json::array({Result(7, 3, 2, 9), Result(8, 4, 0, 5), Result(30000, 1, 1, 1),
                                             Result(9, 1, 21, 1), Result(24999, 6, 20, 11)})}});
  EXPECT_EQ(t.GetRAL(0, 7), 3);
  EXPECT_EQ(t.GetRAL(2, 7), 9);
  EXPECT_EQ(t.GetRAL(0, 8), 5) << "input position 0 leaves the out value in row 0";
  EXPECT_EQ(t.GetRAL(0, 9), 0) << "a record whose row is outside the table is left out";
  EXPECT_EQ(t.GetRAL(20, 24999), 11);
  EXPECT_EQ(t.GetRAL(21, 0), 0);
  EXPECT_EQ(t.GetRAL(-1, 7), 0);
  EXPECT_EQ(t.RAL_max, 25000);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "read_evt_file RAL rows is too small !! Max:25000"));
  EXPECT_EQ(log().Count(engine::LogLevel::Error, "read_evt_file record outside the table"), 2);
}

TEST_F(EventTablesTest, NpcAutoTalkAnswersOnlyTheNpcsLines) {
  const json talks = {{{"talk_master_no_begin", 0}, {"talk_master_no_end", 0}},
                      {{"talk_master_no_begin", 2}, {"talk_master_no_end", 2}},
                      {{"talk_master_no_begin", 1}, {"talk_master_no_end", 1}},
                      {{"talk_master_no_begin", 90}, {"talk_master_no_end", 3}}};
  const json lines = {{{"ok_talk_evtid", 1}, {"npc_player_ask", 1}, {"talk_memo", "player"}},
                      {{"ok_talk_evtid", 1}, {"npc_player_ask", 2}, {"talk_memo", "hello"}},
                      {{"ok_talk_evtid", 1}, {"npc_player_ask", 2}, {"talk_memo", "bye"}}};
  const EventTables t = Load({{"Client_k4", talks}, {"Client_k5", lines}});
  EXPECT_EQ(t.GetNpcAutoTalkStr(1, 1), "hello");
  EXPECT_EQ(t.GetNpcAutoTalkStr(1, 2), "bye");
  EXPECT_EQ(t.GetNpcAutoTalkStr(2, 1), "") << "the player's line";
  EXPECT_EQ(t.GetNpcAutoTalkLineMax(1), 2);
  EXPECT_EQ(t.GetNpcAutoTalkStr(3, 1), "") << "a line outside the line table";
  EXPECT_EQ(t.GetNpcAutoTalkStr(0, 1), "") << "slot 0 of the lines holds no record";
  EXPECT_EQ(t.GetNpcAutoTalkLineMax(9), 0);
  EXPECT_EQ(t.GetNpcAutoTalkStr(-1, 1), "");
  EXPECT_TRUE(t.GetTalk1Data(3));
  EXPECT_FALSE(t.GetTalk1Data(4));
  EXPECT_FALSE(t.GetTalk2Data(0));
  EXPECT_TRUE(t.GetTalk2Data(3));
  EXPECT_TRUE(t.GetStrIndexData(0)) << "slot 0 is the empty record";
  EXPECT_FALSE(t.GetStrData(0));
}

TEST_F(EventTablesTest, BuildWaitsForAllNineFilesAndRunsOnce) {
  EventTables t;
  for (int i = 0; i < kEventFileCount - 1; ++i) {
    // Runs from Client_Npc down to Client_k2 and leaves out Client_k1. The early Build calls must
    // not use up the single run, which the last file makes possible.
    const auto f = static_cast<EventFile>(kEventFileCount - 1 - i);  // any order
    ReadBytes(t, f, EventTableJson::Build(f, json::array()));
    EXPECT_FALSE(t.Build());
  }
  ReadBytes(t, EventFile::k1, EventTableJson::Build(EventFile::k1, json::array({Result(1, 2, 3, 4)})));
  EXPECT_TRUE(t.Build());
  EXPECT_FALSE(t.Build());
  EXPECT_EQ(t.GetRAL(3, 1), 4);
}

}  // namespace
