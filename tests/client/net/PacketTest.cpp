// SPDX-License-Identifier: MIT
#include "client/net/Packet.h"

#include <gtest/gtest.h>

#include <functional>

#include "client/net/ServerData.h"
#include "support/TestEngine.h"

namespace orv {
namespace {

using engine::LogLevel;
using Bytes = std::vector<uint8_t>;
using ET = Packet::EncodingType;

// Pins the wire format and the failure behaviour of Packet by writing, reading back and comparing
// exact bytes and indices. FromBytes turns a byte list into a packet ready for reading, and
// Written gives back what lies below the write index, so the two frame most checks. The earlier
// tests take single writers, readers and buffer operations. The later ones add text encodings,
// records described by VisitFields, and values whose kind is known only at run time. Written needs
// storage to exist, because a packet that was never written returns a null GetData().
Bytes Written(const Packet& p) { return Bytes(p.GetData(), p.GetData() + p.WriteIndex()); }

// The range form of WriteBytes adds no count, so b lands at offset 0 unchanged and the read index
// stays 0. Capacity exceeds b (3 bytes give 35), so reads a little past b still succeed, on zero
// bytes.
Packet FromBytes(const Bytes& b) {
  Packet p;
  p.WriteBytes(b, 0, static_cast<int32_t>(b.size()));
  return p;
}

TEST(Packet, GrowthAddsThirtyTwoSixtyFourOrTwoHundredFiftySix) {
  struct Case {
    int32_t need;
    // Expected capacity is the need plus a step chosen by the need: 32 below 64, 64 from 64 up,
    // 256 from 256 up. So 63 gives 95 but 64 gives 128, and 255 gives 319 but 256 gives 512. The
    // rows sit on both sides of each threshold.
    int32_t capacity;
  } cases[] = {{1, 33}, {63, 95}, {64, 128}, {255, 319}, {256, 512}, {1000, 1256}};
  for (const auto& c : cases) {
    Packet p;
    EXPECT_EQ(p.GetData(), nullptr);
    p.WriteBytes(Bytes(static_cast<size_t>(c.need), 7), 0, c.need);
    EXPECT_EQ(p.Capacity(), c.capacity) << c.need;
  }
  // Storage never shrinks and Clear keeps it and its bytes.
  Packet p;
  p.WriteInt32(0x01020304);
  p.Clear();
  EXPECT_EQ(p.Capacity(), 36);
  // Clear has put the write index back to 0, yet this read succeeds because readers check the
  // capacity of 36 (4 + 32) instead of the write index.
  EXPECT_EQ(p.ReadInt32(), 0x01020304);
}

// The string writers differ in what their prefix counts. WriteString("ab") stores 2, the UTF-16
// units, in two bytes, while AddUnicodeString("ab") stores 4, the bytes, in one.
// AddStringFixedSize counts the terminator when it fits, so "abc" in a field of 8 gets prefix 4,
// and in a field of 2 it is cut and gets prefix 2. In the WriteStrToChar row the text has four
// UTF-8 bytes but two UTF-16 units, so two bytes are written, in the middle of a character.
TEST(Packet, WritersProduceLittleEndianLayouts) {
  struct Case {
    const char* what;
    std::function<void(Packet&)> write;
    // The complete expected content, so an unwanted prefix or trailing byte fails the row too. An
    // empty list means the call must leave the packet without output.
    Bytes bytes;
  } cases[] = {
      {"WriteUInt16 4660", [](Packet& p) { p.WriteUInt16(4660); }, {0x34, 0x12}},
      {"WriteInt16 -2", [](Packet& p) { p.WriteInt16(-2); }, {0xFE, 0xFF}},
      {"WriteBoolean", [](Packet& p) { p.WriteBoolean(true); p.WriteBoolean(false); }, {1, 0}},
      {"WriteChar", [](Packet& p) { p.WriteChar(u'\u4E2D'); }, {0x2D, 0x4E}},
      {"WriteUInt32", [](Packet& p) { p.AddUint(0xA1B2C3D4); }, {0xD4, 0xC3, 0xB2, 0xA1}},
      {"WriteInt64", [](Packet& p) { p.WriteInt64(-0x0102030405060708); }, {0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE}},
      {"WriteSingle 1", [](Packet& p) { p.WriteSingle(1.0f); }, {0, 0, 0x80, 0x3F}},
      {"WriteDouble 1", [](Packet& p) { p.WriteDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"WriteString ab", [](Packet& p) { p.WriteString("ab"); }, {2, 0, 0x61, 0, 0x62, 0}},
      {"WriteString surrogate pair counts 2 units", [](Packet& p) { p.WriteString("\xF0\x9F\x98\x80"); },
       {2, 0, 0x3D, 0xD8, 0x00, 0xDE}},
      {"WriteStrToChar ASCII", [](Packet& p) { p.WriteStrToChar("abc"); }, {0x61, 0x62, 0x63}},
      {"WriteStrToChar cuts UTF-8 at the UTF-16 length", [](Packet& p) { p.WriteStrToChar("\xE4\xB8\xAD" "a"); },
       {0xE4, 0xB8}},
      {"WriteBytes with count", [](Packet& p) { p.WriteBytes(Bytes{9, 8}); }, {2, 0, 0, 0, 9, 8}},
      {"WriteBytes range", [](Packet& p) { p.WriteBytes(Bytes{1, 2, 3, 4}, 1, 2); }, {2, 3}},
      {"WriteBytes range outside writes nothing", [](Packet& p) { p.WriteBytes(Bytes{1, 2}, 1, 2); }, {}},
      {"WriteBytes negative index writes nothing", [](Packet& p) { p.WriteBytes(Bytes{1, 2}, -1, 1); }, {}},
      {"AddString Utf8 lengthType 1", [](Packet& p) { p.AddString(ET::Utf8, "abc", 1); }, {3, 0x61, 0x62, 0x63}},
      {"AddString Utf8 lengthType 2", [](Packet& p) { p.AddString(ET::Utf8, "abc", 2); }, {3, 0, 0x61, 0x62, 0x63}},
      {"AddString lengthType 3 writes nothing", [](Packet& p) { p.AddString(ET::Utf8, "abc", 3); }, {}},
      {"AddString unknown encoding writes nothing", [](Packet& p) { p.AddString(static_cast<ET>(9), "abc", 1); }, {}},
      {"AddUnicodeString counts bytes", [](Packet& p) { p.AddUnicodeString("ab"); }, {4, 0x61, 0, 0x62, 0}},
      {"AddSystemString Big5", [](Packet& p) { p.AddSystemString("\xE4\xB8\xAD"); }, {2, 0xA4, 0xA4}},
      {"AddStringFixedSize cut to the field", [](Packet& p) { p.AddStringFixedSize(ET::Utf8, "abc", 2); },
       {2, 0x61, 0x62}},
      {"AddStringFixedSize with terminator and room", [](Packet& p) { p.AddStringFixedSize(ET::Utf8, "abc", 8); },
       {4, 0x61, 0x62, 0x63, 0, 0, 0, 0, 0}},
      {"AddStringFixedSize Unicode terminator is two bytes",
       [](Packet& p) { p.AddStringFixedSize(ET::Unicode, "a", 6); }, {4, 0x61, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Packet p;
    c.write(p);
    // GetData() is null while nothing has been allocated, so such a packet is compared as an empty
    // byte list.
    EXPECT_EQ(p.GetData() ? Written(p) : Bytes{}, c.bytes) << c.what;
  }
}

// The field advances the write index by its full size but stores only the text and one terminator.
// Here prefix 4, "abc" and a 0 overwrite five of the nine 0xEE bytes, and the last four show
// through. In new storage the same gap reads as zeros, so a reused packet can send different
// padding.
TEST(Packet, FixedSizeFieldLeavesEarlierBytesInStorage) {
  Packet p;
  p.WriteBytes(Bytes(9, 0xEE), 0, 9);
  p.Clear();
  p.AddStringFixedSize(ET::Utf8, "abc", 8);
  EXPECT_EQ(Written(p), (Bytes{4, 0x61, 0x62, 0x63, 0, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(Packet, ReadersAndTheirFailureValues) {
  Packet p = FromBytes({1, 2, 0, 0});
  // The low byte comes first: 1 + 2 * 256 = 513.
  EXPECT_EQ(p.ReadInt32(), 513);
  EXPECT_EQ(p.ReadIndex(), 4);

  // Reads are bounded by the capacity, not the write index: capacity 64,
  // write index 30, bytes 30 and 31 still hold an earlier write.
  Packet q;
  q.WriteBytes(Bytes(32, 0xAB), 0, 32);
  ASSERT_EQ(q.Capacity(), 64);
  q.Clear();
  // Thirty bytes fit the existing capacity of 64, so nothing is reallocated and bytes 30 and 31
  // keep their 0xAB.
  q.WriteBytes(Bytes(30, 1), 0, 30);
  q.ReadBytes(30);
  // The four bytes are AB AB 00 00: two left from the first write and two that were not written at
  // all.
  EXPECT_EQ(q.ReadInt32(), 0x0000ABAB);
  EXPECT_EQ(q.ReadIndex(), 34);
  q.ReadBytes(28);
  ASSERT_EQ(q.ReadIndex(), 62);
  // Four bytes from index 62 would end at 66, past the capacity of 64. The two-byte read below
  // ends exactly at 64 and succeeds. Both return 0, so only the read index tells failure from
  // success.
  EXPECT_EQ(q.ReadInt32(), 0);
  EXPECT_EQ(q.ReadIndex(), 62);  // failed: not moved
  EXPECT_EQ(q.ReadInt16(), 0);
  EXPECT_EQ(q.ReadIndex(), 64);

  // A packet never written fails every read; only ReadByte logs.
  test::ScopedLogCapture capture;
  Packet empty;
  EXPECT_EQ(empty.ReadByte(), 0);
  EXPECT_FALSE(empty.ReadBoolean());
  EXPECT_EQ(empty.ReadDouble(), 0.0);
  EXPECT_EQ(empty.ReadString(ET::Utf8, 3, 0), "");
  EXPECT_EQ(empty.ReadBase64String(), "");
  // A failed read of a given length still returns that many zero bytes, so callers can't detect
  // the failure from the size.
  EXPECT_EQ(empty.ReadBytes(3), Bytes(3, 0));
  EXPECT_EQ(empty.ReadIndex(), 0);
  // Comparing the whole list also proves that the other failed reads above logged no error.
  EXPECT_EQ(capture.sink().Messages(LogLevel::Error),
            std::vector<std::string>{"ReadByte Error !!!!!!!!!!!!!!!!!!!!!"});

  EXPECT_THROW(empty.ReadBytes(-1), std::length_error);
  Packet corrupt;
  corrupt.WriteInt32(-5);
  // Without an argument ReadBytes takes its count from the leading int32, so a corrupt -5 is
  // rejected just like a negative argument.
  EXPECT_THROW(corrupt.ReadBytes(), std::length_error);
  Packet huge;
  huge.WriteInt32(0x7FFFFFFF);
  EXPECT_TRUE(huge.ReadBytes().empty());  // a failed read of 2 GiB does not allocate it
}

TEST(Packet, ReadStringSkipsAndDecodes) {
  Packet p = FromBytes({0xFF, 0x61, 0x62, 0xA4, 0xA4, 0x61, 0x00});
  // Length 0 returns before the skip of 1 is applied, which is why the next call still has to skip
  // the 0xFF.
  EXPECT_EQ(p.ReadString(ET::Utf8, 0, 1), "");  // length 0: nothing consumed
  EXPECT_EQ(p.ReadIndex(), 0);
  EXPECT_EQ(p.ReadString(ET::Utf8, 2, 1), "ab");
  EXPECT_EQ(p.ReadString(ET::System, 2, 0), "\xE4\xB8\xAD");
  EXPECT_EQ(p.ReadString(ET::Unicode, 2, 0), "a");
  EXPECT_EQ(p.ReadString(static_cast<ET>(0), 2, 0), "");

  // The skip stays applied when the text does not fit the capacity.
  Packet q = FromBytes({1, 2, 3});
  // After the skip of 2, a text of 35 bytes would end at 37, beyond the capacity of 35.
  EXPECT_EQ(q.ReadString(ET::Utf8, q.Capacity(), 2), "");
  EXPECT_EQ(q.ReadIndex(), 2);
  EXPECT_EQ(q.ReadString(ET::Utf8, 1, -1), "");  // a negative skip is refused
  EXPECT_EQ(q.ReadIndex(), 2);

  // These two readers take a one-byte prefix that counts bytes, not characters: 2 for one Big5
  // character, 4 for two UTF-16 letters.
  Packet s = FromBytes({2, 0xA4, 0xA4, 4, 0x61, 0, 0x62, 0});
  EXPECT_EQ(s.ReadSystemString(), "\xE4\xB8\xAD");
  EXPECT_EQ(s.ReadUnicodeString(), "ab");
}

TEST(Packet, Base64Strings) {
  test::ScopedLogCapture capture;
  Packet p = FromBytes({3, 0, 0x59, 0x57, 0x49});  // "YWI" -> "YWI=" -> "ab"
  EXPECT_EQ(p.ReadBase64String(), "ab");
  Packet q = FromBytes({4, 0, '5', 'L', 'i', 't'});  // U+4E2D
  EXPECT_EQ(q.ReadBase64String(), "\xE4\xB8\xAD");
  // The two-byte length of 4 covers "a*bc", where '*' is not a Base64 character. The read index
  // still moves over prefix and text, 2 + 4 = 6, which leaves "ZZ" for the next reader.
  Packet bad = FromBytes({4, 0, 'a', '*', 'b', 'c', 'Z', 'Z'});
  EXPECT_EQ(bad.ReadBase64String(), "");
  EXPECT_EQ(bad.ReadIndex(), 6);  // consumed anyway
  EXPECT_TRUE(capture.sink().Contains(LogLevel::Error, "ReadBase64String FormatException"));
}

TEST(Packet, BufferManagement) {
  test::ScopedLogCapture capture;
  Packet p;
  for (int i = 0; i < 25; ++i) p.WriteByte(static_cast<uint8_t>(i));
  p.ReadBytes(3);
  // Going back 5 from index 3 would give a negative index, so the call logs and leaves the index
  // alone.
  p.DecReadIdx(5);
  EXPECT_EQ(p.ReadIndex(), 3);
  EXPECT_TRUE(capture.sink().Contains(LogLevel::Error, "Packet DecReadIdx Error!! "));

  p.ReadBytes(7);  // read index 10, write index 25
  p.MoveDataToHead();
  EXPECT_EQ(p.ReadIndex(), 0);
  // The 25 - 10 = 15 unread bytes move to the front, so the next byte read is 10, the first one
  // not yet consumed.
  EXPECT_EQ(p.WriteIndex(), 15);
  EXPECT_EQ(p.ReadByte(), 10);
  // The argument drops further bytes after those already read. One was read and 4 more are
  // dropped, so 15 - 5 = 10 remain and the first of them is 15.
  p.MoveDataToHead(4);
  EXPECT_EQ(p.WriteIndex(), 10);
  EXPECT_EQ(p.ReadByte(), 15);

  Packet none;
  none.MoveDataToHead();
  EXPECT_EQ(none.WriteIndex(), 0);

  Packet x = FromBytes({1, 2, 3});
  // The count runs back from the write index: with 3 bytes written and a count of 2, the first
  // byte stays 1 while 2 and 3 become 0xFD and 0xFC.
  x.XOR(0xFF, 2);
  EXPECT_EQ(Written(x), (Bytes{1, 0xFD, 0xFC}));
  x.XOR(0x0F, 100);  // clamped to what was written
  EXPECT_EQ(Written(x), (Bytes{0x0E, 0xF2, 0xF3}));
  x.XOR(0x01);
  EXPECT_EQ(x.GetData()[x.Capacity() - 1], 0x01);  // the whole capacity
}

TEST(Packet, MoveBetweenPackets) {
  test::ScopedLogCapture capture;
  Packet src = FromBytes({1, 2, 3, 4});
  Packet dst;
  // Despite its name, this overload moves raw bytes from one packet's read index to the other's
  // write index. Asking for 5 when src holds 4 logs an error and moves nothing, not even the 4
  // available.
  dst.WriteInt32(src, 5);
  EXPECT_TRUE(capture.sink().Contains(LogLevel::Error, "WriteInt32 src.length to small"));
  EXPECT_EQ(dst.WriteIndex(), 0);
  dst.WriteInt32(src, 3);
  EXPECT_EQ(Written(dst), (Bytes{1, 2, 3}));
  EXPECT_EQ(src.ReadIndex(), 3);
  // Into itself, across a growth.
  Packet self;
  // The first byte allocates 1 + 32 = 33, so these writes fill the storage exactly. Appending 33
  // more must reallocate while source and destination are the same buffer, and the last byte, 32,
  // shows that the data survived.
  for (int i = 0; i < 33; ++i) self.WriteByte(static_cast<uint8_t>(i));
  self.WriteInt32(self, 33);
  EXPECT_EQ(self.WriteIndex(), 66);
  EXPECT_EQ(self.GetData()[65], 32);
}

TEST(Packet, EncodingsRoundTrip) {
  const std::string text = "\xE4\xB8\xAD\xE6\x96\x87 abc";  // 中文 abc
  for (auto* enc : {&Packet::Encoding_UTF_8(), &Packet::Encoding_Unicode(), &Packet::Encoding_Big5(),
                    &Packet::Encoding_GB2312()}) {
    EXPECT_EQ(enc->GetString(enc->GetBytes(text)), text) << enc->name();
  }
  EXPECT_EQ(Packet::Encoding_GB2312().GetBytes("\xE4\xB8\xAD"), (Bytes{0xD6, 0xD0}));
  // Undecodable bytes become U+FFFD; unencodable characters "?".
  EXPECT_EQ(Packet::Encoding_UTF_8().GetString(Bytes{0x61, 0xFF, 0x62}), "a\xEF\xBF\xBD" "b");
  // The lone trailing byte is half a UTF-16 unit and decodes to one replacement character.
  EXPECT_EQ(Packet::Encoding_Unicode().GetString(Bytes{0x61, 0, 0x62}), "a\xEF\xBF\xBD");
  // The character needs two UTF-16 units but yields a single '?'.
  EXPECT_EQ(Packet::Encoding_Big5().GetBytes("\xF0\x9F\x98\x80" "a"), (Bytes{'?', 'a'}));
  EXPECT_EQ(Packet::Encoding_ASCII().GetString(Bytes{0x61, 0xC3}), "a?");
  // Comparing addresses shows that Find returns the shared encoding object itself, not an equal
  // copy.
  EXPECT_EQ(TextEncoding::Find("big5"), &Packet::Encoding_Big5());
  EXPECT_EQ(TextEncoding::Find("gb2312"), &Packet::Encoding_GB2312());
  EXPECT_EQ(TextEncoding::Find("UTF-8"), &Packet::Encoding_UTF_8());
}

// A record with every rule of the generic writer and reader.
struct sInner {
  uint16_t x = 0;
  uint16_t y = 0;
};
// One function serves both directions, so the record is taken by non-const reference. The order of
// the Field calls is the order on the wire: swapping two of them changes the format.
void VisitFields(PacketFields& f, sInner& r) {
  f.Field(r.x);
  f.Field(r.y);
}
struct sRecord {
  static constexpr int32_t cIgnored = 99;  // constants are not fields
  uint8_t kind = 0;
  std::string name;
  sInner at;
  std::optional<std::vector<int16_t>> counted;  // has an ArrayAttribute(2)
  std::optional<std::vector<int16_t>> loose;    // no attribute
  std::array<bool, 2> flags{};
  double when = 0;
};
void VisitFields(PacketFields& f, sRecord& r) {
  f.Field(r.kind);
  f.Field(r.name);
  f.Field(r.at);
  // The element count is not written to the packet. The attribute gives the reader its 2, and
  // without it the reader leaves the optional empty, as with loose below.
  f.Field(r.counted, ArrayAttribute(2));
  f.Field(r.loose);
  f.Field(r.flags);
  f.Field(r.when);
}

TEST(Packet, GenericWriterAndReaderWalkRecordsInDeclarationOrder) {
  sRecord out;
  out.kind = 7;
  out.name = "ab";
  out.at = {0x0102, 0x0304};
  out.counted = std::vector<int16_t>{-1, 5};
  out.flags = {true, false};
  out.when = 1.5;
  Packet p;
  p.Write(out);  // loose is absent: nothing
  // In order: kind 7; name as unit count 2 and four bytes; at as 02 01 04 03; counted as FF FF 05
  // 00 with no count; one byte for each flag; then the eight bytes of 1.5. That makes 1 + 6 + 4 +
  // 4 + 2 + 8 = 25.
  EXPECT_EQ(Written(p), (Bytes{7, 2, 0, 0x61, 0, 0x62, 0, 0x02, 0x01, 0x04, 0x03, 0xFF, 0xFF, 5, 0, 1, 0, 0, 0, 0,
                              0, 0, 0, 0xF8, 0x3F}));

  sRecord in;
  p.Read(in);
  EXPECT_EQ(in.kind, 7);
  EXPECT_EQ(in.name, "ab");
  EXPECT_EQ(in.at.y, 0x0304);
  ASSERT_TRUE(in.counted.has_value());  // created from the attribute
  EXPECT_EQ(*in.counted, (std::vector<int16_t>{-1, 5}));
  EXPECT_FALSE(in.loose.has_value());  // no attribute: stays absent
  EXPECT_TRUE(in.flags[0]);
  EXPECT_EQ(in.when, 1.5);
  EXPECT_EQ(p.ReadIndex(), p.WriteIndex());

  // The game clock record, and the kind-by-value forms.
  sGameDateTime clock{2024, 1, 2, 3, 4, 5, 6};
  Packet c;
  c.Write(clock);
  // The year is a four-byte integer, 2024 = 0x07E8, and the other six fields take one byte each.
  EXPECT_EQ(Written(c), (Bytes{0xE8, 0x07, 0, 0, 1, 2, 3, 4, 5, 6}));
  // The argument only selects the kind to read; its value is not used as a default or an offset.
  EXPECT_EQ(c.Read<int32_t>(0), 2024);
  EXPECT_EQ(c.Read(uint8_t{0}), 1);
}

TEST(Packet, RunTimeValueKinds) {
  Packet p;
  p.Write(Packet::Value{3.0});  // a Lua number is a double
  p.Write(Packet::Value{true});
  p.Write(Packet::Value{std::string("ab")});
  p.Write(Packet::Value{});  // empty: nothing
  p.Write(Packet::Value{engine::DateTime{1899, 12, 31, 12, 0, 0, 0}});
  // Double 8, bool 1, string 2 + 4, empty value 0, and the date 8 because it travels as a double.
  EXPECT_EQ(p.WriteIndex(), 8 + 1 + 6 + 8);

  // Read picks the kind from the alternative each variant already holds, so these must be
  // initialised in the order in which the values were written. The empty one consumes nothing.
  Packet::Value d{0.0}, b{false}, s{std::string()}, e{}, t{engine::DateTime{}};
  p.Read(d);
  p.Read(b);
  p.Read(s);
  p.Read(e);
  p.Read(t);
  EXPECT_EQ(std::get<double>(d), 3.0);
  EXPECT_TRUE(std::get<bool>(b));
  EXPECT_EQ(std::get<std::string>(s), "ab");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(e));
  const auto& dt = std::get<engine::DateTime>(t);
  EXPECT_EQ(dt.year, 1899);
  EXPECT_EQ(dt.day, 31);
  EXPECT_EQ(dt.hour, 12);
  // Dates before 1899-12-30 count days back and the time of day forward.
  const auto neg = Packet::FromOADate(-1.25);
  // The whole part -1 goes from 30 to 29 December and the fraction adds a quarter day, 06:00.
  // Plain subtraction would give 18:00 on the 28th.
  EXPECT_EQ(neg.day, 29);
  EXPECT_EQ(neg.hour, 6);
}

}  // namespace
}  // namespace orv
