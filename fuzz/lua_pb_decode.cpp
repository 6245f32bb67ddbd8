// SPDX-License-Identifier: MIT
// pb.decode on outside bytes, for a message type with every kind of field
// (scalars, strings, enums, nested and recursive messages, repeated, packed,
// maps). Any input must end in a table or a Lua error.
#include <google/protobuf/descriptor.pb.h>

#include <cstddef>
#include <cstdint>

#include "luabind/LuaApi.h"
#include "luabind/State.h"

namespace {

using google::protobuf::FieldDescriptorProto;

// typeName is needed only for enum and message fields, which refer to their type by its full name
// with a leading dot, as in ".fuzz.Msg"; scalars leave it null.
void AddField(google::protobuf::DescriptorProto* m, const char* name, int number, FieldDescriptorProto::Type type,
              FieldDescriptorProto::Label label = FieldDescriptorProto::LABEL_OPTIONAL, const char* typeName = nullptr) {
  auto* f = m->add_field();
  f->set_name(name);
  f->set_number(number);
  f->set_type(type);
  f->set_label(label);
  if (typeName) f->set_type_name(typeName);
}

// Builds the schema in code and returns it as a serialized FileDescriptorSet, the form handed to
// pb.load. Package and message name together give the "fuzz.Msg" that the decode call asks for, so
// rename them together.
std::string DescriptorSet() {
  google::protobuf::FileDescriptorSet set;
  auto* file = set.add_file();
  file->set_name("fuzz.proto");
  file->set_package("fuzz");
  file->set_syntax("proto3");
  auto* e = file->add_enum_type();
  e->set_name("Kind");
  auto* v = e->add_value();
  // proto3 requires the first enum value to be zero.
  v->set_name("ZERO");
  v->set_number(0);
  v = e->add_value();
  v->set_name("ONE");
  v->set_number(1);
  auto* m = file->add_message_type();
  m->set_name("Msg");
  using T = FieldDescriptorProto;
  AddField(m, "i32", 1, T::TYPE_INT32);
  AddField(m, "u64", 2, T::TYPE_UINT64);
  AddField(m, "s64", 3, T::TYPE_SINT64);
  AddField(m, "f", 4, T::TYPE_FLOAT);
  AddField(m, "d", 5, T::TYPE_DOUBLE);
  AddField(m, "b", 6, T::TYPE_BOOL);
  AddField(m, "s", 7, T::TYPE_STRING);
  AddField(m, "by", 8, T::TYPE_BYTES);
  AddField(m, "k", 9, T::TYPE_ENUM, T::LABEL_OPTIONAL, ".fuzz.Kind");
  // Msg contains itself here and in kids, so the input decides how deep the nesting goes.
  AddField(m, "child", 10, T::TYPE_MESSAGE, T::LABEL_OPTIONAL, ".fuzz.Msg");
  // Repeated scalars are packed by default in proto3: bytes 5A 02 01 02 carry nums 1 and 2, while
  // 58 01 58 02 is the unpacked form.
  AddField(m, "nums", 11, T::TYPE_INT32, T::LABEL_REPEATED);
  AddField(m, "kids", 12, T::TYPE_MESSAGE, T::LABEL_REPEATED, ".fuzz.Msg");
  AddField(m, "fx", 14, T::TYPE_FIXED32);
  // On the wire a map is a repeated message with key 1 and value 2; the map_entry option is what
  // marks it as a map.
  auto* entry = m->add_nested_type();
  entry->set_name("MEntry");
  entry->mutable_options()->set_map_entry(true);
  AddField(entry, "key", 1, T::TYPE_STRING);
  AddField(entry, "value", 2, T::TYPE_INT64);
  AddField(m, "m", 13, T::TYPE_MESSAGE, T::LABEL_REPEATED, ".fuzz.Msg.MEntry");
  return set.SerializeAsString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and kept for the whole run, so each input pays only for the decode.
  static orv::lua::State* state = [] {
    auto* s = new orv::lua::State();
    s->OpenNativeLibraries();
    lua_State* L = s->L();
    std::string set = DescriptorSet();
    lua_getglobal(L, "pb");
    lua_getfield(L, -1, "load");
    lua_pushlstring(L, set.data(), set.size());
    if (lua_pcall(L, 1, 0, 0) != 0) __builtin_trap();
    lua_settop(L, 0);
    return s;
  }();
  lua_State* L = state->L();
  lua_getglobal(L, "pb");
  lua_getfield(L, -1, "decode");
  lua_pushliteral(L, "fuzz.Msg");
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  // The status is ignored because a Lua error is an accepted result; clearing the stack afterwards
  // drops the pb table and any error message before the next input.
  lua_pcall(L, 2, 0, 0);
  lua_settop(L, 0);
  return 0;
}
