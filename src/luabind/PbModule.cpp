// SPDX-License-Identifier: MIT
// pb: protocol-buffer encoding for scripts, on libprotobuf's dynamic messages.
//
//   pb.load(descriptorSetBytes)   a serialized FileDescriptorSet (protoc
//                                 --descriptor_set_out, with --include_imports
//                                 when files import others); true
//   pb.encode(typeName, table)    -> bytes
//   pb.decode(typeName, bytes)    -> table
//
// Tables use field names. Scalars are numbers, booleans and strings (64-bit
// integers become Lua numbers, exact up to 2^53); enums encode from a name or
// a number and decode to the name (the number when the value has no name);
// repeated fields are sequences; maps are tables; nested messages are
// tables. Decoding fills every singular scalar field, set or not, with its
// value or default; unset message fields and oneof members stay nil.
//
// Lua raises errors with longjmp, which skips C++ destructors. So every
// native object here is owned by a userdata with a __gc (the pool, each
// message being built or read, its scratch strings), and errors found while
// walking a table are recorded and raised only at the top, with no C++
// object alive on the stack.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <cmath>
#include <new>
#include <string>

#include "luabind/LuaApi.h"
#include "luabind/Modules.h"

namespace orv::lua {

namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

// Turns Lua tables into protocol-buffer bytes and back, using message types looked up at run time
// in a descriptor pool kept in the Lua registry. luaopen_pb creates that pool once per state, load
// adds files to it, and encode and decode can then find the types by name. Both make an empty
// message from the factory and walk the table or the message fields recursively. A call's message
// and strings sit in a holder on the Lua stack, which keeps them reachable until the call ends.
constexpr const char* kContextKey = "orv.pb.context";
constexpr const char* kHolderMeta = "orv.pb.holder";
// Depth starts at 0 and fails above 64, so 65 nested messages are accepted. A message held as a
// map value uses up two levels, because EncodeMap and SetValue each add one.
constexpr int kMaxDepth = 64;

struct Context {
  gp::DescriptorPool* pool = nullptr;
  gp::DynamicMessageFactory* factory = nullptr;
};

// Working storage of one call. The scratch string takes the output of encode and serves as the
// buffer for string reads in decode; msg is owned and deleted by HolderGc.
struct Holder {
  gp::Message* msg = nullptr;
  std::string scratch;
  std::string error;
};

int ContextGc(lua_State* L) {
  auto* c = static_cast<Context*>(lua_touserdata(L, 1));
  // The factory goes first because the message types it built refer to descriptors owned by the
  // pool.
  delete c->factory;
  delete c->pool;
  // With the pointers cleared, a call that still reaches this context gets a null pool, which Load
  // and FindType test for.
  c->factory = nullptr;
  c->pool = nullptr;
  return 0;
}

int HolderGc(lua_State* L) {
  auto* h = static_cast<Holder*>(luaL_checkudata(L, 1, kHolderMeta));
  delete h->msg;
  h->msg = nullptr;
  // Lua frees only the raw block, so the strings built by placement new need this explicit
  // destructor call.
  h->~Holder();
  return 0;
}

Context* GetContext(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kContextKey);
  auto* c = static_cast<Context*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return c;
}

// A new holder on top of the stack.
Holder* NewHolder(lua_State* L) {
  void* mem = lua_newuserdata(L, sizeof(Holder));
  Holder* h = new (mem) Holder();
  luaL_getmetatable(L, kHolderMeta);
  // Once the metatable is set, the collector releases the holder through HolderGc, also when the
  // call ends in a Lua error.
  lua_setmetatable(L, -2);
  return h;
}

const gp::Descriptor* FindType(Context* c, const char* name) {
  if (!c || !c->pool) return nullptr;
  // Descriptor files write full names with a leading dot, but the pool looks them up without it,
  // so ".game.Login" and "game.Login" find the same type.
  if (*name == '.') ++name;
  return c->pool->FindMessageTypeByName(name);
}

class Collector : public gp::DescriptorPool::ErrorCollector {
 public:
  explicit Collector(std::string* out) : out_(out) {}
  void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                const std::string& message) override {
    // Only the first error is kept, since later ones are often consequences of it.
    if (out_->empty()) *out_ = filename + ": " + element + ": " + message;
  }

 private:
  std::string* out_;
};

// ---- load -------------------------------------------------------------------
bool LoadSet(Context* c, Holder* h, const char* data, size_t len) {
  auto* set = new gp::FileDescriptorSet();
  // Handed to the holder before parsing, so the set is freed however the call ends.
  h->msg = set;
  // The length is checked before the cast because ParseFromArray takes an int.
  if (len > static_cast<size_t>(INT32_MAX) || !set->ParseFromArray(data, static_cast<int>(len))) {
    h->error = "pb.load: the bytes are not a FileDescriptorSet";
    return false;
  }
  for (const auto& file : set->file()) {
    // The match is by file name alone: loading a file again under the same name keeps the first
    // definition, even if the contents differ.
    if (c->pool->FindFileByName(file.name())) continue;  // loaded before
    Collector collector(&h->error);
    // A file builds only if its imports are already in the pool, so imports must come earlier in
    // the set, as protoc writes them. Files built before a failure stay in the pool.
    if (!c->pool->BuildFileCollectingErrors(file, &collector)) {
      if (h->error.empty()) h->error = "cannot build " + file.name();
      h->error = "pb.load: " + h->error;
      return false;
    }
  }
  return true;
}

int Load(lua_State* L) {
  size_t len = 0;
  const char* data = luaL_checklstring(L, 1, &len);
  Context* c = GetContext(L);
  if (!c || !c->pool) return luaL_error(L, "pb: not opened");
  Holder* h = NewHolder(L);
  bool ok = false;
  // A C++ exception must not travel through Lua's C frames, so it is turned into text here and
  // raised as a Lua error below. By then LoadSet has returned and its local objects are gone.
  try {
    ok = LoadSet(c, h, data, len);
  } catch (const std::exception& e) {
    h->error = std::string("pb.load: ") + e.what();
  }
  if (!ok) {
    lua_pushlstring(L, h->error.data(), h->error.size());
    return lua_error(L);
  }
  lua_pushboolean(L, 1);
  return 1;
}

// ---- encode -----------------------------------------------------------------
bool Fail(Holder* h, const FD* f, const char* what) {
  // Keeps the first error and returns false, so a caller can record the failure and leave in one
  // statement.
  if (h->error.empty()) h->error = "pb.encode: field '" + f->full_name() + "': " + what;
  return false;
}

bool CheckInteger(lua_State* L, int idx, Holder* h, const FD* f, double lo, double hi, double* out) {
  // Tests the actual type, so a numeric string such as "12" is refused and not converted.
  if (lua_type(L, idx) != LUA_TNUMBER) return Fail(h, f, "number expected");
  double d = lua_tonumber(L, idx);
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too. A value such as 2.5 fails the floor test. What passes can be cast to the integer type
  // without overflow.
  if (!(d >= lo && d <= hi) || std::floor(d) != d) return Fail(h, f, "integer out of range");
  *out = d;
  return true;
}

bool EncodeMessage(lua_State* L, int idx, gp::Message* msg, Holder* h, Context* c, int depth);

// Sets (or, for repeated fields, adds) one value read from stack slot idx.
bool SetValue(lua_State* L, int idx, gp::Message* msg, const FD* f, bool add, Holder* h, Context* c, int depth) {
  const gp::Reflection* r = msg->GetReflection();
  double d = 0;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      if (!CheckInteger(L, idx, h, f, -2147483648.0, 2147483647.0, &d)) return false;
      add ? r->AddInt32(msg, f, static_cast<int32_t>(d)) : r->SetInt32(msg, f, static_cast<int32_t>(d));
      return true;
    case FD::CPPTYPE_UINT32:
      if (!CheckInteger(L, idx, h, f, 0, 4294967295.0, &d)) return false;
      add ? r->AddUInt32(msg, f, static_cast<uint32_t>(d)) : r->SetUInt32(msg, f, static_cast<uint32_t>(d));
      return true;
    case FD::CPPTYPE_INT64:
      // The upper bound is 2^63 - 1024, the largest double below 2^63. Writing 2^63 - 1 would
      // round up to 2^63 and let through a value that int64_t cannot hold.
      if (!CheckInteger(L, idx, h, f, -9223372036854775808.0, 9223372036854774784.0, &d)) return false;
      add ? r->AddInt64(msg, f, static_cast<int64_t>(d)) : r->SetInt64(msg, f, static_cast<int64_t>(d));
      return true;
    case FD::CPPTYPE_UINT64:
      // The same reasoning for 64 unsigned bits: 2^64 - 2048 is the largest double below 2^64.
      if (!CheckInteger(L, idx, h, f, 0, 18446744073709549568.0, &d)) return false;
      add ? r->AddUInt64(msg, f, static_cast<uint64_t>(d)) : r->SetUInt64(msg, f, static_cast<uint64_t>(d));
      return true;
    case FD::CPPTYPE_DOUBLE:
    case FD::CPPTYPE_FLOAT:
      if (lua_type(L, idx) != LUA_TNUMBER) return Fail(h, f, "number expected");
      d = lua_tonumber(L, idx);
      if (f->cpp_type() == FD::CPPTYPE_DOUBLE) add ? r->AddDouble(msg, f, d) : r->SetDouble(msg, f, d);
      else add ? r->AddFloat(msg, f, static_cast<float>(d)) : r->SetFloat(msg, f, static_cast<float>(d));
      return true;
    case FD::CPPTYPE_BOOL:
      if (lua_type(L, idx) != LUA_TBOOLEAN) return Fail(h, f, "boolean expected");
      add ? r->AddBool(msg, f, lua_toboolean(L, idx) != 0) : r->SetBool(msg, f, lua_toboolean(L, idx) != 0);
      return true;
    case FD::CPPTYPE_STRING: {
      // A number is refused because lua_tolstring would convert it in place, changing the stack
      // slot. The explicit length below keeps embedded zero bytes.
      if (lua_type(L, idx) != LUA_TSTRING) return Fail(h, f, "string expected");
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      add ? r->AddString(msg, f, std::string(s, n)) : r->SetString(msg, f, std::string(s, n));
      return true;
    }
    case FD::CPPTYPE_ENUM: {
      const gp::EnumDescriptor* e = f->enum_type();
      const gp::EnumValueDescriptor* v = nullptr;
      if (lua_type(L, idx) == LUA_TSTRING) {
        v = e->FindValueByName(lua_tostring(L, idx));
        if (!v) return Fail(h, f, "not a name of the enumeration");
      } else if (lua_type(L, idx) == LUA_TNUMBER) {
        if (!CheckInteger(L, idx, h, f, -2147483648.0, 2147483647.0, &d)) return false;
        v = e->FindValueByNumber(static_cast<int>(d));
        if (!v) {
          // Enums in proto3 are open, so an unlisted number is stored as it is; with any other
          // syntax it is an error.
          if (f->enum_type()->file()->syntax() != gp::FileDescriptor::SYNTAX_PROTO3) return Fail(h, f, "not a value of the enumeration");
          add ? r->AddEnumValue(msg, f, static_cast<int>(d)) : r->SetEnumValue(msg, f, static_cast<int>(d));
          return true;
        }
      } else {
        return Fail(h, f, "enumeration name or number expected");
      }
      add ? r->AddEnum(msg, f, v) : r->SetEnum(msg, f, v);
      return true;
    }
    case FD::CPPTYPE_MESSAGE: {
      if (lua_type(L, idx) != LUA_TTABLE) return Fail(h, f, "table expected");
      // The new message belongs to its parent, so deleting the root in the holder frees the whole
      // tree. MutableMessage also marks the field as set, so an empty table encodes as a present
      // but empty message.
      gp::Message* sub = add ? r->AddMessage(msg, f, c->factory) : r->MutableMessage(msg, f, c->factory);
      return EncodeMessage(L, idx, sub, h, c, depth + 1);
    }
  }
  return Fail(h, f, "unsupported field type");
}

// A map field is stored as repeated entry messages, each with a key and a value field, so each Lua
// pair becomes one added entry. idx must be an absolute stack index because the pushes below move
// the top.
bool EncodeMap(lua_State* L, int idx, gp::Message* msg, const FD* f, Holder* h, Context* c, int depth) {
  const gp::Descriptor* entry = f->message_type();
  const FD* keyField = entry->map_key();
  const FD* valueField = entry->map_value();
  lua_pushnil(L);
  while (lua_next(L, idx) != 0) {
    gp::Message* e = msg->GetReflection()->AddMessage(msg, f, c->factory);
    // Copy the key: converting it in place would confuse lua_next.
    lua_pushvalue(L, -2);
    // With the pair at slots 10 and 11, the key copy is at 12: the top is the key and the slot
    // below it the value. This relies on SetValue leaving the stack at the height it found.
    bool ok = SetValue(L, lua_gettop(L), e, keyField, false, h, c, depth) &&
              SetValue(L, lua_gettop(L) - 1, e, valueField, false, h, c, depth + 1);
    // Drops the copy and the value but leaves the original key, which lua_next needs to continue;
    // on failure that key is popped as well.
    lua_pop(L, 2);
    if (!ok) {
      lua_pop(L, 1);
      return false;
    }
  }
  return true;
}

bool EncodeMessage(lua_State* L, int idx, gp::Message* msg, Holder* h, Context* c, int depth) {
  if (depth > kMaxDepth) {
    h->error = "pb.encode: tables nested too deep (a table that contains itself?)";
    return false;
  }
  // One level needs at most five slots: its own key and value, then a map's key, value and key
  // copy. The plain lua_checkstack returns a result, where luaL_checkstack would raise an error
  // from inside the walk.
  if (!lua_checkstack(L, 6)) {
    h->error = "pb.encode: out of Lua stack";
    return false;
  }
  const gp::Descriptor* desc = msg->GetDescriptor();
  lua_pushnil(L);
  while (lua_next(L, idx) != 0) {
    // Keys that are not field names (numbers, unknown names) are ignored:
    // scripts often carry their own fields along.
    const FD* f = nullptr;
    // The type test comes first because lua_tostring would turn a numeric key into a string in
    // place and upset lua_next.
    if (lua_type(L, -2) == LUA_TSTRING) f = desc->FindFieldByName(lua_tostring(L, -2));
    const int v = lua_gettop(L);
    bool ok = true;
    if (f && !lua_isnil(L, v)) {
      // Map fields also count as repeated, so this test has to come before is_repeated.
      if (f->is_map()) {
        ok = lua_type(L, v) == LUA_TTABLE ? EncodeMap(L, v, msg, f, h, c, depth) : Fail(h, f, "table expected for a map");
      } else if (f->is_repeated()) {
        if (lua_type(L, v) != LUA_TTABLE) {
          ok = Fail(h, f, "table expected for a repeated field");
        } else {
          // A nil that falls within this length is not skipped: it reaches SetValue, whose type
          // checks refuse it.
          const int n = static_cast<int>(lua_objlen(L, v));
          for (int i = 1; ok && i <= n; ++i) {
            lua_rawgeti(L, v, i);
            ok = SetValue(L, lua_gettop(L), msg, f, true, h, c, depth);
            lua_pop(L, 1);
          }
        }
      } else {
        ok = SetValue(L, v, msg, f, false, h, c, depth);
      }
    }
    lua_pop(L, 1);
    if (!ok) {
      lua_pop(L, 1);
      return false;
    }
  }
  return true;
}

int Encode(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  Context* c = GetContext(L);
  const gp::Descriptor* desc = FindType(c, name);
  if (!desc) return luaL_error(L, "pb.encode: unknown message type '%s'", name);
  Holder* h = NewHolder(L);
  bool ok = false;
  try {
    // New gives a message the caller owns, so it goes straight into the holder.
    h->msg = c->factory->GetPrototype(desc)->New();
    ok = EncodeMessage(L, 2, h->msg, h, c, 0);
    // Checked here so the error can name the missing fields; the partial serializer below does not
    // make this check itself.
    if (ok && !h->msg->IsInitialized()) {
      h->error = "pb.encode: missing required fields: " + h->msg->InitializationErrorString();
      ok = false;
    }
    // The comma expression records the error and yields false when serializing fails.
    if (ok) ok = h->msg->SerializePartialToString(&h->scratch) || (h->error = "pb.encode: cannot serialize", false);
  } catch (const std::exception& e) {
    h->error = std::string("pb.encode: ") + e.what();
    ok = false;
  }
  if (!ok) {
    lua_pushlstring(L, h->error.data(), h->error.size());
    return lua_error(L);
  }
  // The bytes sit in the holder and not in a local string, because this push allocates and may
  // itself raise an error.
  lua_pushlstring(L, h->scratch.data(), h->scratch.size());
  return 1;
}

// ---- decode -----------------------------------------------------------------
void PushMessage(lua_State* L, const gp::Message& msg, Holder* h);

// An index of 0 or more reads that element of a repeated field; -1 reads a singular field, for
// which reflection returns the default when it is unset.
void PushValue(lua_State* L, const gp::Message& msg, const FD* f, int index, Holder* h) {
  const gp::Reflection* r = msg.GetReflection();
  const bool rep = index >= 0;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: lua_pushnumber(L, rep ? r->GetRepeatedInt32(msg, f, index) : r->GetInt32(msg, f)); return;
    case FD::CPPTYPE_UINT32: lua_pushnumber(L, rep ? r->GetRepeatedUInt32(msg, f, index) : r->GetUInt32(msg, f)); return;
    case FD::CPPTYPE_INT64:
      // Doubles hold integers exactly up to 2^53, so 2^53 + 1 arrives as 2^53.
      lua_pushnumber(L, static_cast<lua_Number>(rep ? r->GetRepeatedInt64(msg, f, index) : r->GetInt64(msg, f)));
      return;
    case FD::CPPTYPE_UINT64:
      lua_pushnumber(L, static_cast<lua_Number>(rep ? r->GetRepeatedUInt64(msg, f, index) : r->GetUInt64(msg, f)));
      return;
    case FD::CPPTYPE_DOUBLE: lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, index) : r->GetDouble(msg, f)); return;
    case FD::CPPTYPE_FLOAT: lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, index) : r->GetFloat(msg, f)); return;
    case FD::CPPTYPE_BOOL: lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, f, index) : r->GetBool(msg, f)); return;
    case FD::CPPTYPE_STRING: {
      // The reference points either into the message or at the scratch string, which a later read
      // may overwrite, so it is copied into Lua at once.
      const std::string& s =
          rep ? r->GetRepeatedStringReference(msg, f, index, &h->scratch) : r->GetStringReference(msg, f, &h->scratch);
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case FD::CPPTYPE_ENUM: {
      // Read as a number, so a value without a name in the enumeration can still be returned.
      const int number = rep ? r->GetRepeatedEnumValue(msg, f, index) : r->GetEnumValue(msg, f);
      const gp::EnumValueDescriptor* v = f->enum_type()->FindValueByNumber(number);
      if (v) lua_pushlstring(L, v->name().data(), v->name().size());
      else lua_pushnumber(L, number);
      return;
    }
    case FD::CPPTYPE_MESSAGE:
      PushMessage(L, rep ? r->GetRepeatedMessage(msg, f, index) : r->GetMessage(msg, f), h);
      return;
  }
  lua_pushnil(L);
}

void PushMessage(lua_State* L, const gp::Message& msg, Holder* h) {
  // Raising from here is acceptable because these frames hold only pointers, references and plain
  // values; the message itself belongs to the holder.
  luaL_checkstack(L, 6, "pb.decode: message nested too deep");
  const gp::Descriptor* desc = msg.GetDescriptor();
  const gp::Reflection* r = msg.GetReflection();
  lua_createtable(L, 0, desc->field_count());
  for (int i = 0; i < desc->field_count(); ++i) {
    const FD* f = desc->field(i);
    if (f->is_map()) {
      const int n = r->FieldSize(msg, f);
      lua_createtable(L, 0, n);
      for (int j = 0; j < n; ++j) {
        const gp::Message& e = r->GetRepeatedMessage(msg, f, j);
        PushValue(L, e, e.GetDescriptor()->map_key(), -1, h);
        PushValue(L, e, e.GetDescriptor()->map_value(), -1, h);
        // The key and value lie above the map table, hence -3. If the entries repeat a key, the
        // last one wins.
        lua_rawset(L, -3);
      }
    } else if (f->is_repeated()) {
      const int n = r->FieldSize(msg, f);
      lua_createtable(L, n, 0);
      for (int j = 0; j < n; ++j) {
        PushValue(L, msg, f, j, h);
        lua_rawseti(L, -2, j + 1);
      }
    } else if (f->cpp_type() == FD::CPPTYPE_MESSAGE || f->containing_oneof()) {
      // Skipping before anything is pushed leaves the field out of the table. It also ends the
      // recursion for a type that contains itself, since reading an unset message field yields a
      // default instance with the same field again.
      if (!r->HasField(msg, f)) continue;
      PushValue(L, msg, f, -1, h);
    } else {
      PushValue(L, msg, f, -1, h);  // set or not: the value or the default
    }
    lua_setfield(L, -2, f->name().c_str());
  }
}

int Decode(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  size_t len = 0;
  const char* data = luaL_checklstring(L, 2, &len);
  Context* c = GetContext(L);
  const gp::Descriptor* desc = FindType(c, name);
  if (!desc) return luaL_error(L, "pb.decode: unknown message type '%s'", name);
  Holder* h = NewHolder(L);
  bool ok = false;
  try {
    h->msg = c->factory->GetPrototype(desc)->New();
    // The partial parse accepts bytes that lack required fields, whereas encode refuses to produce
    // them.
    ok = len <= static_cast<size_t>(INT32_MAX) && h->msg->ParsePartialFromArray(data, static_cast<int>(len));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return luaL_error(L, "pb.decode: the bytes are not a valid '%s' message", name);
  // Runs outside the try block because it may raise Lua errors. The holder stays on the stack
  // below the result and keeps the message alive meanwhile.
  PushMessage(L, *h->msg, h);
  return 1;
}

const luaL_Reg kFunctions[] = {{"load", Load}, {"encode", Encode}, {"decode", Decode}, {nullptr, nullptr}};

}  // namespace

int luaopen_pb(lua_State* L) {
  if (luaL_newmetatable(L, kHolderMeta)) {
    lua_pushcfunction(L, HolderGc);
    lua_setfield(L, -2, "__gc");
  }
  lua_pop(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, kContextKey);
  // Opening the module again reuses the context, so types already loaded remain known.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    auto* c = static_cast<Context*>(lua_newuserdata(L, sizeof(Context)));
    new (c) Context();
    lua_newtable(L);
    lua_pushcfunction(L, ContextGc);
    lua_setfield(L, -2, "__gc");
    // The finalizer is attached while both pointers are still null, so an error up to this point
    // leaves nothing to free. The pool and factory are allocated only afterwards.
    lua_setmetatable(L, -2);
    c->pool = new gp::DescriptorPool();
    c->factory = new gp::DynamicMessageFactory(c->pool);
    // The registry entry keeps the context from being collected while the state is open.
    lua_setfield(L, LUA_REGISTRYINDEX, kContextKey);
  } else {
    lua_pop(L, 1);
  }
  luaL_register(L, "pb", kFunctions);
  return 1;
}

}  // namespace orv::lua
