// SPDX-License-Identifier: MIT
// Packet as scripts see it: creation, every writer and reader, the indices,
// the buffer operations, the encodings, EncodingType and the two shared
// scratch packets. Byte arrays travel as Lua strings. 64-bit integers
// travel as Lua numbers (doubles), exact up to 2^53.
//
// The generic Write/Read go by the Lua kind of the value: a number is a
// double (8 bytes), a boolean one byte, a string a uint16 count of UTF-16
// code units and UTF-16LE. Scripts write wire integers with the typed writers.
#include "client/net/Packet.h"
#include "client/net/TextEncoding.h"
#include "luabind/Class.h"

namespace {

using orv::Packet;
using orv::TextEncoding;
using orv::lua::Value;

// Publishes Packet and its text encodings to Lua, so that scripts can build and read wire payloads
// with the same native code as the client. Most entries forward directly to a Packet method; the
// helpers ahead of the registration cover what a method pointer cannot express, such as choosing
// an overload by the Lua kind of a value or copying the storage into a string. A payload carries
// no type marks, so reads must follow the order and types of the writes. The read and write
// indices live in the packet, and packets given out by pointer, such as the two scratch packets,
// share theirs among all users.
void WriteValue(Packet& p, Value v) {
  switch (v.kind()) {
    case Value::Kind::Boolean: p.Write(v.asBool()); break;
    // Each number takes eight bytes here, even a whole one: 5 is written as the double 5.0. A
    // field that the receiver reads as an int32 needs WriteInt32, or everything after it is read
    // from the wrong place.
    case Value::Kind::Number: p.Write(v.asNumber()); break;
    // The count is in UTF-16 units, not bytes: "ab" gives a count of 2 and four bytes of text, six
    // bytes in all.
    case Value::Kind::String: p.Write(v.asString()); break;
    // Nothing marks the gap, so a reader cannot tell that a nil was written and has to know it
    // from the format.
    case Value::Kind::Nil: break;  // the empty kind writes nothing
    default: throw std::invalid_argument("Packet.Write: a number, boolean or string is expected, got " + v.Describe());
  }
}

// The mirror of WriteValue. Only the kind of the argument matters, not its value: 0 and 5 both ask
// for a double. Asking for a different kind from the one written takes the wrong number of bytes,
// for example one of the eight of a number, and shifts every later read.
Value ReadValue(Packet& p, Value kind) {
  switch (kind.kind()) {
    case Value::Kind::Boolean: return Value(p.ReadBoolean());
    case Value::Kind::Number: return Value(p.ReadDouble());
    // The argument is there to select the string overload of Read, the counterpart of the string
    // form of Write.
    case Value::Kind::String: return Value(p.Read(std::string()));
    // Consumes nothing, matching the nil case of WriteValue, so a nil in the same place on both
    // sides keeps the indices in step.
    case Value::Kind::Nil: return Value();
    default: throw std::invalid_argument("Packet.Read: a number, boolean or string is expected, got " + kind.Describe());
  }
}

// Copies the storage, so later writes to the packet do not alter a string that a script already
// holds.
std::string Data(Packet& p) {
  const uint8_t* d = p.GetData();
  // A packet without storage has a null pointer and gives an empty string. Otherwise the explicit
  // size keeps zero bytes inside the data, and it is the capacity: with 10 bytes written into a
  // storage of 64, the string has 64 bytes, and a script must use WriteIndex to find where the
  // written part ends.
  return d ? std::string(reinterpret_cast<const char*>(d), static_cast<size_t>(p.Capacity())) : std::string();
}

// These wrappers return the address of the object behind the native reference, because
// TextEncoding cannot be copied. Scripts thus work with the shared encoding object itself.
const TextEncoding* ASCII() { return &Packet::Encoding_ASCII(); }
const TextEncoding* UTF8() { return &Packet::Encoding_UTF_8(); }
const TextEncoding* Unicode() { return &Packet::Encoding_Unicode(); }
const TextEncoding* Big5() { return &Packet::Encoding_Big5(); }
const TextEncoding* GB2312() { return &Packet::Encoding_GB2312(); }

}  // namespace

ORV_LUA_BINDING(Packet) {
  using orv::lua::Class;
  // No constructor is registered, since TextEncoding's own is private; scripts get encodings from
  // the Encoding_ properties of Packet or from GetTextEncoding. The lambdas take their text or
  // bytes by value, which gives the native call storage that lasts until it returns.
  Class<TextEncoding>("TextEncoding")
      .Doc("A text encoding of the packet's string operations (Packet.Encoding_UTF_8 and its siblings).")
      .Property("name", +[](const TextEncoding& e) { return e.name(); })
      .Doc("The name the encoding is known by (\"utf-8\", \"big5\", ...).")
      .Method("GetBytes", +[](const TextEncoding& e, std::string text) { return e.GetBytes(text); })
      .Doc("The text (UTF-8) in this encoding, as a byte string.", {"text"})
      .Method("GetString", +[](const TextEncoding& e, std::vector<uint8_t> bytes) { return e.GetString(bytes); })
      .Doc("Bytes in this encoding as text (UTF-8); undecodable bytes become U+FFFD.", {"bytes"});

  // Names with several argument forms are registered once for each form, and a Doc with empty text
  // only names the arguments of a further one. sendPacket and StrPacket return pointers to shared
  // objects, so unread bytes that one script leaves behind are still there for the next user;
  // Clear resets the indices before a new payload is built. The 64-bit writers and readers pass
  // through Lua doubles: 9007199254740993, which is 2^53 + 1, arrives as 9007199254740992.
  // Identifiers that may be larger do not survive the trip.
  Class<Packet>("Packet")
      .Doc("A growable byte buffer with a read and a write index; every wire payload is built and read in one.")
      .Constructor<>()
      .Doc("An empty packet (no storage until the first write).")
      .Enum<Packet::EncodingType>("EncodingType", {{"Unicode", Packet::EncodingType::Unicode},
                                                    {"Utf8", Packet::EncodingType::Utf8},
                                                    {"System", Packet::EncodingType::System}})
      .Doc("Text encodings of the string operations: Unicode (UTF-16LE), Utf8, System (Big5).")
      // Class-wide.
      .StaticProperty("Encoding_ASCII", &ASCII)
      .Doc("ASCII.")
      .StaticProperty("Encoding_UTF_8", &UTF8)
      .Doc("UTF-8.")
      .StaticProperty("Encoding_Unicode", &Unicode)
      .Doc("UTF-16 little-endian without byte-order mark.")
      .StaticProperty("Encoding_Big5", &Big5)
      .Doc("Big5 (the System encoding).")
      .StaticProperty("Encoding_GB2312", &GB2312)
      .Doc("GB2312; selected by no EncodingType.")
      .StaticProperty("sendPacket", +[] { return &Packet::sendPacket(); })
      .Doc("A shared scratch packet for outgoing payloads (main thread).")
      .StaticProperty("StrPacket", +[] { return &Packet::StrPacket(); })
      .Doc("A second shared scratch packet for scripts.")
      .Static("GetTextEncoding", +[](Packet::EncodingType t) { return Packet::GetTextEncoding(t); })
      .Doc("The encoding an EncodingType selects, or nil.", {"type"})
      // Indices and storage.
      .Property("ReadIndex", &Packet::ReadIndex)
      .Doc("The next byte to read.")
      .Property("WriteIndex", &Packet::WriteIndex)
      .Doc("The next byte to write.")
      .Property("Length", &Packet::Length)
      .Doc("Unread bytes: WriteIndex - ReadIndex, at least 0.")
      .Method("GetData", &Data)
      .Doc("The whole backing storage (its capacity, not only the written part) as a byte string.")
      .Method("Clear", &Packet::Clear)
      .Doc("Both indices to 0; the storage and its bytes stay.")
      .Method("DecReadIdx", &Packet::DecReadIdx)
      .Doc("Moves the read index back by n; logs an error and changes nothing when it is below n.", {"n"})
      .Method("MoveDataToHead", +[](Packet& p) { p.MoveDataToHead(); })
      .Doc("Moves the unread bytes to the start of the storage.")
      .Method("MoveDataToHead", +[](Packet& p, int32_t used) { p.MoveDataToHead(used); })
      .Doc("", {"used"})
      .Method("XOR", +[](Packet& p, uint8_t code) { p.XOR(code); })
      .Doc("XORs every byte of the storage (or only the last sz written bytes) with code.", {"code"})
      .Method("XOR", +[](Packet& p, uint8_t code, int32_t sz) { p.XOR(code, sz); })
      .Doc("", {"code", "sz"})
      // Writers.
      .Method("WriteByte", &Packet::WriteByte)
      .Doc("Writes one byte.", {"value"})
      .Method("AddByte", &Packet::AddByte)
      .Doc("Writes one byte.", {"value"})
      .Method("WriteSByte", &Packet::WriteSByte)
      .Doc("Writes a signed byte.", {"value"})
      .Method("WriteBoolean", &Packet::WriteBoolean)
      .Doc("Writes 1 for true, 0 for false.", {"value"})
      .Method("WriteChar", &Packet::WriteChar)
      .Doc("Writes a UTF-16 code unit (2 bytes).", {"value"})
      .Method("WriteInt16", &Packet::WriteInt16)
      .Doc("Writes an int16.", {"value"})
      .Method("WriteUInt16", &Packet::WriteUInt16)
      .Doc("Writes a uint16.", {"value"})
      .Method("AddUshort", &Packet::AddUshort)
      .Doc("Writes a uint16.", {"value"})
      .Method("WriteInt32", +[](Packet& p, int32_t v) { p.WriteInt32(v); })
      .Doc("Writes an int32; with a packet and a length, moves that many unread bytes of src here.", {"value"})
      .Method("WriteInt32", +[](Packet& p, Packet* src, int32_t length) {
        // A nil packet arrives as a null pointer, and the next line dereferences it. Throwing
        // first turns the script's mistake into an error with a message and leaves this packet
        // unchanged.
        if (!src) throw std::invalid_argument("Packet.WriteInt32: the source packet is nil");
        // Despite the shared name, this form writes no integer of its own: it transfers bytes, and
        // they count as read in the source afterwards.
        p.WriteInt32(*src, length);
      })
      .Doc("", {"src", "length"})
      .Method("WriteUInt32", &Packet::WriteUInt32)
      .Doc("Writes a uint32.", {"value"})
      .Method("AddUint", &Packet::AddUint)
      .Doc("Writes a uint32.", {"value"})
      .Method("WriteInt64", &Packet::WriteInt64)
      .Doc("Writes an int64 (exact up to 2^53).", {"value"})
      .Method("WriteUInt64", &Packet::WriteUInt64)
      .Doc("Writes a uint64 (exact up to 2^53).", {"value"})
      .Method("AddUlong", &Packet::AddUlong)
      .Doc("Writes a uint64 (exact up to 2^53).", {"value"})
      .Method("WriteSingle", &Packet::WriteSingle)
      .Doc("Writes an IEEE binary32 float.", {"value"})
      .Method("WriteDouble", &Packet::WriteDouble)
      .Doc("Writes an IEEE binary64 double.", {"value"})
      .Method("WriteString", +[](Packet& p, std::string text) { p.WriteString(text); })
      .Doc("Writes a uint16 count of UTF-16 code units, then the text as UTF-16LE.", {"text"})
      .Method("WriteStrToChar", +[](Packet& p, std::string text) { p.WriteStrToChar(text); })
      .Doc("Writes the first n bytes of the UTF-8 text, n its UTF-16 length; no prefix.", {"text"})
      .Method("WriteBytes", +[](Packet& p, std::vector<uint8_t> value) { p.WriteBytes(value); })
      .Doc("Writes an int32 count and the bytes; with index and length, bytes [index, index+length) without count.",
           {"value"})
      .Method("WriteBytes",
              +[](Packet& p, std::vector<uint8_t> value, int32_t index, int32_t length) {
                // Without a count in the payload, the reader has to know the length and call
                // ReadBytes(length). With index 2 and length 4, bytes 2 to 5 are written and take
                // four bytes; the one-argument form would put a four-byte count ahead of the whole
                // string.
                p.WriteBytes(value, index, length);
              })
      .Doc("", {"value", "index", "length"})
      .Method("AddString",
              +[](Packet& p, Packet::EncodingType type, std::string value, uint8_t lengthType) {
                // The count is in encoded bytes, unlike WriteString's count of code units: "ab" as
                // Unicode with lengthType 1 gives a count of 4 and five bytes in all. A one-byte
                // count can express at most 255, so the encoded size, not the number of
                // characters, decides which lengthType fits.
                p.AddString(type, value, lengthType);
              })
      .Doc("Writes the byte count (lengthType 1: one byte, 2: uint16) and the text in the encoding.",
           {"type", "value", "lengthType"})
      .Method("AddSystemString", +[](Packet& p, std::string value) { p.AddSystemString(value); })
      .Doc("Writes a one-byte count and the text in Big5.", {"value"})
      .Method("AddUnicodeString", +[](Packet& p, std::string value) { p.AddUnicodeString(value); })
      .Doc("Writes a one-byte count and the text in UTF-16LE.", {"value"})
      .Method("AddStringFixedSize",
              +[](Packet& p, Packet::EncodingType type, std::string value, int32_t fixedSize) {
                // The field takes the same room whatever the text, so fields after it stay at
                // fixed offsets: with fixedSize 16 the call adds 17 bytes, the leading byte k
                // included. A reader must step over the whole field and not only over k bytes.
                p.AddStringFixedSize(type, value, fixedSize);
              })
      .Doc("Writes the byte k, then a field of fixedSize bytes holding k bytes of the text and a U+0000.",
           {"type", "value", "fixedSize"})
      .Method("Write", &WriteValue)
      .Doc("Writes by the value's kind: a number as a double, a boolean as a byte, a string as WriteString.",
           {"value"})
      // Readers.
      .Method("ReadByte", &Packet::ReadByte)
      .Doc("Reads one byte; 0 (and an error line) when none is left in the storage.")
      .Method("ReadSByte", &Packet::ReadSByte)
      .Doc("Reads a signed byte.")
      .Method("ReadBoolean", &Packet::ReadBoolean)
      .Doc("Reads a byte; any non-zero byte is true.")
      .Method("ReadChar", &Packet::ReadChar)
      .Doc("Reads a UTF-16 code unit as a number.")
      .Method("ReadInt16", &Packet::ReadInt16)
      .Doc("Reads an int16.")
      .Method("ReadUInt16", &Packet::ReadUInt16)
      .Doc("Reads a uint16.")
      .Method("ReadInt32", &Packet::ReadInt32)
      .Doc("Reads an int32.")
      .Method("ReadUInt32", &Packet::ReadUInt32)
      .Doc("Reads a uint32.")
      .Method("ReadSingle", &Packet::ReadSingle)
      .Doc("Reads an IEEE binary32 float.")
      .Method("ReadInt64", &Packet::ReadInt64)
      .Doc("Reads an int64 (exact up to 2^53).")
      .Method("ReadUInt64", &Packet::ReadUInt64)
      .Doc("Reads a uint64 (exact up to 2^53).")
      .Method("ReadDouble", &Packet::ReadDouble)
      .Doc("Reads an IEEE binary64 double.")
      .Method("ReadBytes", +[](Packet& p) { return p.ReadBytes(); })
      .Doc("Reads an int32 count and that many bytes, or `length` bytes; zero-filled and nothing consumed when "
           "they do not fit; a negative length raises an error.")
      .Method("ReadBytes", +[](Packet& p, int32_t length) { return p.ReadBytes(length); })
      .Doc("", {"length"})
      .Method("ReadString", &Packet::ReadString)
      .Doc("Skips skipLength bytes, then decodes length bytes in the encoding (\"\" when they do not fit).",
           {"type", "length", "skipLength"})
      .Method("ReadSystemString", &Packet::ReadSystemString)
      .Doc("Reads a one-byte count and that many bytes of Big5.")
      .Method("ReadUnicodeString", &Packet::ReadUnicodeString)
      .Doc("Reads a one-byte count and that many bytes of UTF-16LE.")
      .Method("ReadBase64String", &Packet::ReadBase64String)
      .Doc("Reads a uint16 count and that many bytes of Base64 text, decoded and read as UTF-8.")
      .Method("Read", &ReadValue)
      .Doc("Reads a value of the kind of `default` (number: a double, boolean: a byte, string: as Write) and "
           "returns it.",
           {"default"});
}
