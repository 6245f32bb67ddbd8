// SPDX-License-Identifier: MIT
// A little-endian reader over the bytes of a data file, with optional
// scrambling of integer reads and the fixed-length and length-prefixed text
// readers the data files use (UTF-8, Big5, UTF-16LE).
//
// Decoding: a decoded read of width w takes the raw value r and returns
// ((r XOR key) truncated to w bits) - offset, truncated to w bits again (the
// subtraction wraps). Keys: xor1 for unsigned bytes, the low 8 bits of xor2
// for signed bytes, xor2 for 16-bit, xor4 for 32-bit reads. The client itself
// always passes zero keys and offset.
//
// Reads past the end raise DataReader::EndOfStream to the caller (the data
// loaders catch it); ReadBytes and the length-given text readers return the
// shorter data that remained instead.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv {

class DataReader {
 public:
  class EndOfStream : public std::runtime_error {
   public:
    EndOfStream() : std::runtime_error("Unable to read beyond the end of the stream.") {}
  };

  // bytes: the whole stream (position 0 at its first byte).
  explicit DataReader(std::vector<uint8_t> bytes, uint8_t xor1 = 0, uint16_t xor2 = 0, uint32_t xor4 = 0,
                      uint8_t offset = 0);
  DataReader(const uint8_t* data, size_t size, uint8_t xor1 = 0, uint16_t xor2 = 0, uint32_t xor4 = 0,
             uint8_t offset = 0);

  // Bytes from the start; may be set past the end (reads then raise).
  // Throws std::out_of_range for a negative position.
  int64_t Position() const { return position_; }
  void SetPosition(int64_t position);
  int64_t Length() const { return static_cast<int64_t>(bytes_.size()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  uint8_t ReadByte();
  uint8_t ReadByte(bool decode);
  uint8_t ReadByte(bool computeXOR, bool computeOffset);

  int8_t ReadSByte();
  int8_t ReadSByte(bool decode);
  int8_t ReadSByte(bool computeXOR, bool computeOffset);
  int8_t ReadSByte(uint8_t xorKey);

  int16_t ReadInt16();
  int16_t ReadInt16(bool decode);
  int16_t ReadInt16(bool computeXOR, bool computeOffset);
  int16_t ReadInt16(uint8_t xorKey);

  uint16_t ReadUInt16();
  uint16_t ReadUInt16(bool decode);
  uint16_t ReadUInt16(bool computeXOR, bool computeOffset);
  uint16_t ReadUInt16(uint8_t xorKey);

  int32_t ReadInt32();
  int32_t ReadInt32(bool decode);
  int32_t ReadInt32(bool computeXOR, bool computeOffset);

  uint32_t ReadUInt32();
  uint32_t ReadUInt32(bool decode);
  uint32_t ReadUInt32(bool computeXOR, bool computeOffset);

  double ReadDouble();  // never decoded

  // The stream's own text format: a length in 7-bit groups (least significant
  // first, high bit set on all but the last byte), then that many bytes of
  // UTF-8. Raises EndOfStream when the text is cut short, std::runtime_error
  // for a length of more than 5 groups or above 2^31 - 1.
  std::string ReadString();
  // Skips one byte, reads `length` bytes, reverses them, decodes UTF-8.
  std::string ReadString(int32_t length);
  // decode: as ReadString(length); otherwise skips one byte and decodes the
  // bytes in stored order.
  std::string ReadString(int32_t length, bool decode);
  // `length` bytes reversed, UTF-8 (no byte skipped).
  std::string ReadCharString(int32_t length);
  // decode: as ReadString(length); otherwise `length` bytes in stored order.
  std::string ReadCharString(int32_t length, bool decode);
  // One byte n, n bytes of Big5; trim removes leading and trailing white space.
  std::string ReadBig5String(bool trim);
  // uint16 byte count n, n bytes of UTF-16LE.
  std::string ReadUString();
  // `length` raw bytes (fewer at the end of the stream); decode has no effect.
  // Throws std::invalid_argument for a negative length.
  std::vector<uint8_t> ReadBytes(int32_t length, bool decode = false);

  // XORs encodeBytes in place with decodeBytes at the same index. Throws
  // std::invalid_argument when decodeBytes is shorter.
  static void Decode(std::vector<uint8_t>& encodeBytes, const std::vector<uint8_t>& decodeBytes);
  static std::string GetString(const std::vector<uint8_t>& bytes);
  // Throws std::out_of_range when [index, index + count) is not inside bytes.
  static std::string GetString(const std::vector<uint8_t>& bytes, int32_t index, int32_t count);
  static std::vector<uint8_t> GetBytes(const std::string& text);

  uint8_t xor1() const { return xor1_; }
  uint16_t xor2() const { return xor2_; }
  uint32_t xor4() const { return xor4_; }
  uint8_t offset() const { return offset_; }

 private:
  void Raw(void* out, size_t n);  // raises EndOfStream; nothing consumed then
  template <class T, class K>
  T Decoded(T raw, K key, bool computeXOR, bool computeOffset) const;

  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
  uint8_t xor1_;
  uint16_t xor2_;
  uint32_t xor4_;
  uint8_t offset_;
};

}  // namespace orv
