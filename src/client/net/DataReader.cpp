// SPDX-License-Identifier: MIT
#include "client/net/DataReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "client/net/DataUtils.h"
#include "client/net/TextEncoding.h"

namespace orv {

namespace {

// Reads numbers and text from a byte vector through one shared position that each read moves
// forward. Integers are fetched by Raw, which takes all its bytes or throws, and then pass through
// Decoded for the optional XOR and offset. Text is fetched by ReadBytes, which returns what is
// left when the data runs short, and is then converted by one of the TextEncoding objects. The
// order of calls must therefore match the layout of the data, since nothing in the stream says
// what comes next.
const TextEncoding& Utf8() { return TextEncoding::UTF8(); }

// String.Trim's white space, as far as it occurs in the data files: ASCII
// white space, U+00A0 and the ideographic space U+3000.
std::string TrimWhite(std::string s) {
  // Returns the byte width of the white space at the front, or 0 for none, which ends the trimming
  // loop. The casts matter because plain char may be signed, and 0xC2 would then compare as
  // negative.
  auto leading = [](std::string_view v) -> size_t {
    if (v.empty()) return 0;
    const auto c = static_cast<unsigned char>(v[0]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (v.size() >= 2 && c == 0xC2 && static_cast<unsigned char>(v[1]) == 0xA0) return 2;
    if (v.size() >= 3 && v.substr(0, 3) == "\xE3\x80\x80") return 3;
    return 0;
  };
  // Mirrors the test above from the end. Bytes inside a multi-byte UTF-8 character are 0x80 or
  // higher, so the ASCII test on the last byte cannot match half a character.
  auto trailing = [](std::string_view v) -> size_t {
    if (v.empty()) return 0;
    const auto c = static_cast<unsigned char>(v.back());
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (v.size() >= 2 && v.substr(v.size() - 2) == "\xC2\xA0") return 2;
    if (v.size() >= 3 && v.substr(v.size() - 3) == "\xE3\x80\x80") return 3;
    return 0;
  };
  std::string_view v(s);
  while (size_t n = leading(v)) v.remove_prefix(n);
  while (size_t n = trailing(v)) v.remove_suffix(n);
  // The view points into the local string, so the result has to be a copy.
  return std::string(v);
}

}  // namespace

DataReader::DataReader(std::vector<uint8_t> bytes, uint8_t xor1, uint16_t xor2, uint32_t xor4, uint8_t offset)
    : bytes_(std::move(bytes)), xor1_(xor1), xor2_(xor2), xor4_(xor4), offset_(offset) {}

DataReader::DataReader(const uint8_t* data, size_t size, uint8_t xor1, uint16_t xor2, uint32_t xor4,
                       uint8_t offset)
    : DataReader(std::vector<uint8_t>(data, data + size), xor1, xor2, xor4, offset) {}

void DataReader::SetPosition(int64_t position) {
  if (position < 0) throw std::out_of_range("DataReader position is negative");
  position_ = position;
}

void DataReader::Raw(void* out, size_t n) {
  // The first test keeps the subtraction from going negative, which the cast would turn into a
  // huge count. With length 10 and position 8, a 4-byte read finds 2 bytes left and throws with
  // the position still at 8.
  if (position_ > Length() || static_cast<size_t>(Length() - position_) < n) throw EndOfStream();
  std::memcpy(out, bytes_.data() + position_, n);
  position_ += static_cast<int64_t>(n);
}

template <class T, class K>
T DataReader::Decoded(T raw, K key, bool computeXOR, bool computeOffset) const {
  using U = std::make_unsigned_t<T>;
  // Works on the unsigned type so that the subtraction wraps. Raw 0x05 with key 0x0F gives 0x0A;
  // minus offset 0x0B it becomes 0xFF, which a signed byte returns as -1.
  U v = static_cast<U>(raw);
  if (computeXOR) v = static_cast<U>(v ^ static_cast<U>(key));
  if (computeOffset) v = static_cast<U>(v - offset_);
  return static_cast<T>(v);
}

static_assert(std::endian::native == std::endian::little, "DataReader reads numbers in host order");

// Each use defines three overloads: no argument applies both steps, one flag switches both
// together, and two flags switch them separately. Key is expanded inside the member function, so
// it can name a private field.
#define ORV_DATAREADER_FORMS(Type, Name, Key)                                                       \
  Type DataReader::Name() { return Name(true, true); }                                             \
  Type DataReader::Name(bool decode) { return Name(decode, decode); }                              \
  Type DataReader::Name(bool computeXOR, bool computeOffset) {                                     \
    Type raw;                                                                                      \
    Raw(&raw, sizeof raw);                                                                         \
    return Decoded(raw, Key, computeXOR, computeOffset);                                           \
  }
// Signed and unsigned bytes take their keys from different fields, so swapping ReadByte for
// ReadSByte can change the decoded bits and not just the sign.
ORV_DATAREADER_FORMS(uint8_t, ReadByte, xor1_)
ORV_DATAREADER_FORMS(int8_t, ReadSByte, static_cast<uint8_t>(xor2_))
ORV_DATAREADER_FORMS(int16_t, ReadInt16, xor2_)
ORV_DATAREADER_FORMS(uint16_t, ReadUInt16, xor2_)
ORV_DATAREADER_FORMS(int32_t, ReadInt32, xor4_)
ORV_DATAREADER_FORMS(uint32_t, ReadUInt32, xor4_)
#undef ORV_DATAREADER_FORMS

int8_t DataReader::ReadSByte(uint8_t xorKey) {
  // This overload needs an argument of type uint8_t: a bool selects the decode flag instead, and a
  // plain int literal is ambiguous.
  int8_t raw;
  Raw(&raw, 1);
  return Decoded(raw, xorKey, true, true);
}

int16_t DataReader::ReadInt16(uint8_t xorKey) {
  int16_t raw;
  Raw(&raw, 2);
  // The 8-bit key reaches only the low byte: 0x1234 with key 0xFF becomes 0x12CB. The offset is
  // then subtracted from the whole 16-bit value and may borrow from the high byte.
  return Decoded(raw, xorKey, true, true);
}

uint16_t DataReader::ReadUInt16(uint8_t xorKey) {
  uint16_t raw;
  Raw(&raw, 2);
  return Decoded(raw, xorKey, true, true);
}

double DataReader::ReadDouble() {
  double v;
  Raw(&v, 8);
  return v;
}

std::vector<uint8_t> DataReader::ReadBytes(int32_t length, bool /*decode*/) {
  if (length < 0) throw std::invalid_argument("ReadBytes: negative length");
  // The position may stand past the end (a seek can put it there): no pointer
  // arithmetic beyond the data, then.
  const int64_t start = std::min<int64_t>(std::max<int64_t>(position_, 0), Length());
  // Short data is cut, not refused: with length 10 and position 8, a request for 5 returns 2
  // bytes.
  const int64_t n = std::min<int64_t>(length, Length() - start);
  std::vector<uint8_t> out(bytes_.begin() + start, bytes_.begin() + start + n);
  // Adds to the real position, not the clamped start, so a position past the end stays where it
  // was.
  position_ += n;
  return out;
}

std::string DataReader::ReadString() {
  uint32_t length = 0;
  for (int shift = 0;; shift += 7) {
    if (shift > 28) throw std::runtime_error("Too many bytes in what should have been a 7-bit encoded length.");
    const uint8_t b = ReadByte(false);
    // The fifth group supplies bits 28 to 30, so its largest value is 7. A continuation bit here
    // also fails this test.
    if (shift == 28 && b > 0x07) throw std::runtime_error("The 7-bit encoded length is above 2^31 - 1.");
    // Bytes 0xAC 0x02 give 0x2C plus 2 shifted left by 7, which is 44 + 256 = 300.
    length |= static_cast<uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  // Checked here because ReadBytes would quietly return a shorter text. The length prefix has
  // already been consumed when this throws.
  if (static_cast<int64_t>(length) > Length() - position_) throw EndOfStream();
  return Utf8().GetString(ReadBytes(static_cast<int32_t>(length)));
}

std::string DataReader::ReadString(int32_t length) { return ReadString(length, true); }

std::string DataReader::ReadString(int32_t length, bool decode) {
  // The skipped byte must exist even for length 0, otherwise this throws EndOfStream.
  ReadByte(false);
  auto bytes = ReadBytes(length);
  // Reversal comes before decoding because it works on bytes, and multi-byte characters are stored
  // back to front too. Stored 63 62 61 becomes "abc".
  if (decode) DataUtils::Reverse(bytes);
  return Utf8().GetString(bytes);
}

std::string DataReader::ReadCharString(int32_t length) {
  auto bytes = ReadBytes(length);
  return Utf8().GetString(DataUtils::Reverse(bytes));
}

std::string DataReader::ReadCharString(int32_t length, bool decode) {
  // The two branches advance differently: for length 4 this one uses five bytes, counting the
  // skipped one, and the other uses four.
  if (decode) return ReadString(length);
  return Utf8().GetString(ReadBytes(length));
}

std::string DataReader::ReadBig5String(bool trim) {
  const uint8_t n = ReadByte(false);
  std::string text = TextEncoding::Big5().GetString(ReadBytes(n));
  // Trimming follows the conversion because TrimWhite looks for UTF-8 sequences, not Big5 ones.
  return trim ? TrimWhite(std::move(text)) : text;
}

std::string DataReader::ReadUString() {
  // The prefix counts bytes, not characters: 6 means three UTF-16 units.
  const uint16_t n = ReadUInt16(false);
  return TextEncoding::Unicode().GetString(ReadBytes(n));
}

void DataReader::Decode(std::vector<uint8_t>& encodeBytes, const std::vector<uint8_t>& decodeBytes) {
  // Checked before the loop, so a short key leaves the data untouched. Surplus key bytes are
  // ignored, and applying the same key twice restores the data.
  if (decodeBytes.size() < encodeBytes.size())
    throw std::invalid_argument("Decode: the key is shorter than the data");
  for (size_t i = 0; i < encodeBytes.size(); ++i) encodeBytes[i] ^= decodeBytes[i];
}

std::string DataReader::GetString(const std::vector<uint8_t>& bytes) { return Utf8().GetString(bytes); }

std::string DataReader::GetString(const std::vector<uint8_t>& bytes, int32_t index, int32_t count) {
  // The end may equal the size: for 5 bytes, index 3 with count 2 passes and count 3 throws. The
  // 64-bit sum keeps large arguments from overflowing.
  if (index < 0 || count < 0 || int64_t{index} + count > static_cast<int64_t>(bytes.size()))
    throw std::out_of_range("GetString: range outside the array");
  return Utf8().GetString(bytes.data() + index, static_cast<size_t>(count));
}

std::vector<uint8_t> DataReader::GetBytes(const std::string& text) { return Utf8().GetBytes(text); }

}  // namespace orv
