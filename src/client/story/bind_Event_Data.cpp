// SPDX-License-Identifier: MIT
// Event_Data as scripts see it: Initialize, the queries, the counts, the
// change-point table and the record types with all their fields.
//
// Queries with an out parameter answer two values: `ok, record =
// Event_Data.GetNpcData(i)` (record nil when ok is false). Records handed to
// scripts are copies, as the records are values. GetStrData(id, attrib)
// fills attrib.str_memo (the empty text when ok is false) and also answers
// the attrib (a new one when nil is passed). ChangePoint_array is a table of
// 8 rows (indices 0..7) of 300 columns (0..299); EventToChangePoint a table
// event slot -> column.
#include <memory>

#include "client/story/Event_Data.h"
#include "luabind/Class.h"

namespace {

using orv::EventTables;
using orv::Event_Data;

// Publishes the story tables to Lua as copies, so that no script holds a pointer into them. A
// record query asks T() for a record, Copy wraps it in a Found, and the Stack specialization for
// Found turns that into two Lua values. Other Stack specializations serve results whose shape is
// settled at push time: EntityData for an NPC or a change point, and two empty marker types for
// Lua tables built from the current data. Record classes take their properties from R::Fields, the
// list the file reader also walks.
template <class T>
struct Found {
  bool ok = false;
  std::shared_ptr<T> value;
};
// A null record gives ok = false with an empty pointer. Otherwise the shared_ptr owns the copy, so
// a script may keep it after the table is replaced.
template <class T>
Found<T> Copy(const T* rec) {
  if (!rec) return {};
  return {true, std::make_shared<T>(*rec)};
}

// The record of an EventEntity: an NPC or a change point.
struct EntityData {
  // Borrowed, not owned: it points at the EventEntity whose data property is being read, and must
  // stay valid until Push has copied the record.
  const orv::EventEntity* entity;
};

// Empty tags that carry no data and only select the Stack specialization whose Push builds the Lua
// table.
struct ChangePointTable {};
struct EventToChangePointTable {};

// Visitor for R::Fields, like the one that reads the files, but it registers each field as a
// property under its listed name. Adding a field to the list of a bound record therefore extends
// the file format and the script class together.
template <class R>
struct PropertyBinder {
  orv::lua::Class<R>& c;
  const char* file;
  template <class M>
  void operator()(const char* name, M R::*field) {
    // The type named in the doc text comes from the size alone: 4 is int32, 2 is uint16, and
    // anything else is called uint8.
    const char* type = sizeof(M) == 4 ? "int32" : sizeof(M) == 2 ? "uint16" : "uint8";
    c.Property(name, field).Doc(std::string("A ") + type + " field of a " + file + " record.");
  }
  void operator()(const char* name, std::string R::*field, orv::TextKind) {
    c.Property(name, field).Doc(std::string("A text field of a ") + file + " record (UTF-8).");
  }
};

template <class R>
void BindRecord(const char* name, const char* file) {
  orv::lua::Class<R> c(name);
  c.Doc(std::string("One record of the story table \"") + file + "\" (a copy; changing it changes no table).");
  c.template Constructor<>();
  c.Doc("An empty record.");
  R::Fields(PropertyBinder<R>{c, file});
}

const EventTables& T() { return Event_Data::tables(); }

}  // namespace

namespace orv::lua {

// A result-only type: Push leaves ok and then the record on the stack and returns 2, so that both
// reach the script. Check, Get and Is are placeholders and read nothing from the stack.
template <class R>
struct Stack<Found<R>> {
  static void Check(lua_State*, int) {}
  static Found<R> Get(lua_State*, int) { return {}; }
  static bool Is(lua_State*, int) { return false; }
  static int Push(lua_State* L, const Found<R>& f) {
    lua_pushboolean(L, f.ok);
    Stack<std::shared_ptr<R>>::Push(L, f.value);
    return 2;
  }
  static const char* Name() { return "boolean"; }
};

template <>
struct Stack<EntityData> {
  static void Check(lua_State*, int) {}
  static EntityData Get(lua_State*, int) { return {}; }
  static bool Is(lua_State*, int) { return false; }
  static int Push(lua_State* L, const EntityData& d) {
    // The variant decides which class the script gets, not the kind field. It has two
    // alternatives, so when the NPC test fails, the std::get below finds the change point.
    if (auto* npc = std::get_if<sNpcAttrib>(&d.entity->data))
      return Stack<std::shared_ptr<sNpcAttrib>>::Push(L, std::make_shared<sNpcAttrib>(*npc));
    return Stack<std::shared_ptr<sEvt_out_Attrib>>::Push(
        L, std::make_shared<sEvt_out_Attrib>(std::get<sEvt_out_Attrib>(d.entity->data)));
  }
  static const char* Name() { return "any"; }
};

// Builds the whole table anew at each push: 8 rows of 300 numbers, 2400 in all. A script that
// looks up many cells does better to keep the table in a local.
template <>
struct Stack<ChangePointTable> {
  static void Check(lua_State*, int) {}
  static ChangePointTable Get(lua_State*, int) { return {}; }
  static bool Is(lua_State*, int) { return false; }
  static int Push(lua_State* L, const ChangePointTable&) {
    // Lua's array part starts at index 1, so index 0 goes to the hash part; the final 1 reserves
    // room for it, here and in each row.
    lua_createtable(L, EventTables::kChangePointRows, 1);
    for (int row = 0; row < EventTables::kChangePointRows; ++row) {
      lua_createtable(L, EventTables::cTeleport_Door_Max, 1);
      for (int c = 0; c < EventTables::cTeleport_Door_Max; ++c) {
        // ChangePoint answers 0 before Build, so the table has its full shape from the start,
        // filled with zeros.
        lua_pushnumber(L, T().ChangePoint(row, c));
        lua_rawseti(L, -2, c);
      }
      lua_rawseti(L, -2, row);
    }
    return 1;
  }
  static const char* Name() { return "table<integer, table<integer, integer>>"; }
};

template <>
struct Stack<EventToChangePointTable> {
  static void Check(lua_State*, int) {}
  static EventToChangePointTable Get(lua_State*, int) { return {}; }
  static bool Is(lua_State*, int) { return false; }
  static int Push(lua_State* L, const EventToChangePointTable&) {
    // Event slots are sparse keys, so room is reserved in the hash part, one entry per change
    // point. Before Build the table is empty.
    lua_createtable(L, 0, static_cast<int>(T().m_EventToChangePoint.size()));
    for (const auto& [slot, column] : T().m_EventToChangePoint) {
      lua_pushnumber(L, column);
      lua_rawseti(L, -2, slot);
    }
    return 1;
  }
  static const char* Name() { return "table<integer, integer>"; }
};

}  // namespace orv::lua

ORV_LUA_BINDING(Event_Data) {
  using namespace orv;
  // The Client_k1 records get no class here; scripts see their values through GetRAL.
  BindRecord<sEvt_out_Attrib>("sEvt_out_Attrib", "Client_k2");
  BindRecord<sNpcAttrib>("sNpcAttrib", "Client_Npc");
  BindRecord<sStr_index_Attrib>("sStr_index_Attrib", "Client_k6");
  BindRecord<sStr6byte_Attrib>("sStr6byte_Attrib", "Client_k7");
  BindRecord<sTalk1_Attrib>("sTalk1_Attrib", "Client_k4");
  BindRecord<sTalk2_Attrib>("sTalk2_Attrib", "Client_k5");
  BindRecord<sTouch_out_Attrib>("sTouch_out_Attrib", "Client_k3");

  // data is worked out at each access: the lambda wraps the entity's address, and the Push of
  // EntityData picks the record class.
  lua::Class<EventEntity>("Event_Data.EventEntity")
      .Doc("What an event id names: an NPC (kind 1) or a change point (kind 2).")
      .Property("kind", &EventEntity::kind)
      .Doc("1: an NPC, data is its sNpcAttrib; 2: a change point, data is its sEvt_out_Attrib.")
      .Property("data", +[](const EventEntity& e) { return EntityData{&e}; })
      .Doc("The record (a copy).");

  // The queries read the tables at the moment of the call, so a slot or id not found early on can
  // be found later; initialized tells scripts when the tables are complete.
  lua::Class<Event_Data>("Event_Data")
      .Doc("The story tables, loaded once from the nine data files; the queries answer by slot or id.")
      .Base<engine::Component>()
      .StaticProperty("instance", +[] { return Event_Data::instance(); })
      .Doc("The component (made on first use).")
      .StaticVariable("initialized", &Event_Data::initialized)
      .Doc("All nine files are in and the derived tables built.")
      .StaticVariable("initializzing", &Event_Data::initializzing)
      .Doc("Loading has started.")
      .Constant("cTeleport_Door_Max", Event_Data::cTeleport_Door_Max)
      .Doc("Columns of the change-point table.")
      .Constant("cRAL_Col_Max", Event_Data::cRAL_Col_Max)
      .Doc("Rows of the lookup table.")
      .Constant("cRAL_Row_Max", Event_Data::cRAL_Row_Max)
      .Doc("Columns of the lookup table.")
      .Static("Initialize", &Event_Data::Initialize)
      .Doc("Starts loading the nine files (once).")
      .Static("GetNpcData", +[](int32_t i) { return Copy(T().GetNpcData(i)); })
      .Doc("ok and the NPC record of a slot (1 <= slot < npc_record_Num).", {"npcIdx"})
      .Static("GetEventData", +[](int32_t i) { return Copy(T().GetEventData(i)); })
      .Doc("ok and the event record of a slot (not an evt_id).", {"eventId"})
      .Static("GetTouchData", +[](int32_t i) { return Copy(T().GetTouchData(i)); })
      .Doc("ok and the touch record of a slot.", {"touchId"})
      .Static("GetTalk1Data", +[](int32_t i) { return Copy(T().GetTalk1Data(i)); })
      .Doc("ok and the talk record of a slot.", {"talkId"})
      .Static("GetTalk2Data", +[](int32_t i) { return Copy(T().GetTalk2Data(i)); })
      .Doc("ok and the talk line of a slot.", {"talkId"})
      .Static("GetStrIndexData", +[](int32_t i) { return Copy(T().GetStrIndexData(i)); })
      .Doc("ok and the string-index record of a slot (slot 0 is empty).", {"str_index"})
      .Static("GetStrData",
              +[](int32_t i, std::shared_ptr<sStr6byte_Attrib> attrib) {
                // The caller's object is filled in place and answered again, so its other fields
                // keep their values. With nil a fresh record takes its place, so the second result
                // is never nil.
                if (!attrib) attrib = std::make_shared<sStr6byte_Attrib>();
                const sStr6byte_Attrib* rec = T().GetStrData(i);
                // Written even when the slot is unknown, which clears a text left by an earlier
                // call.
                attrib->str_memo = rec ? rec->str_memo : std::string();
                return Found<sStr6byte_Attrib>{rec != nullptr, attrib};
              })
      .Doc("Sets strAttrib.str_memo to the text of a slot; ok and strAttrib.", {"strId", "strAttrib"})
      .Static("GetRAL", +[](int32_t x, int32_t y) { return T().GetRAL(x, y); })
      .Doc("The lookup table at row x, column y (0 outside).", {"x", "y"})
      .Static("GetChangePointSceneByEventID", +[](int32_t s) { return T().GetChangePointSceneByEventID(s); })
      .Doc("The scene of the change point made from an event slot; 0 when none.", {"eventId"})
      .Static("GetChangePointTargetByEventID", +[](int32_t s) { return T().GetChangePointTargetByEventID(s); })
      .Doc("The npc_id of the change point made from an event slot; 0 when none.", {"eventId"})
      .Static("GetNpcAutoTalkLineMax", +[](int32_t t) { return T().GetNpcAutoTalkLineMax(t); })
      .Doc("The number of lines of a talk.", {"ok_talk_input"})
      .Static("GetNpcAutoTalkStr", +[](int32_t t, int32_t line) { return T().GetNpcAutoTalkStr(t, line); })
      .Doc("Line lineCount (from 1) of a talk when the NPC says it; else the empty text.", {"ok_talk_input", "lineCount"})
      .Static("EventIDToIndex", +[](int32_t id) { return T().EventIDToIndex(id); })
      .Doc("The event slot of an evt_id, or -1.", {"EventID"})
      .Static("GetEventEntity",
              +[](int32_t id) -> std::shared_ptr<EventEntity> {
                const EventEntity* e = T().GetEventEntity(id);
                // Copies the whole entity, so that reading data later points into an object the
                // script holds, not into the dictionary.
                return e ? std::make_shared<EventEntity>(*e) : nullptr;
              })
      .Doc("The NPC or change point an event id names, or nil.", {"EventID"})
      .StaticProperty("result_file_record_Num", +[] { return T().result_file_record_Num; })
      .Doc("The record count N of its file.")
      .StaticProperty("evt_out_file_record_Num", +[] { return T().evt_out_file_record_Num; })
      .Doc("The record count N of its file.")
      .StaticProperty("touch_out_file_record_Num", +[] { return T().touch_out_file_record_Num; })
      .Doc("The record count N of its file.")
      .StaticProperty("talk1_record_Num", +[] { return T().talk1_record_Num; })
      .Doc("The record count N of its file.")
      .StaticProperty("talk2_record_Num", +[] { return T().talk2_record_Num; })
      .Doc("The record count N of its file.")
      .StaticProperty("str_index_record_Num", +[] { return T().str_index_record_Num; })
      .Doc("The record count N of its file.")
      .StaticProperty("str_record_Num", +[] { return T().str_record_Num; })
      .Doc("The record count N of its file.")
      .StaticProperty("npc_record_Num", +[] { return T().npc_record_Num; })
      .Doc("The record count N of its file.")
      .StaticProperty("RAL_max", +[] { return T().RAL_max; })
      .Doc("One more than the last result record's column.")
      .StaticProperty("ChangePoint_array_count", +[] { return T().ChangePoint_array_count; })
      .Doc("The number of events whose evt_kind is 1.")
      .StaticProperty("ChangePoint_array", +[] { return ChangePointTable{}; })
      .Doc("The change points: rows 0..7, columns 0..299 (column 0 empty).")
      .StaticProperty("EventToChangePoint", +[] { return EventToChangePointTable{}; })
      .Doc("Event slot to change-point column.");
}
