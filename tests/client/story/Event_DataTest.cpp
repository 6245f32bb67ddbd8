// SPDX-License-Identifier: MIT
// Event_Data: loading through the data loader, its script face, and the
// content tool's build and dump.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "client/net/DataReader.h"
#include "client/resources/BundleInfo.h"
#include "client/resources/OrvResource.h"
#include "client/story/EventTableJson.h"
#include "client/story/Event_Data.h"
#include "engine/assets/BundleWriter.h"
#include "luabind/State.h"
#include "support/TestEngine.h"

using namespace orv;
using nlohmann::json;

namespace {

const json kSource = json::parse(R"({
  "Client_k1": [{"result_kindx_um": 7, "result_master_no": 3, "result_input_position": 2, "result_out_int": 9}],
  "Client_k2": [
    {"evt_id": 11, "evt_kind_base": 0, "evt_kind": 0, "screen_id": 0, "screen_x1": 0, "screen_y1": 0,
     "screen_x2": 0, "screen_y2": 0, "npc_id": 0, "varw1": 0, "varb1": 0, "index_touch_begin": 0, "index_touch_end": 0},
    {"evt_id": 12345, "evt_kind_base": 1, "evt_kind": 1, "screen_id": 1002, "screen_x1": 10, "screen_y1": 20,
     "screen_x2": 30, "screen_y2": 40, "npc_id": 6, "varw1": 2, "varb1": 1, "index_touch_begin": 5, "index_touch_end": 1}],
  "Client_k3": [{"touch_order": 1, "touch_even_no": 2, "index_kind1_begin": 3, "index_kind1_end": 4,
                 "index_kind2_begin": 5, "index_kind2_end": 6, "index_kind3_begin": 7, "index_kind3_end": 8,
                 "server_touch_index": -9}],
  "Client_k4": [{"talk_master_no_begin": 0, "talk_master_no_end": 0},
                {"talk_master_no_begin": 1, "talk_master_no_end": 1}],
  "Client_k5": [{"ok_talk_evtid": 4, "npc_player_ask": 2, "talk_memo": "你好, traveller"}],
  "Client_k6": [{"ok_talk_evtid": 8, "str_master": "index"}],
  "Client_k7": [{"str_memo": "first"}, {"str_memo": ""}],
  "Client_EvtExplain": [{"ID": 5, "Name": "Prologue", "Num": 1, "Mode": 2,
                         "EvtyExplain": [{"EvtID": 11, "explain": "the gate opens"}]}],
  "Client_Npc": [{"NpcID": 501, "npc_event_index_id": 1, "npc_event_id": 700, "Name": "Old Li", "Evt_True": 0,
                  "Evt_False": 0, "PIC3DID": 3, "Kind": 1, "Sex": 0, "Age": 60, "AssEvt_True": 0, "AssEvt_False": 0,
                  "NpcSceneID": 1001, "NpcSceneX": 320, "NpcSceneY": 240, "npc_to_fase": 4, "NpcWalk": 0,
                  "NpcSpeed": 0, "NpcDistance": 0, "NpcEvtID": 0, "NpcMode": 0, "NpcSize": 100, "time_kind": 0,
                  "begin_m": 0, "begin_d": 0, "begin_h": 0, "begin_q": 0, "end_m": 0, "end_d": 0, "end_h": 0,
                  "end_q": 0, "talk_sort_um": 0, "npc_free_talk": 0, "talk_sort": 0, "shine": 0, "Vision": 0,
                  "NpcVarB2": 0, "NpcVarW1": 0, "NpcVarW2": 0, "NpcVarI1": 0, "NpcName_Npcid": 0, "NpcName_strid": 0}]
})");

// A data loader over bytes in memory that reports a failing reader the way
// the resource loader does. Requests are kept until Deliver.
struct MemoryLoader {
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::pair<std::string, Event_Data::DataCallback>> requests;
  void Install() {
    // The lambda keeps this, so the MemoryLoader must stay at its address and outlive the requests
    // made through it. That is why FromSource, which returns by value, leaves Install to the test.
    Event_Data::SetDataLoader([this](const std::string& name, Event_Data::DataCallback cb) {
      requests.emplace_back(name, std::move(cb));
    });
  }
  void Deliver(bool reverse = false) {
    // Takes the requests out first, so a callback that asks for more data does not change the
    // vector being walked, and a second Deliver does not call the same callbacks again.
    auto pending = std::move(requests);
    if (reverse) std::reverse(pending.begin(), pending.end());
    for (auto& [name, cb] : pending) {
      // A name without an entry gets an empty vector from operator[], so its callback sees a
      // reader without data.
      DataReader reader(files[name]);
      // The try is inside the loop so that one unreadable file does not keep the files after it
      // from being delivered.
      try {
        cb(name, reader);
      } catch (const std::exception& e) {
        engine::Log::Error("Read Data " + name + " Fial !! " + e.what());
      }
    }
  }
};

MemoryLoader FromSource(const json& source) {
  MemoryLoader m;
  for (int i = 0; i < kEventFileCount; ++i) {
    const auto f = static_cast<EventFile>(i);
    m.files[EventFileName(f)] = EventTableJson::Build(f, source.value(EventFileName(f), json::array()));
  }
  return m;
}

class Event_DataTest : public test::EngineTest {};

TEST_F(Event_DataTest, InitializeRequestsTheNineFilesOnceAndCompletesWhenAllAreIn) {
  MemoryLoader loader = FromSource(kSource);
  loader.Install();
  Event_Data::Initialize();
  ASSERT_EQ(loader.requests.size(), 9u);
  EXPECT_EQ(loader.requests.front().first, "Client_k1");
  EXPECT_EQ(loader.requests.back().first, "Client_Npc");
  EXPECT_TRUE(Event_Data::initializzing);
  // Called while the first requests are still waiting, so it is the started state, not the
  // finished one, that stops a second round.
  Event_Data::Initialize();
  EXPECT_EQ(loader.requests.size(), 9u) << "a second Initialize requests nothing";
  EXPECT_EQ(engine::GameObject::Find("Event_Data"), Event_Data::instance()->gameObject());

  // Client_Npc arrives first and Client_k1 last, so completion must depend on how many files are
  // in and not on which one came last.
  loader.Deliver(/*reverse=*/true);
  EXPECT_TRUE(Event_Data::initialized);
  EXPECT_EQ(Event_Data::tables().GetRAL(2, 7), 9);
  EXPECT_EQ(Event_Data::tables().GetChangePointSceneByEventID(1), 1002);
}

TEST_F(Event_DataTest, AFileThatCannotBeReadLeavesTheTablesIncomplete) {
  MemoryLoader loader = FromSource(kSource);
  // Keeps the 4 bytes of the count and 5 of the record. Even a record with an empty text takes 7,
  // so the read runs out of data.
  loader.files["Client_k5"].resize(9);  // the line's text cut short
  loader.Install();
  Event_Data::Initialize();
  loader.Deliver();
  EXPECT_FALSE(Event_Data::initialized);
  EXPECT_FALSE(Event_Data::bDataLoad(EventFile::k5));
  // Client_Npc is delivered after the failing Client_k5 and still loads.
  EXPECT_TRUE(Event_Data::bDataLoad(EventFile::Npc));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "Read Data Client_k5 Fial !! "));
  // Client_k2 itself was read, and slot 1 would lead to scene 1002. The answer is 0 because the
  // change points are derived only when all nine files are in.
  EXPECT_EQ(Event_Data::tables().GetChangePointSceneByEventID(1), 0);
}

TEST_F(Event_DataTest, TheTablesComeThroughTheAssetLoader) {
  // The nine files as data assets of one bundle, as the content tools ship them.
  OrvResource::WasUpdated = true;
  OrvResource::initialized = true;
  OrvResource::instance();
  const MemoryLoader built = FromSource(kSource);
  // The requests use bare names such as Client_k1, while the assets are called
  // story/Client_k1.bytes, so this test also covers the way from one to the other.
  engine::BundleWriter w;
  std::vector<std::string> assets;
  for (const auto& [name, bytes] : built.files) {
    w.Add("story/" + name + ".bytes", engine::AssetType::TextAsset, bytes);
    assets.push_back("story/" + name + ".bytes");
  }
  const auto bundle = w.ToBytes();
  test::WriteFile(folders().persistent() / "data/story.ab", std::string(bundle.begin(), bundle.end()));
  test::WriteFile(folders().persistent() / "ResourceList.txt",
                  json{{"version", "1"},
                       {"bundles", {{"story", BundleInfo("story", "data/story.ab", 0, 0, false, assets, {}).ToJson()}}}}
                      .dump());
  // Comes after both writes and before Initialize: the list has to name the bundle and its assets
  // before the nine files are requested.
  OrvResource::loadSourceList();

  Event_Data::Initialize();
  // The data does not arrive within Initialize here, so the engine is pumped until the tables are
  // complete.
  ASSERT_TRUE(pump([] { return Event_Data::initialized; }));
  EXPECT_EQ(Event_Data::tables().GetNpcData(1)->Name, "Old Li");
  EXPECT_EQ(Event_Data::tables().GetChangePointSceneByEventID(1), 1002);
}

TEST_F(Event_DataTest, ScriptsQueryTheTables) {
  MemoryLoader loader = FromSource(kSource);
  loader.Install();
  lua::State state;
  // Bind and Start come before the first script, which already needs Event_Data as a global.
  state.Bind();
  state.Start();
  state.DoString("Event_Data.Initialize()", "=test");
  // Initialize in the script has only queued the requests; the tables fill here, between the two
  // scripts.
  loader.Deliver();
  ASSERT_TRUE(Event_Data::initialized);
  // A failing assert raises a Lua error, which DoString turns into an exception. The Get...Data
  // calls return a success flag and then the record, hence select(2, ...). A record passed in is
  // filled and returned as the same object, and a failed lookup empties it. Slots and ids are
  // different keys: GetChangePointSceneByEventID takes slot 1, GetEventEntity takes 12345 or 700.
  // ChangePoint_array is indexed by row and then column, both from 0.
  EXPECT_NO_THROW(state.DoString(R"(
    assert(Event_Data.initialized == true and Event_Data.initializzing == true)
    local ok, npc = Event_Data.GetNpcData(1)
    assert(ok == true and npc.Name == "Old Li" and npc.NpcSceneX == 320, "npc")
    ok, npc = Event_Data.GetNpcData(2)
    assert(ok == false and npc == nil)
    local ok2, evt = Event_Data.GetEventData(1)
    assert(ok2 and evt.evt_id == 12345 and evt.screen_x2 == 30)
    assert(select(2, Event_Data.GetTouchData(0)).server_touch_index == -9)
    assert(select(2, Event_Data.GetTalk1Data(1)).talk_master_no_begin == 1)
    assert(select(2, Event_Data.GetTalk2Data(1)).talk_memo == "你好, traveller")
    assert(select(2, Event_Data.GetStrIndexData(1)).str_master == "index")
    local attrib = sStr6byte_Attrib()
    local ok3, same = Event_Data.GetStrData(1, attrib)
    assert(ok3 and attrib.str_memo == "first" and same == attrib)
    assert(Event_Data.GetStrData(3, attrib) == false and attrib.str_memo == "")
    assert(Event_Data.GetRAL(0, 7) == 3 and Event_Data.GetRAL(2, 7) == 9)
    assert(Event_Data.GetChangePointSceneByEventID(1) == 1002)
    assert(Event_Data.GetChangePointSceneByEventID(12345) == 0)
    assert(Event_Data.GetChangePointTargetByEventID(1) == 6)
    assert(Event_Data.GetNpcAutoTalkLineMax(1) == 1)
    assert(Event_Data.GetNpcAutoTalkStr(1, 1) == "你好, traveller")
    assert(Event_Data.EventIDToIndex(12345) == 1 and Event_Data.EventIDToIndex(4) == -1)
    local door = Event_Data.GetEventEntity(12345)
    assert(door.kind == 2 and door.data.screen_id == 1002)
    local person = Event_Data.GetEventEntity(700)
    assert(person.kind == 1 and person.data.NpcID == 501)
    assert(Event_Data.GetEventEntity(1) == nil)
    assert(Event_Data.ChangePoint_array[3][1] == 31 and Event_Data.ChangePoint_array[4][1] == 41)
    assert(Event_Data.ChangePoint_array[0][0] == 0)
    assert(Event_Data.ChangePoint_array_count == 1 and Event_Data.EventToChangePoint[1] == 1)
    assert(Event_Data.evt_out_file_record_Num == 2 and Event_Data.touch_out_file_record_Num == 0)
    assert(Event_Data.npc_record_Num == 2 and Event_Data.str_record_Num == 2 and Event_Data.talk1_record_Num == 1)
    assert(Event_Data.instance ~= nil)
    Event_Data.initializzing = false
  )", "=test"));
  // The script's last line assigned the flag, so this shows that the write reaches the C++ static
  // and not just a Lua copy.
  EXPECT_FALSE(Event_Data::initializzing);
}

TEST_F(Event_DataTest, ToolBuildsTheNineFilesAndDumpsThemBack) {
  test::TempDir dir;
  test::WriteFile(dir / "story.json", kSource.dump());
  std::string out;
  ASSERT_EQ(test::RunCommand(std::string(ORV_TOOLS_EXE) + " events build " + (dir / "story.json").string() + " " +
                                 (dir / "out").string(), &out), 0) << out;
  // RunCommand also collects the error stream, as the bad.json check below relies on. Dropping
  // that stream here leaves only the JSON for the parser.
  ASSERT_EQ(test::RunCommand(std::string(ORV_TOOLS_EXE) + " events dump " + (dir / "out").string() + " 2>/dev/null",
                             &out), 0) << out;
  json dumped = json::parse(out);
  // Every field is written, so the texts and records come back as given.
  json expected = kSource;
  // The source gives one entry, but the file has room for 20, so the dump also returns the 19
  // unused ones with id 0 and an empty text. Padding zeros are not part of the dumped texts, or
  // "Prologue" would not compare equal.
  auto& explain = expected["Client_EvtExplain"][0]["EvtyExplain"];
  while (explain.size() < 20) explain.push_back({{"EvtID", 0}, {"explain", ""}});
  EXPECT_EQ(dumped, expected);

  // Given a single file instead of a directory, dump takes the table from the file name and writes
  // only that table.
  ASSERT_EQ(test::RunCommand(std::string(ORV_TOOLS_EXE) + " events dump " + (dir / "out/Client_k7").string() +
                                 " 2>/dev/null", &out), 0) << out;
  EXPECT_EQ(json::parse(out), json({{"Client_k7", kSource["Client_k7"]}}));

  test::WriteFile(dir / "bad.json", R"({"Client_k7": [{"str_memo": 5}]})");
  // No redirect here, because the message is searched in the collected output. It counts records
  // from 0.
  EXPECT_NE(test::RunCommand(std::string(ORV_TOOLS_EXE) + " events build " + (dir / "bad.json").string() + " " +
                                 (dir / "bad").string(), &out), 0);
  EXPECT_NE(out.find("Client_k7 record 0 field \"str_memo\" must be a string"), std::string::npos) << out;
  // The length 4 is needed: without it the string would end at the first zero byte and hold one
  // byte. The file announces 5 records and has none.
  test::WriteFile(dir / "short", std::string("\x05\0\0\0", 4));
  // The name "short" tells no table, so --table gives it. Five Client_k2 records would need 150
  // bytes after the count, so the tool must exit with an error.
  EXPECT_NE(test::RunCommand(std::string(ORV_TOOLS_EXE) + " events dump --table Client_k2 " +
                                 (dir / "short").string(), &out), 0);
}

}  // namespace
