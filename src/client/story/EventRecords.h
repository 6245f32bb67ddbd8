// SPDX-License-Identifier: MIT
// The records of the nine story tables, as the files lay them out.
//
// Each record lists its fields once, in file order, in a Fields(visitor)
// function: the reader, the writer of the content tool, the JSON dump and the
// script faces all walk that list, so a field is never spelled twice.
// A visitor is called as v(name, &Record::field) for numbers and
// v(name, &Record::field, TextKind) for texts.
//
// Texts: a counted text is a length (uint8 or uint16) and that many bytes of
// UTF-8; a fixed text is one ignored byte and exactly 40 or 80 bytes of UTF-8,
// padding (NUL bytes included) kept as part of the text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orv {

enum class TextKind { Counted8, Counted16, Fixed40, Fixed80 };

// "Client_k1", 11 bytes.
struct sResult_Attrib {
  int32_t result_kindx_um = 0;
  uint16_t result_master_no = 0;
  uint8_t result_input_position = 0;
  int32_t result_out_int = 0;

  template <class V>
  static void Fields(V&& v) {
    v("result_kindx_um", &sResult_Attrib::result_kindx_um);
    v("result_master_no", &sResult_Attrib::result_master_no);
    v("result_input_position", &sResult_Attrib::result_input_position);
    v("result_out_int", &sResult_Attrib::result_out_int);
  }
};

// "Client_k2", 30 bytes. evt_kind_base 1 with evt_kind 1 is a change point.
struct sEvt_out_Attrib {
  int32_t evt_id = 0;
  uint8_t evt_kind_base = 0;
  uint8_t evt_kind = 0;
  int32_t screen_id = 0;
  uint16_t screen_x1 = 0;
  uint16_t screen_y1 = 0;
  uint16_t screen_x2 = 0;
  uint16_t screen_y2 = 0;
  int32_t npc_id = 0;
  uint16_t varw1 = 0;
  uint8_t varb1 = 0;
  int32_t index_touch_begin = 0;
  uint8_t index_touch_end = 0;

  template <class V>
  static void Fields(V&& v) {
    v("evt_id", &sEvt_out_Attrib::evt_id);
    v("evt_kind_base", &sEvt_out_Attrib::evt_kind_base);
    v("evt_kind", &sEvt_out_Attrib::evt_kind);
    v("screen_id", &sEvt_out_Attrib::screen_id);
    v("screen_x1", &sEvt_out_Attrib::screen_x1);
    v("screen_y1", &sEvt_out_Attrib::screen_y1);
    v("screen_x2", &sEvt_out_Attrib::screen_x2);
    v("screen_y2", &sEvt_out_Attrib::screen_y2);
    v("npc_id", &sEvt_out_Attrib::npc_id);
    v("varw1", &sEvt_out_Attrib::varw1);
    v("varb1", &sEvt_out_Attrib::varb1);
    v("index_touch_begin", &sEvt_out_Attrib::index_touch_begin);
    v("index_touch_end", &sEvt_out_Attrib::index_touch_end);
  }
};

// "Client_k3", 22 bytes.
struct sTouch_out_Attrib {
  uint8_t touch_order = 0;
  uint16_t touch_even_no = 0;
  int32_t index_kind1_begin = 0;
  uint8_t index_kind1_end = 0;
  int32_t index_kind2_begin = 0;
  uint8_t index_kind2_end = 0;
  int32_t index_kind3_begin = 0;
  uint8_t index_kind3_end = 0;
  int32_t server_touch_index = 0;

  template <class V>
  static void Fields(V&& v) {
    v("touch_order", &sTouch_out_Attrib::touch_order);
    v("touch_even_no", &sTouch_out_Attrib::touch_even_no);
    v("index_kind1_begin", &sTouch_out_Attrib::index_kind1_begin);
    v("index_kind1_end", &sTouch_out_Attrib::index_kind1_end);
    v("index_kind2_begin", &sTouch_out_Attrib::index_kind2_begin);
    v("index_kind2_end", &sTouch_out_Attrib::index_kind2_end);
    v("index_kind3_begin", &sTouch_out_Attrib::index_kind3_begin);
    v("index_kind3_end", &sTouch_out_Attrib::index_kind3_end);
    v("server_touch_index", &sTouch_out_Attrib::server_touch_index);
  }
};

// "Client_k4", 5 bytes: the first line of a talk in the line table and the
// number of its lines.
struct sTalk1_Attrib {
  int32_t talk_master_no_begin = 0;
  uint8_t talk_master_no_end = 0;

  template <class V>
  static void Fields(V&& v) {
    v("talk_master_no_begin", &sTalk1_Attrib::talk_master_no_begin);
    v("talk_master_no_end", &sTalk1_Attrib::talk_master_no_end);
  }
};

// "Client_k5", 7 + n bytes. Only lines with npc_player_ask 2 are the NPC's.
struct sTalk2_Attrib {
  int32_t ok_talk_evtid = 0;
  uint8_t npc_player_ask = 0;
  std::string talk_memo;

  template <class V>
  static void Fields(V&& v) {
    v("ok_talk_evtid", &sTalk2_Attrib::ok_talk_evtid);
    v("npc_player_ask", &sTalk2_Attrib::npc_player_ask);
    v("talk_memo", &sTalk2_Attrib::talk_memo, TextKind::Counted16);
  }
};

// "Client_k6", 6 + n bytes.
struct sStr_index_Attrib {
  int32_t ok_talk_evtid = 0;
  std::string str_master;

  template <class V>
  static void Fields(V&& v) {
    v("ok_talk_evtid", &sStr_index_Attrib::ok_talk_evtid);
    v("str_master", &sStr_index_Attrib::str_master, TextKind::Counted16);
  }
};

// "Client_k7", 1 + n bytes.
struct sStr6byte_Attrib {
  std::string str_memo;

  template <class V>
  static void Fields(V&& v) {
    v("str_memo", &sStr6byte_Attrib::str_memo, TextKind::Counted8);
  }
};

// One explanation line of a story, 85 bytes.
struct sEvtyExplain {
  int32_t EvtID = 0;
  std::string explain;

  template <class V>
  static void Fields(V&& v) {
    v("EvtID", &sEvtyExplain::EvtID);
    v("explain", &sEvtyExplain::explain, TextKind::Fixed80);
  }
};

// "Client_EvtExplain", 1,745 bytes.
struct sStoryData {
  static constexpr int kExplainCount = 20;
  uint16_t ID = 0;
  std::string Name;
  uint8_t Num = 0;
  uint8_t Mode = 0;
  std::array<sEvtyExplain, kExplainCount> EvtyExplain{};

  template <class V>
  static void Fields(V&& v) {
    v("ID", &sStoryData::ID);
    v("Name", &sStoryData::Name, TextKind::Fixed40);
    v("Num", &sStoryData::Num);
    v("Mode", &sStoryData::Mode);
    v("EvtyExplain", &sStoryData::EvtyExplain);
  }
};

// "Client_Npc", 72 + n bytes.
struct sNpcAttrib {
  int32_t NpcID = 0;
  uint16_t npc_event_index_id = 0;
  int32_t npc_event_id = 0;
  std::string Name;
  uint16_t Evt_True = 0;
  uint16_t Evt_False = 0;
  int32_t PIC3DID = 0;
  uint8_t Kind = 0;
  uint8_t Sex = 0;
  uint8_t Age = 0;
  uint8_t AssEvt_True = 0;
  uint8_t AssEvt_False = 0;
  uint16_t NpcSceneID = 0;
  uint16_t NpcSceneX = 0;
  uint16_t NpcSceneY = 0;
  uint8_t npc_to_fase = 0;
  uint8_t NpcWalk = 0;
  uint8_t NpcSpeed = 0;
  uint8_t NpcDistance = 0;
  uint16_t NpcEvtID = 0;
  uint8_t NpcMode = 0;
  uint8_t NpcSize = 0;
  uint8_t time_kind = 0;
  uint8_t begin_m = 0;
  uint8_t begin_d = 0;
  uint8_t begin_h = 0;
  uint8_t begin_q = 0;
  uint8_t end_m = 0;
  uint8_t end_d = 0;
  uint8_t end_h = 0;
  uint8_t end_q = 0;
  uint8_t talk_sort_um = 0;
  int32_t npc_free_talk = 0;
  uint8_t talk_sort = 0;
  uint8_t shine = 0;
  uint8_t Vision = 0;
  uint8_t NpcVarB2 = 0;
  uint16_t NpcVarW1 = 0;
  uint16_t NpcVarW2 = 0;
  int32_t NpcVarI1 = 0;
  int32_t NpcName_Npcid = 0;
  int32_t NpcName_strid = 0;

  template <class V>
  static void Fields(V&& v) {
    v("NpcID", &sNpcAttrib::NpcID);
    v("npc_event_index_id", &sNpcAttrib::npc_event_index_id);
    v("npc_event_id", &sNpcAttrib::npc_event_id);
    v("Name", &sNpcAttrib::Name, TextKind::Counted8);
    v("Evt_True", &sNpcAttrib::Evt_True);
    v("Evt_False", &sNpcAttrib::Evt_False);
    v("PIC3DID", &sNpcAttrib::PIC3DID);
    v("Kind", &sNpcAttrib::Kind);
    v("Sex", &sNpcAttrib::Sex);
    v("Age", &sNpcAttrib::Age);
    v("AssEvt_True", &sNpcAttrib::AssEvt_True);
    v("AssEvt_False", &sNpcAttrib::AssEvt_False);
    v("NpcSceneID", &sNpcAttrib::NpcSceneID);
    v("NpcSceneX", &sNpcAttrib::NpcSceneX);
    v("NpcSceneY", &sNpcAttrib::NpcSceneY);
    v("npc_to_fase", &sNpcAttrib::npc_to_fase);
    v("NpcWalk", &sNpcAttrib::NpcWalk);
    v("NpcSpeed", &sNpcAttrib::NpcSpeed);
    v("NpcDistance", &sNpcAttrib::NpcDistance);
    v("NpcEvtID", &sNpcAttrib::NpcEvtID);
    v("NpcMode", &sNpcAttrib::NpcMode);
    v("NpcSize", &sNpcAttrib::NpcSize);
    v("time_kind", &sNpcAttrib::time_kind);
    v("begin_m", &sNpcAttrib::begin_m);
    v("begin_d", &sNpcAttrib::begin_d);
    v("begin_h", &sNpcAttrib::begin_h);
    v("begin_q", &sNpcAttrib::begin_q);
    v("end_m", &sNpcAttrib::end_m);
    v("end_d", &sNpcAttrib::end_d);
    v("end_h", &sNpcAttrib::end_h);
    v("end_q", &sNpcAttrib::end_q);
    v("talk_sort_um", &sNpcAttrib::talk_sort_um);
    v("npc_free_talk", &sNpcAttrib::npc_free_talk);
    v("talk_sort", &sNpcAttrib::talk_sort);
    v("shine", &sNpcAttrib::shine);
    v("Vision", &sNpcAttrib::Vision);
    v("NpcVarB2", &sNpcAttrib::NpcVarB2);
    v("NpcVarW1", &sNpcAttrib::NpcVarW1);
    v("NpcVarW2", &sNpcAttrib::NpcVarW2);
    v("NpcVarI1", &sNpcAttrib::NpcVarI1);
    v("NpcName_Npcid", &sNpcAttrib::NpcName_Npcid);
    v("NpcName_strid", &sNpcAttrib::NpcName_strid);
  }
};

}  // namespace orv
