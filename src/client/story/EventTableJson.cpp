// SPDX-License-Identifier: MIT
#include "client/story/EventTableJson.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "client/net/DataReader.h"

namespace orv {

namespace {

using nlohmann::json;

// Converts story tables between JSON and their binary file form, using each record type's Fields
// list as the single description of its layout. Build goes through BuildRecords and WriteRecord,
// where a FieldWriter checks each JSON value and appends its bytes to a shared Writer. Dump goes
// the other way: EventTables parses the bytes, and a FieldDumper turns each record back into a
// JSON object. Bad JSON input is reported by a std::runtime_error naming the table, record and
// field.
class Writer {
 public:
  std::vector<uint8_t> bytes;
  template <class T>
  void Number(T v) {
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Raw(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
};

std::string Where(const std::string& context, const char* field) { return context + " field \"" + field + "\""; }

// Declared ahead because it and FieldWriter call each other: a record writes its fields, and an
// array field writes records.
template <class R>
void WriteRecord(Writer& w, const json& j, const std::string& context);

// Visitor for one record. It holds references only, so it must not outlive the Fields call it is
// made for.
struct FieldWriter {
  Writer& w;
  const json& j;
  const std::string& context;

  // Handles integers and arrays of sub-records; texts go to the overload with a TextKind. The
  // member pointer is unnamed because only its type is needed, to choose the width M.
  template <class R, class M>
  void operator()(const char* name, M R::*) {
    if constexpr (std::is_integral_v<M>) {
      auto it = j.find(name);
      // A missing number still writes its full width of zeros, or every later field would shift.
      if (it == j.end()) return w.Number(M{0});
      if (!it->is_number_integer()) throw std::runtime_error(Where(context, name) + " must be an integer");
      // Read as 64 bits so the range can be tested before narrowing: 300 for a uint8_t field is an
      // error here instead of turning into 44.
      const int64_t v = it->get<int64_t>();
      if (v < std::numeric_limits<M>::min() || v > std::numeric_limits<M>::max())
        throw std::runtime_error(Where(context, name) + " is out of range");
      w.Number(static_cast<M>(v));
    } else {
      using Sub = typename M::value_type;
      auto it = j.find(name);
      // A named object, because arr below may refer to it through the whole loop.
      const json empty = json::array();
      const json& arr = it == j.end() ? empty : *it;
      if (!arr.is_array() || arr.size() > std::tuple_size_v<M>)
        throw std::runtime_error(Where(context, name) + " must be an array of at most " +
                                 std::to_string(std::tuple_size_v<M>));
      // Always writes the full array, since the file stores no element count for it. With 3 of 20
      // explanation lines given, the other 17 are written from empty objects, as 85 zero bytes
      // each.
      for (size_t i = 0; i < std::tuple_size_v<M>; ++i) {
        const json entry = i < arr.size() ? arr[i] : json::object();
        WriteRecord<Sub>(w, entry, context + " " + name + "[" + std::to_string(i) + "]");
      }
    }
  }
  template <class R>
  void operator()(const char* name, std::string R::*, TextKind kind) {
    auto it = j.find(name);
    std::string text;
    if (it != j.end()) {
      if (!it->is_string()) throw std::runtime_error(Where(context, name) + " must be a string");
      text = it->get<std::string>();
    }
    // Limits are in bytes, not characters: a 40-byte text holds 13 characters of three UTF-8 bytes
    // each.
    const size_t limit = kind == TextKind::Counted8 ? 255 : kind == TextKind::Counted16 ? 65535 : kind == TextKind::Fixed40 ? 40 : 80;
    if (text.size() > limit)
      throw std::runtime_error(Where(context, name) + " is longer than " + std::to_string(limit) + " bytes");
    switch (kind) {
      case TextKind::Counted8: w.Number(static_cast<uint8_t>(text.size())); break;
      case TextKind::Counted16: w.Number(static_cast<uint16_t>(text.size())); break;
      // Fixed texts start with the byte readers ignore, then are padded with NULs to full size, so
      // "abc" as Fixed40 takes 1 + 40 bytes.
      default: w.Number(uint8_t{0}); text.resize(limit, '\0'); break;
    }
    w.Raw(text);
  }
};

template <class R>
void WriteRecord(Writer& w, const json& j, const std::string& context) {
  // Missing fields are 0 or the empty text; a name that is no field is a typo.
  if (!j.is_object()) throw std::runtime_error(context + " must be an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string key = it.key();
    bool known = false;
    // Runs the field list only for its names; the auto... parameter swallows the member pointer
    // and any TextKind.
    R::Fields([&](const char* name, auto...) { known = known || key == name; });
    if (!known) throw std::runtime_error(context + " has no field \"" + key + "\"");
  }
  // Bytes follow the order of Fields, so the key order in the JSON does not matter.
  R::Fields(FieldWriter{w, j, context});
}

template <class R>
json ToJson(const R& rec);

struct FieldDumper {
  json& j;
  // Untyped because this struct is no template; each call recovers R from the member pointer, so
  // rec must point to the record whose Fields is running.
  const void* rec;
  template <class R, class M>
  void operator()(const char* name, M R::*field) {
    const M& m = static_cast<const R*>(rec)->*field;
    if constexpr (std::is_integral_v<M>) {
      j[name] = static_cast<int64_t>(m);
    } else {
      json arr = json::array();
      for (const auto& sub : m) arr.push_back(ToJson(sub));
      j[name] = std::move(arr);
    }
  }
  template <class R>
  void operator()(const char* name, std::string R::*field, TextKind kind) {
    std::string text = static_cast<const R*>(rec)->*field;
    if (kind == TextKind::Fixed40 || kind == TextKind::Fixed80) {
      // Drops trailing NUL padding, which Build adds again; NULs inside the text stay. A text of
      // nothing but NULs becomes empty.
      const size_t end = text.find_last_not_of('\0');
      text.resize(end == std::string::npos ? 0 : end + 1);
    }
    j[name] = text;
  }
};

template <class R>
json ToJson(const R& rec) {
  json j = json::object();
  R::Fields(FieldDumper{j, &rec});
  return j;
}

// Empty slots are left out, so a position in the JSON array can differ from the slot number.
template <class R>
json DumpSlots(const EventTables::Slots<R>& slots, size_t skipFirst) {
  json arr = json::array();
  for (size_t i = skipFirst; i < slots.size(); ++i)
    if (slots[i]) arr.push_back(ToJson(*slots[i]));
  return arr;
}

template <class R>
std::vector<uint8_t> BuildRecords(EventFile file, const json& records, int32_t countDiff) {
  if (!records.is_array()) throw std::runtime_error(std::string(EventFileName(file)) + " must be an array of records");
  Writer w;
  // The count goes through signed 64-bit arithmetic, so 0 records with a difference of -1 give -1
  // and not a huge unsigned number.
  w.Number(static_cast<int32_t>(static_cast<int64_t>(records.size()) + countDiff));
  for (size_t i = 0; i < records.size(); ++i)
    WriteRecord<R>(w, records[i], std::string(EventFileName(file)) + " record " + std::to_string(i));
  return std::move(w.bytes);
}

}  // namespace

// The last argument is how far the count stored in the file differs from the number of records.
// For 5 records k3 and k4 store 4, Npc stores 6 and the others store 5.
std::vector<uint8_t> EventTableJson::Build(EventFile file, const json& records) {
  switch (file) {
    case EventFile::k1: return BuildRecords<sResult_Attrib>(file, records, 0);
    case EventFile::k2: return BuildRecords<sEvt_out_Attrib>(file, records, 0);
    case EventFile::k3: return BuildRecords<sTouch_out_Attrib>(file, records, -1);
    case EventFile::k4: return BuildRecords<sTalk1_Attrib>(file, records, -1);
    case EventFile::k5: return BuildRecords<sTalk2_Attrib>(file, records, 0);
    case EventFile::k6: return BuildRecords<sStr_index_Attrib>(file, records, 0);
    case EventFile::k7: return BuildRecords<sStr6byte_Attrib>(file, records, 0);
    case EventFile::EvtExplain: return BuildRecords<sStoryData>(file, records, 0);
    case EventFile::Npc: return BuildRecords<sNpcAttrib>(file, records, 1);
  }
  return {};
}

// Parses with EventTables, then lists the one container that this file fills; a case must name the
// container matching its table.
json EventTableJson::Dump(EventFile file, const std::vector<uint8_t>& bytes) {
  EventTables t;
  DataReader reader(bytes);
  t.Read(file, reader);
  switch (file) {
    case EventFile::k1: return DumpSlots(t.result_array, 0);
    case EventFile::k2: return DumpSlots(t.evt_out_array, 0);
    case EventFile::k3: return DumpSlots(t.touch_out_array, 0);
    case EventFile::k4: return DumpSlots(t.talk1_array, 0);
    case EventFile::k5: return DumpSlots(t.talk2_array, 0);
    case EventFile::k6: return DumpSlots(t.str_index_array, 1);  // slot 0 is the reader's empty record
    case EventFile::k7: return DumpSlots(t.str_array, 0);
    case EventFile::EvtExplain: {
      json arr = json::array();
      // Follows storyOrder to look each story up by ID; at throws if an ID has no story.
      for (int32_t id : t.storyOrder) arr.push_back(ToJson(t.m_StoryData.at(id)));
      return arr;
    }
    case EventFile::Npc: return DumpSlots(t.npc_array, 0);
  }
  return json::array();
}

}  // namespace orv
