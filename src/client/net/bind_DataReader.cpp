// SPDX-License-Identifier: MIT
// DataReader as scripts see it: creation over a byte string (with the four
// scramble parameters), Position and Length, every read form, and the
// class-wide helpers. Reads past the end raise a Lua error, as they raise to
// native callers; ReadBytes and the length-given text readers return the
// shorter data that remained.
#include "client/net/DataReader.h"
#include "luabind/Class.h"

namespace {
using orv::DataReader;
using Bytes = std::vector<uint8_t>;
}  // namespace

// Publishes DataReader to Lua by registering its constructors, properties, read methods and
// class-wide helpers under the names that scripts use. A script call passes through a member
// pointer or a small lambda straight into the native reader, and the result goes back as a Lua
// value. No state is kept at this level: the position and the scramble keys belong to the reader
// object, so the result of a read depends on the reads and Position changes made before it on the
// same object. Scripts therefore have to read fields in the order in which the data stores them.
// The static helpers work on byte strings alone and need no reader.
ORV_LUA_BINDING(DataReader) {
  // Several native reads share one name and differ only in their arguments, so each form gets its
  // own lambda that names the exact call; a bare member pointer to an overloaded method would be
  // ambiguous. The unary plus turns the lambda into an ordinary function pointer. Argument types
  // matter here: ReadInt16(false) takes the bool form and selects raw or decoded reading, while
  // ReadInt16(5) takes the uint8_t form and supplies a key. ReadByte and the 32-bit reads have no
  // key form. Each Doc call describes the entry before it, and an empty text adds only the
  // argument names of a further form.
  orv::lua::Class<DataReader>("DataReader")
      .Doc("A little-endian reader over the bytes of a data file, with optional scrambling of integer reads.")
      .Constructor<Bytes>()
      .Doc("A reader over a byte string, optionally with the scramble keys and the offset.", {"bytes"})
      .Constructor<Bytes, uint8_t, uint16_t, uint32_t, uint8_t>()
      .Doc("", {"bytes", "xor1", "xor2", "xor4", "offset"})
      .Property("Position", &DataReader::Position, +[](DataReader& r, int64_t p) { r.SetPosition(p); })
      .Doc("Bytes from the start (read and write).")
      .Property("Length", &DataReader::Length)
      .Doc("The length of the stream in bytes.")
      // Integer reads: plain (decoded), (decode), (computeXOR, computeOffset), (xor key).
      .Method("ReadByte", +[](DataReader& r) { return r.ReadByte(); })
      .Doc("Reads an unsigned byte, decoded with xor1 and the offset; (false) raw; (xor, offset) each step when asked.")
      .Method("ReadByte", +[](DataReader& r, bool decode) { return r.ReadByte(decode); })
      .Doc("", {"decode"})
      .Method("ReadByte", +[](DataReader& r, bool x, bool o) { return r.ReadByte(x, o); })
      .Doc("", {"computeXOR", "computeOffset"})
      .Method("ReadSByte", +[](DataReader& r) { return r.ReadSByte(); })
      .Doc("Reads a signed byte, decoded with the low byte of xor2; a number argument is the key to use instead.")
      .Method("ReadSByte", +[](DataReader& r, bool decode) { return r.ReadSByte(decode); })
      .Doc("", {"decode"})
      .Method("ReadSByte", +[](DataReader& r, bool x, bool o) { return r.ReadSByte(x, o); })
      .Doc("", {"computeXOR", "computeOffset"})
      .Method("ReadSByte", +[](DataReader& r, uint8_t key) { return r.ReadSByte(key); })
      .Doc("", {"xor"})
      .Method("ReadInt16", +[](DataReader& r) { return r.ReadInt16(); })
      .Doc("Reads an int16, decoded with xor2; a number argument is the key to use instead.")
      .Method("ReadInt16", +[](DataReader& r, bool decode) { return r.ReadInt16(decode); })
      .Doc("", {"decode"})
      .Method("ReadInt16", +[](DataReader& r, bool x, bool o) { return r.ReadInt16(x, o); })
      .Doc("", {"computeXOR", "computeOffset"})
      .Method("ReadInt16", +[](DataReader& r, uint8_t key) { return r.ReadInt16(key); })
      .Doc("", {"xor"})
      .Method("ReadUInt16", +[](DataReader& r) { return r.ReadUInt16(); })
      .Doc("Reads a uint16, decoded with xor2; a number argument is the key to use instead.")
      .Method("ReadUInt16", +[](DataReader& r, bool decode) { return r.ReadUInt16(decode); })
      .Doc("", {"decode"})
      .Method("ReadUInt16", +[](DataReader& r, bool x, bool o) { return r.ReadUInt16(x, o); })
      .Doc("", {"computeXOR", "computeOffset"})
      .Method("ReadUInt16", +[](DataReader& r, uint8_t key) { return r.ReadUInt16(key); })
      .Doc("", {"xor"})
      .Method("ReadInt32", +[](DataReader& r) { return r.ReadInt32(); })
      .Doc("Reads an int32, decoded with xor4.")
      .Method("ReadInt32", +[](DataReader& r, bool decode) { return r.ReadInt32(decode); })
      .Doc("", {"decode"})
      .Method("ReadInt32", +[](DataReader& r, bool x, bool o) { return r.ReadInt32(x, o); })
      .Doc("", {"computeXOR", "computeOffset"})
      .Method("ReadUInt32", +[](DataReader& r) { return r.ReadUInt32(); })
      .Doc("Reads a uint32, decoded with xor4.")
      .Method("ReadUInt32", +[](DataReader& r, bool decode) { return r.ReadUInt32(decode); })
      .Doc("", {"decode"})
      .Method("ReadUInt32", +[](DataReader& r, bool x, bool o) { return r.ReadUInt32(x, o); })
      .Doc("", {"computeXOR", "computeOffset"})
      .Method("ReadDouble", &DataReader::ReadDouble)
      .Doc("Reads an IEEE binary64 double (never decoded).")
      // Text and bytes.
      .Method("ReadString", +[](DataReader& r) { return r.ReadString(); })
      .Doc("Reads the stream's own text (7-bit-group length, UTF-8); with a length: skips a byte, reads length "
           "bytes reversed (in stored order with decode false).")
      .Method("ReadString", +[](DataReader& r, int32_t length) { return r.ReadString(length); })
      .Doc("", {"length"})
      .Method("ReadString", +[](DataReader& r, int32_t length, bool decode) { return r.ReadString(length, decode); })
      .Doc("", {"length", "decode"})
      .Method("ReadCharString", +[](DataReader& r, int32_t length) { return r.ReadCharString(length); })
      .Doc("Reads length bytes reversed as UTF-8 (in stored order with decode false).", {"length"})
      .Method("ReadCharString",
              +[](DataReader& r, int32_t length, bool decode) { return r.ReadCharString(length, decode); })
      .Doc("", {"length", "decode"})
      .Method("ReadBig5String", &DataReader::ReadBig5String)
      .Doc("Reads a one-byte count and that many bytes of Big5; trim removes surrounding white space.", {"trim"})
      .Method("ReadUString", &DataReader::ReadUString)
      .Doc("Reads a uint16 byte count and that many bytes of UTF-16LE.")
      .Method("ReadBytes", +[](DataReader& r, int32_t length) { return r.ReadBytes(length); })
      .Doc("Reads length raw bytes (fewer at the end of the stream); decode has no effect.", {"length"})
      .Method("ReadBytes", +[](DataReader& r, int32_t length, bool decode) { return r.ReadBytes(length, decode); })
      .Doc("", {"length", "decode"})
      // Class-wide helpers.
      .Static("Decode",
              +[](Bytes encodeBytes, Bytes decodeBytes) {
                // Decode writes its result into its first argument. That argument is the lambda's
                // own copy, taken by value, so neither of the caller's byte strings changes. For
                // example, bytes 12 34 with key bytes FF 0F become ED 3B, since 0x12 ^ 0xFF is
                // 0xED and 0x34 ^ 0x0F is 0x3B.
                DataReader::Decode(encodeBytes, decodeBytes);
                // Lua strings are immutable, so a script cannot see an in-place change as a native
                // caller can. The modified copy has to be handed back as a new value, and the
                // script must use that return value rather than the string it passed in.
                return encodeBytes;
              })
      .Doc("Returns encodeBytes XORed with decodeBytes at the same index (decodeBytes at least as long).",
           {"encodeBytes", "decodeBytes"})
      .Static("GetString", +[](Bytes bytes) { return DataReader::GetString(bytes); })
      .Doc("Bytes (or bytes [index, index+count)) decoded as UTF-8.", {"bytes"})
      .Static("GetString",
              +[](Bytes bytes, int32_t index, int32_t count) { return DataReader::GetString(bytes, index, count); })
      .Doc("", {"bytes", "index", "count"})
      .Static("GetBytes", &DataReader::GetBytes)
      .Doc("The text's UTF-8 bytes.", {"text"});
}
