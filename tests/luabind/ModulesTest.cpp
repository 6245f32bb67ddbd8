// SPDX-License-Identifier: MIT
// struct and pb, the native modules of our own. pb is checked against the
// real protoc: what we encode protoc decodes, and what protoc encodes we
// decode.
#include <gtest/gtest.h>

#include <string>

#include "luabind/LuaApi.h"
#include "luabind/State.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

// Runs short Lua scripts against struct and pb in a Lua state that each test gets afresh. Scripts
// and C++ exchange byte strings through Lua globals: SetGlobal puts bytes in and GetGlobal takes
// them out. Run turns a failed Lua assert into a test failure, while Error hands back the message
// a script is expected to raise. PbTest builds on the same fixture: it compiles a schema with
// protoc and loads the descriptor before its tests, so the struct tests need no protoc.
class ModulesTest : public ::testing::Test {
 protected:
  void SetUp() override { state.OpenNativeLibraries(); }
  // A fatal assertion leaves only this function, so after a failed script the calling test still
  // goes on to its next line.
  void Run(const std::string& code) { ASSERT_NO_THROW(state.DoString(code, "=test")) << code; }
  // A script that runs through gives "(no error)", which contains none of the expected fragments,
  // so the case fails. Exceptions other than ScriptError pass through to the test.
  std::string Error(const std::string& code) {
    try {
      state.DoString(code, "=test");
    } catch (const lua::ScriptError& e) {
      return e.what();
    }
    return "(no error)";
  }
  // Sets a global string.
  void SetGlobal(const char* name, const std::string& bytes) {
    // The length is passed because descriptors and packed data hold zero bytes, at which a C
    // string would end.
    lua_pushlstring(state.L(), bytes.data(), bytes.size());
    lua_setglobal(state.L(), name);
  }
  std::string GetGlobal(const char* name) {
    lua_getglobal(state.L(), name);
    size_t n = 0;
    const char* s = lua_tolstring(state.L(), -1, &n);
    // A value that is neither string nor number gives a null pointer and so an empty result. The
    // bytes are copied before the pop, as Lua vouches for the pointer only while the value is on
    // the stack.
    std::string out = s ? std::string(s, n) : "";
    lua_pop(state.L(), 1);
    return out;
  }
  lua::State state;
};

// Each case goes both ways: the values are packed and compared with the bytes, then the bytes are
// unpacked and compared with the values. For '>I3', 65536 + 2 is 0x010002, hence 01 00 02.
TEST_F(ModulesTest, StructPacksAndUnpacksTheFormatLanguage) {
  struct Case {
    const char* fmt;
    const char* values;  // Lua expression list
    // The literals with zero bytes give their length, or the string would stop at the first zero.
    std::string bytes;
  } cases[] = {
      {"<i4", "1", std::string("\x01\x00\x00\x00", 4)},
      {">i4", "-2", std::string("\xff\xff\xff\xfe", 4)},
      {"<h", "-1", std::string("\xff\xff", 2)},
      {"<B", "255", std::string("\xff", 1)},
      {">I3", "65536 + 2", std::string("\x01\x00\x02", 3)},
      {"<I8", "2^40", std::string("\x00\x00\x00\x00\x00\x01\x00\x00", 8)},
      {"<i8", "-2^63", std::string("\x00\x00\x00\x00\x00\x00\x00\x80", 8)},
      {">I8", "2^64 - 2048", std::string("\xff\xff\xff\xff\xff\xff\xf8\x00", 8)},
      {"<bxb", "1, 2", std::string("\x01\x00\x02", 3)},
      {"s", "'ab'", std::string("ab\0", 3)},
      {"c3", "'xyz'", "xyz"},
      {"<!4bi4", "1, 2", std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8)},
      {">d", "1.5", std::string("\x3f\xf8\x00\x00\x00\x00\x00\x00", 8)},
      {"<f", "0.5", std::string("\x00\x00\x00\x3f", 4)},
  };
  for (const auto& c : cases) {
    // The result is a Lua global because the unpacking below is a script of its own and could not
    // see a local.
    Run(std::string("packed = struct.pack('") + c.fmt + "', " + c.values + ")");
    EXPECT_EQ(GetGlobal("packed"), c.bytes) << c.fmt;
    // unpack returns the values and then the 1-based position after the last byte read. For '<i4'
    // that is {1, 5}, so the entry after the one value must be #packed + 1 = 5.
    Run(std::string("local a = {struct.unpack('") + c.fmt + "', packed)}; local b = {" + c.values +
        "}; for i = 1, #b do assert(a[i] == b[i], tostring(a[i]) .. ' ~= ' .. tostring(b[i])) end; "
        "assert(a[#b + 1] == #packed + 1, 'next position')");
  }
  // Outside a field but inside 64 bits: the low bytes, as the scripts expect.
  Run("assert(struct.pack('<B', 257) == '\\1' and struct.pack('<h', -32769) == '\\255\\127')");
  // Without '!' nothing is aligned: 4 + 2 + 1 + 8 = 15. With '!8' the double starts at a multiple
  // of 8, so the single byte is followed by 7 of padding: 1 + 7 + 8 = 16.
  Run("assert(struct.size('<i4hbd') == 15 and struct.size('!8bd') == 16)");
  // c0 takes its length from the number read just before it, and that number is not returned. The
  // byte 3 yields 'abc', and the next position is 1 + 1 + 3 = 5.
  Run("local n, s, nx = struct.unpack('<Bc0', '\\3abcdef'); assert(n == 'abc' and s == 5)");
  // The third argument is the 1-based start: two bytes read from position 3 give 1 and end at 5.
  Run("local a, b = struct.unpack('<H', '\\0\\0\\1\\0', 3); assert(a == 1 and b == 5)");
}

// The range cases sit right at the 64-bit limits: -2^63 - 2048 is the first double below the
// signed minimum, and 2^64 the first above the unsigned maximum. Such numbers must raise an error,
// unlike 257 in '<B', which is cut to its low byte.
TEST_F(ModulesTest, StructRejectsMalformedFormatsAndShortData) {
  struct Case {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"struct.pack('<q', 1)", "invalid format option 'q'"},
      {"struct.pack('i9', 1)", "out of limits"},
      {"struct.pack('!3i', 1)", "power of 2"},
      {"struct.pack('i4')", "number expected"},
      {"struct.pack('c4', 'ab')", "shorter"},
      {"struct.pack('<i4', 1e30)", "out of the range"},
      {"struct.pack('<i8', -2^63 - 2048)", "out of the range"},
      {"struct.pack('<I8', 2^64)", "out of the range"},
      {"struct.pack('<i4', 0/0)", "out of the range"},
      {"struct.unpack('<i4', 'abc')", "too short"},
      {"struct.unpack('s', 'abc')", "unfinished string"},
      {"struct.unpack('c0', 'abc')", "needs a previous size"},
      {"struct.unpack('<Bc0', '\\255abc')", "too short"},
      {"struct.unpack('<i4', 'abcd', 9)", "initial position"},
      {"struct.size('s')", "no fixed size"},
      {"struct.pack('c99999999999999', 'a')", "too large"},
  };
  for (const auto& c : cases) {
    std::string err = Error(c.code);
    EXPECT_NE(err.find(c.fragment), std::string::npos) << c.code << " -> " << err;
  }
}

class PbTest : public ModulesTest {
 protected:
  void SetUp() override {
    // This must come first: it opens the native libraries, and the script at the end of this
    // function needs pb.
    ModulesTest::SetUp();
    test::WriteFile(dir / "game.proto", R"(
syntax = "proto2";
package game;
enum Kind { ROLE = 1; NPC = 2; PET = 3; }
message Pos { optional int32 x = 1; optional int32 y = 2; }
message Role {
  required uint32 id = 1;
  optional string name = 2 [default = "nobody"];
  optional Kind kind = 3 [default = NPC];
  optional Pos pos = 4;
  repeated int32 scores = 5 [packed = true];
  repeated string tags = 6;
  map<string, int32> items = 7;
  optional bytes blob = 8;
  optional sint64 delta = 9;
  optional double speed = 10;
  optional bool online = 11;
  repeated Pos path = 12;
}
)");
    // A fatal failure in SetUp makes gtest skip the test body, so no pb test runs without its
    // descriptor.
    ASSERT_EQ(test::RunCommand(std::string(ORV_PROTOC_EXE) + " --proto_path=" + dir.str() +
                               " --include_imports --descriptor_set_out=" + (dir / "game.pb").string() + " " +
                               (dir / "game.proto").string()),
              0);
    SetGlobal("descriptor", test::ReadFile(dir / "game.pb"));
    Run("assert(pb.load(descriptor) == true)");
  }
  // With mode "decode" protoc turns binary into text, with "encode" text into binary. Input and
  // output pass through files in the temporary directory, which the next call overwrites. A
  // failing protoc is reported, but the caller still gets what out.bin holds.
  std::string Protoc(const std::string& mode, const std::string& input) {
    test::WriteFile(dir / "in.bin", input);
    std::string out;
    int rc = test::RunCommand(std::string(ORV_PROTOC_EXE) + " --proto_path=" + dir.str() + " --" + mode +
                                  "=game.Role game.proto < " + (dir / "in.bin").string() + " > " +
                                  (dir / "out.bin").string(),
                              &out);
    EXPECT_EQ(rc, 0) << out;
    return test::ReadFile(dir / "out.bin");
  }
  test::TempDir dir;
};

// The key unknown_key shows that a key the schema lacks raises no error. In the packed check 0x2a
// is 5 << 3 | 2, 4 is the length in bytes, and 300 takes two of them, ac 02.
TEST_F(PbTest, EncodesWhatProtocDecodes) {
  Run(R"(
    bytes = pb.encode('game.Role', {
      id = 7, name = 'Ann', kind = 'PET', pos = {x = -3, y = 4}, scores = {1, 2, 300},
      tags = {'a', 'b'}, items = {sword = 2}, blob = '\0\1', delta = -5, speed = 1.5, online = true,
      path = {{x = 1}, {y = 2}}, unknown_key = 'ignored'
    })
  )");
  const std::string text = Protoc("decode", GetGlobal("bytes"));
  for (const char* line : {"id: 7", "name: \"Ann\"", "kind: PET", "x: -3", "scores: 300", "tags: \"b\"",
                           "key: \"sword\"", "value: 2", "blob: \"\\000\\001\"", "delta: -5", "speed: 1.5",
                           "online: true"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // Packed: the three scores sit in one length-delimited field (tag 5, wire type 2).
  EXPECT_NE(GetGlobal("bytes").find(std::string("\x2a\x04\x01\x02\xac\x02", 6)), std::string::npos);
  // Enum by number gives the same bytes as by name.
  Run("assert(pb.encode('game.Role', {id = 1, kind = 3}) == pb.encode('game.Role', {id = 1, kind = 'PET'}))");
}

// The input leaves most fields unset, and reading those must give the schema's default, or zero,
// false or an empty value where it names none. An unset repeated field reads as an empty table,
// not nil. The type name is also accepted with a leading dot.
TEST_F(PbTest, DecodesWhatProtocEncodesWithDefaults) {
  SetGlobal("bytes", Protoc("encode", "id: 9 pos { x: 5 } scores: [4, 5] items { key: \"gem\" value: 3 } "
                                      "path { x: 1 } path { x: 2 }"));
  Run(R"(
    local r = pb.decode('.game.Role', bytes)
    assert(r.id == 9 and r.pos.x == 5 and r.pos.y == 0)
    assert(#r.scores == 2 and r.scores[2] == 5 and #r.tags == 0)
    assert(r.items.gem == 3 and #r.path == 2 and r.path[2].x == 2)
    assert(r.name == 'nobody' and r.kind == 'NPC', 'defaults of unset fields')
    assert(r.online == false and r.speed == 0 and r.blob == '')
  )");
}

// In the first case every byte has its continuation bit set, so the varint never ends. The id is a
// uint32, which rules out both -1 and 1.5, and kind 9 is none of the enum's 1, 2 and 3.
TEST_F(PbTest, MalformedInputGivesLuaErrors) {
  struct Case {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"pb.decode('game.Role', '\\255\\255\\255')", "not a valid 'game.Role'"},
      {"pb.decode('game.Nope', '')", "unknown message type"},
      {"pb.encode('game.Role', {id = 'x'})", "number expected"},
      {"pb.encode('game.Role', {id = -1})", "out of range"},
      {"pb.encode('game.Role', {id = 1.5})", "out of range"},  // a fraction is no integer
      {"pb.encode('game.Role', {id = 1, kind = 'DRAGON'})", "not a name"},
      {"pb.encode('game.Role', {id = 1, kind = 9})", "not a value"},
      {"pb.encode('game.Role', {id = 1, pos = 5})", "table expected"},
      {"pb.encode('game.Role', {name = 'x'})", "missing required fields: id"},
      {"pb.load('garbage')", "not a FileDescriptorSet"},
  };
  for (const auto& c : cases) {
    std::string err = Error(c.code);
    EXPECT_NE(err.find(c.fragment), std::string::npos) << c.code << " -> " << err;
  }
  // The errors above must leave nothing behind on the Lua stack.
  EXPECT_EQ(state.GetTop(), 0);
}

}  // namespace
