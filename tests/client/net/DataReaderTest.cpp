// SPDX-License-Identifier: MIT
#include "client/net/DataReader.h"

#include <gtest/gtest.h>

#include <functional>

#include "client/net/DataUtils.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

// A read takes the value little-endian, xors it with the key for its width, then subtracts the
// offset. Bytes 00 12 make 0x1200; with key 0x00FF that is 0x12FF, and minus 1 it is 0x12FE. The
// order matters: subtracting first would give 0x11FF and then 0x1100.
TEST(DataReader, DecodedReadsApplyKeyThenOffsetWithWrapAround) {
  struct Case {
    const char* what;
    Bytes bytes;
    uint8_t xor1;
    // Keys the 16-bit reads, and its low byte keys ReadSByte: 0x12FF gives 0xFF, so a zero byte
    // reads as -1, where xor1 would have given 1.
    uint16_t xor2;
    uint32_t xor4;
    // Subtracted within the width of the value, so 0 minus 1 becomes 0xFFFF for an unsigned 16-bit
    // read and -1 for a signed one.
    uint8_t offset;
    // The int64_t result holds both 0x80000001 and -1 exactly, so signed and unsigned reads can
    // share one table.
    std::function<int64_t(DataReader&)> read;
    int64_t expected;
  } cases[] = {
      {"zero keys read raw", {0x00, 0x12}, 0, 0, 0, 0, [](DataReader& r) { return r.ReadUInt16(); }, 0x1200},
      {"xor2 0x00FF offset 1", {0x00, 0x12}, 0, 0x00FF, 0, 1, [](DataReader& r) { return r.ReadUInt16(); }, 0x12FE},
      {"raw form ignores keys", {0x00, 0x12}, 0, 0x00FF, 0, 1, [](DataReader& r) { return r.ReadUInt16(false); }, 0x1200},
      {"xor only", {0x00, 0x12}, 0, 0x00FF, 0, 1, [](DataReader& r) { return r.ReadUInt16(true, false); }, 0x12FF},
      {"offset only wraps", {0x00, 0x00}, 0, 0x00FF, 0, 1, [](DataReader& r) { return r.ReadUInt16(false, true); }, 0xFFFF},
      {"explicit key byte", {0x00, 0x12}, 0, 0x00FF, 0, 1, [](DataReader& r) { return r.ReadUInt16(uint8_t{0x0F}); }, 0x120E},
      {"byte uses xor1", {0x10}, 0x01, 0x00FF, 0, 0, [](DataReader& r) { return r.ReadByte(); }, 0x11},
      {"sbyte uses low byte of xor2", {0x00}, 0x01, 0x12FF, 0, 0, [](DataReader& r) { return r.ReadSByte(); }, -1},
      {"int16 wraps to negative", {0x00, 0x00}, 0, 0, 0, 1, [](DataReader& r) { return r.ReadInt16(); }, -1},
      {"int32 uses xor4", {1, 0, 0, 0}, 0, 0xFFFF, 0x80000000u, 0, [](DataReader& r) { return r.ReadUInt32(); }, 0x80000001},
      {"int32 decoded", {0, 0, 0, 0}, 0, 0, 0, 2, [](DataReader& r) { return r.ReadInt32(); }, -2},
  };
  for (const auto& c : cases) {
    // Each case gets a new reader, so each one reads from position 0.
    DataReader r(c.bytes, c.xor1, c.xor2, c.xor4, c.offset);
    EXPECT_EQ(c.read(r), c.expected) << c.what;
  }
  // These are the little-endian bytes of 1.0. With all keys and the offset set to 1, decoding
  // would change the result.
  DataReader d(Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 1, 1, 1, 1);
  EXPECT_EQ(d.ReadDouble(), 1.0);  // never decoded
}

TEST(DataReader, StringReaders) {
  // Fixed-width text is stored backwards by default: "dcba" reads as "abcd". Passing false keeps
  // the stored order.
  EXPECT_EQ(DataReader(Bytes{0x64, 0x63, 0x62, 0x61}).ReadCharString(4), "abcd");
  EXPECT_EQ(DataReader(Bytes{0x61, 0x62, 0x63}).ReadCharString(3, false), "abc");
  // With true, the leading 0xFF is left out of the text and the three bytes after it are reversed.
  // ReadString(3) below gives the same result.
  EXPECT_EQ(DataReader(Bytes{0xFF, 0x63, 0x62, 0x61}).ReadCharString(3, true), "abc");
  EXPECT_EQ(DataReader(Bytes{0xFF, 0x63, 0x62, 0x61}).ReadString(3), "abc");
  EXPECT_EQ(DataReader(Bytes{0xFF, 0x61, 0x62, 0x63}).ReadString(3, false), "abc");
  EXPECT_EQ(DataReader(Bytes{3, 0x61, 0x62, 0x63}).ReadString(), "abc");
  // The length byte counts the spaces too. A4 A4 is one Big5 character, which comes back as three
  // UTF-8 bytes; the flag decides whether the spaces around it are trimmed.
  EXPECT_EQ(DataReader(Bytes{4, ' ', 0xA4, 0xA4, ' '}).ReadBig5String(true), "\xE4\xB8\xAD");
  EXPECT_EQ(DataReader(Bytes{4, ' ', 0xA4, 0xA4, ' '}).ReadBig5String(false), " \xE4\xB8\xAD ");
  {
    // A field after the string: the reader must stop at the string's end.
    DataReader r(Bytes{4, 0, 0x61, 0, 0x62, 0, 0x7F, 0x00});
    // 04 00 is a length in bytes, not characters: it covers 61 00 62 00. Read as a character count
    // it would swallow the 7F 00 that follows.
    EXPECT_EQ(r.ReadUString(), "ab");
    EXPECT_EQ(r.ReadUInt16(), 0x7F);
  }

  // A 7-bit length of two groups: 200 = 0xC8 0x01.
  Bytes longText = {0xC8, 0x01};
  // The low seven bits of 0xC8 give 72 and its high bit asks for another group; 0x01 then adds
  // 128, which makes 200.
  longText.insert(longText.end(), 200, 'x');
  EXPECT_EQ(DataReader(longText).ReadString(), std::string(200, 'x'));

  // Fixed-width fields return the shorter text that remained.
  DataReader shortField(Bytes{0xFF, 0x61, 0x62});
  EXPECT_EQ(shortField.ReadString(40, false), "ab");
  // One leading byte plus the two text bytes that were there, not the 40 asked for.
  EXPECT_EQ(shortField.Position(), 3);
}

TEST(DataReader, EndOfDataRaisesToTheCaller) {
  DataReader r(Bytes{1, 2, 3});
  EXPECT_EQ(r.ReadUInt16(), 0x0201);
  EXPECT_THROW(r.ReadInt32(), DataReader::EndOfStream);
  // A failed read consumes nothing: one byte was left, four were needed, and that byte can still
  // be read.
  EXPECT_EQ(r.Position(), 2);
  // ReadBytes returns what is left instead of throwing, so callers have to check the size.
  EXPECT_EQ(r.ReadBytes(10).size(), 1u);
  EXPECT_THROW(r.ReadByte(), DataReader::EndOfStream);
  EXPECT_THROW(DataReader(Bytes{5, 'a'}).ReadString(), DataReader::EndOfStream);
  // Five groups of seven bits already cover a 32-bit length, so a fifth byte that still asks for
  // more is malformed data, not a short stream.
  EXPECT_THROW(DataReader(Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}).ReadString(), std::runtime_error);
  EXPECT_THROW(DataReader(Bytes{}).ReadBig5String(false), DataReader::EndOfStream);
  EXPECT_THROW(DataReader(Bytes{1}).ReadBytes(-1), std::invalid_argument);
  DataReader past(Bytes{1, 2});
  // Moving past the end is allowed; the next read is what reports it, while ReadBytes gives an
  // empty result.
  past.SetPosition(10);
  EXPECT_THROW(past.ReadByte(), DataReader::EndOfStream);
  EXPECT_TRUE(past.ReadBytes(4).empty());
}

TEST(DataReader, ClassWideHelpers) {
  Bytes data = {0x0F, 0xF0};
  // Xors in place. The key may be longer than the data, its extra bytes being ignored, but a
  // shorter key throws, as the second call shows.
  DataReader::Decode(data, Bytes{0xFF, 0xFF, 0x00});
  EXPECT_EQ(data, (Bytes{0xF0, 0x0F}));
  EXPECT_THROW(DataReader::Decode(data, Bytes{1}), std::invalid_argument);
  EXPECT_EQ(DataReader::GetString(Bytes{'x', 'a', 'b'}, 1, 2), "ab");
  EXPECT_THROW(DataReader::GetString(Bytes{'x'}, 1, 2), std::out_of_range);
  EXPECT_EQ(DataReader::GetBytes("\xE4\xB8\xAD"), (Bytes{0xE4, 0xB8, 0xAD}));
  Bytes rev = {1, 2, 3};
  // Reverses in place and returns the same vector, not a copy.
  EXPECT_EQ(&DataUtils::Reverse(rev), &rev);
  EXPECT_EQ(rev, (Bytes{3, 2, 1}));
}

}  // namespace
}  // namespace orv
