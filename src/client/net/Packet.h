// SPDX-License-Identifier: MIT
// A growable byte buffer with a read index and a write index: every payload to
// and from the game server is built in or read from one, by the client and by
// the scripts. Multi-byte numbers are little-endian.
//
// Two rules that peers and scripts rely on:
//   - Growth: a write that needs s bytes in all grows the storage to s + 32
//     (s <= 63), s + 64 (s <= 255) or s + 256; storage never shrinks, and
//     Clear keeps it (and its bytes).
//   - Reads are bounded by the capacity, not by the write index: reading past
//     the written content inside the capacity returns what the storage holds
//     (zero where never written). Scripts reading optional trailing fields of
//     a command get zeros. A read that does not fit the capacity fails: it
//     returns 0 / false / "" / a zero-filled array and moves nothing.
// A packet handed to a command handler borrows its payload from the receive
// path; it reads exactly as any other packet, and keeping it (moved or
// copied out), writing into it or asking for its storage (GetData) gives it
// storage of its own first.
//
// Text is UTF-8 in std::string on this side; the wire encodings are chosen by
// EncodingType. Not thread-safe: a packet belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/net/PacketFields.h"
#include "client/net/TextEncoding.h"
#include "engine/core/Clock.h"

namespace orv {

class OrvNetwork;

class Packet {
 public:
  enum class EncodingType : int32_t { Unicode = 1, Utf8 = 2, System = 3 };

  // A value of one of the generic reader's and writer's kinds, for callers
  // that only know the kind at run time (script values: a Lua number is a
  // double, a boolean a boolean, a string a string). std::monostate is the
  // empty / null / decimal kind, which is written as nothing and never read.
  using Value = std::variant<std::monostate, bool, char16_t, int8_t, uint8_t, int16_t, uint16_t, int32_t,
                             uint32_t, int64_t, uint64_t, float, double, engine::DateTime, std::string>;

  Packet() = default;
  Packet(const Packet& other);
  Packet& operator=(const Packet& other);
  Packet(Packet&& other) noexcept;
  Packet& operator=(Packet&& other) noexcept;
  ~Packet() = default;

  // Class-wide encodings.
  static const TextEncoding& Encoding_ASCII() { return TextEncoding::ASCII(); }
  static const TextEncoding& Encoding_UTF_8() { return TextEncoding::UTF8(); }
  static const TextEncoding& Encoding_Unicode() { return TextEncoding::Unicode(); }
  static const TextEncoding& Encoding_Big5() { return TextEncoding::Big5(); }
  static const TextEncoding& Encoding_GB2312() { return TextEncoding::GB2312(); }
  // nullptr for a value that is not an EncodingType.
  static const TextEncoding* GetTextEncoding(EncodingType type);

  // Shared scratch packets for building outgoing payloads (main thread only).
  static Packet& sendPacket();
  static Packet& StrPacket();

  int32_t ReadIndex() const { return readIndex_; }
  int32_t WriteIndex() const { return writeIndex_; }
  int32_t Length() const { return writeIndex_ > readIndex_ ? writeIndex_ - readIndex_ : 0; }
  // The backing storage, all of its capacity (nullptr before the first write).
  uint8_t* GetData() {
    if (!data_ && bytes_) MakeOwned();
    return bytes_;
  }
  const uint8_t* GetData() const {
    if (!data_ && bytes_) MakeOwned();
    return bytes_;
  }
  int32_t Capacity() const { return capacity_; }

  // ---- writing (each grows the storage as needed, then advances the write index)
  void WriteByte(uint8_t v);
  void AddByte(uint8_t v) { WriteByte(v); }
  void WriteSByte(int8_t v);
  void WriteBoolean(bool v);
  void WriteChar(char16_t v);
  void WriteInt16(int16_t v);
  void WriteUInt16(uint16_t v);
  void AddUshort(uint16_t v) { WriteUInt16(v); }
  void WriteInt32(int32_t v);
  void WriteUInt32(uint32_t v);
  void AddUint(uint32_t v) { WriteUInt32(v); }
  void WriteInt64(int64_t v);
  void WriteUInt64(uint64_t v);
  void AddUlong(uint64_t v) { WriteUInt64(v); }
  void WriteSingle(float v);
  void WriteDouble(double v);
  // uint16 count of UTF-16 code units, then UTF-16LE [Limit: the count is
  // truncated to 16 bits; keep texts below 65536 code units].
  void WriteString(std::string_view text);
  // The first n bytes of the UTF-8 form, n being the UTF-16 length; no prefix.
  void WriteStrToChar(std::string_view text);
  // int32 count, then the bytes.
  void WriteBytes(const std::vector<uint8_t>& value);
  // value[index .. index + length); nothing when the range is empty or does
  // not lie inside the array.
  void WriteBytes(const uint8_t* value, int32_t valueSize, int32_t index, int32_t length);
  void WriteBytes(const std::vector<uint8_t>& value, int32_t index, int32_t length) {
    WriteBytes(value.data(), static_cast<int32_t>(value.size()), index, length);
  }
  // Moves `length` unread bytes of src here and advances src's read index;
  // logs "WriteInt32 src.length to small" and moves nothing when src has
  // fewer. src may be this packet.
  void WriteInt32(Packet& src, int32_t length);
  // lengthType 1: byte count in one byte, 2: in a uint16 (low bits of the
  // count either way), then the bytes. Any other lengthType or encoding
  // writes nothing.
  void AddString(EncodingType type, std::string_view value, uint8_t lengthType);
  void AddSystemString(std::string_view value) { AddString(EncodingType::System, value, 1); }
  void AddUnicodeString(std::string_view value) { AddString(EncodingType::Unicode, value, 1); }
  // The text and one U+0000, k = min(encoded size, fixedSize) bytes of it
  // after the byte k, in a field of fixedSize bytes (the bytes after the k
  // copied ones are left as the storage holds them). A negative fixedSize or
  // an unknown encoding writes nothing.
  void AddStringFixedSize(EncodingType type, std::string_view value, int32_t fixedSize);

  // ---- reading
  uint8_t ReadByte();  // logs "ReadByte Error !!!!!!!!!!!!!!!!!!!!!" on failure
  int8_t ReadSByte();
  bool ReadBoolean();
  char16_t ReadChar();
  int16_t ReadInt16();
  uint16_t ReadUInt16();
  int32_t ReadInt32();
  uint32_t ReadUInt32();
  float ReadSingle();
  int64_t ReadInt64();
  uint64_t ReadUInt64();
  double ReadDouble();
  // `length` bytes; zero-filled and nothing consumed when they do not fit.
  // Throws std::length_error for a negative length.
  std::vector<uint8_t> ReadBytes(int32_t length);
  // int32 count n, then ReadBytes(n).
  std::vector<uint8_t> ReadBytes();
  // Skips skipLength bytes, then decodes `length` bytes (see the .cpp for the
  // exact steps; the skip stays applied when the text does not fit).
  std::string ReadString(EncodingType type, int32_t length, int32_t skipLength);
  std::string ReadSystemString();   // byte count, then Big5
  std::string ReadUnicodeString();  // byte count, then UTF-16LE
  // uint16 n, n ASCII bytes padded with "=" to a multiple of 4, Base64,
  // UTF-8. Logs "ReadBase64String FormatException" and returns "" when the
  // text is not Base64 (the bytes stay consumed).
  std::string ReadBase64String();

  // ---- buffer management
  void Clear() { readIndex_ = writeIndex_ = 0; }
  // Advances the read index past n unread bytes, as reading them would;
  // false (nothing moved) when fewer than n are unread or n is negative.
  bool Skip(int32_t n) {
    if (n < 0 || n > Length()) return false;
    readIndex_ += n;
    return true;
  }
  // Logs "Packet DecReadIdx Error!! " and changes nothing when the read index
  // is below n (or n is negative).
  void DecReadIdx(int32_t n);
  void MoveDataToHead();
  void MoveDataToHead(int32_t used);
  void XOR(uint8_t code);               // the whole capacity
  void XOR(uint8_t code, int32_t sz);  // the last sz written bytes (clamped to what was written)

  // ---- the generic writer and reader, by kind
  void Write(bool v) { WriteBoolean(v); }
  void Write(char16_t v) { WriteChar(v); }
  void Write(int8_t v) { WriteSByte(v); }
  void Write(uint8_t v) { WriteByte(v); }
  void Write(int16_t v) { WriteInt16(v); }
  void Write(uint16_t v) { WriteUInt16(v); }
  void Write(int32_t v) { WriteInt32(v); }
  void Write(uint32_t v) { WriteUInt32(v); }
  void Write(int64_t v) { WriteInt64(v); }
  void Write(uint64_t v) { WriteUInt64(v); }
  void Write(float v) { WriteSingle(v); }
  void Write(double v) { WriteDouble(v); }
  void Write(const engine::DateTime& v) { WriteDouble(v.ToOADate()); }
  void Write(const std::string& v) { WriteString(v); }
  void Write(const char* v) { WriteString(v); }
  // A record: its fields through its VisitFields (PacketFields.h).
  template <PacketRecord R>
  void Write(const R& record) {
    FieldWriter w(*this);
    VisitFields(w, const_cast<R&>(record));
  }
  void Write(const Value& v);

  void Read(bool& v) { v = ReadBoolean(); }
  void Read(char16_t& v) { v = ReadChar(); }
  void Read(int8_t& v) { v = ReadSByte(); }
  void Read(uint8_t& v) { v = ReadByte(); }
  void Read(int16_t& v) { v = ReadInt16(); }
  void Read(uint16_t& v) { v = ReadUInt16(); }
  void Read(int32_t& v) { v = ReadInt32(); }
  void Read(uint32_t& v) { v = ReadUInt32(); }
  void Read(int64_t& v) { v = ReadInt64(); }
  void Read(uint64_t& v) { v = ReadUInt64(); }
  void Read(float& v) { v = ReadSingle(); }
  void Read(double& v) { v = ReadDouble(); }
  void Read(engine::DateTime& v);
  // uint16 count c of UTF-16 code units, then 2c bytes of UTF-16LE.
  void Read(std::string& v);
  template <PacketRecord R>
  void Read(R& record) {
    FieldReader r(*this);
    VisitFields(r, record);
  }
  // The current alternative gives the kind; std::monostate is left unchanged.
  void Read(Value& v);
  // Typed form: the default gives the kind, the value read is returned
  // (records use Read(record) instead).
  template <class T>
    requires(!PacketRecord<T>)
  T Read(T defaultValue) {
    Read(defaultValue);
    return defaultValue;
  }

  // OLE Automation date conversions of the date-time kind.
  static engine::DateTime FromOADate(double oaDate);

 private:
  // Hands received payloads to the command handler without copying them.
  friend class OrvNetwork;

  class FieldWriter final : public PacketFields {
   public:
    explicit FieldWriter(Packet& p) : p_(p) {}
    using PacketFields::Field;
    bool reading() const override { return false; }
    void Field(bool& v) override { p_.Write(v); }
    void Field(char16_t& v) override { p_.Write(v); }
    void Field(int8_t& v) override { p_.Write(v); }
    void Field(uint8_t& v) override { p_.Write(v); }
    void Field(int16_t& v) override { p_.Write(v); }
    void Field(uint16_t& v) override { p_.Write(v); }
    void Field(int32_t& v) override { p_.Write(v); }
    void Field(uint32_t& v) override { p_.Write(v); }
    void Field(int64_t& v) override { p_.Write(v); }
    void Field(uint64_t& v) override { p_.Write(v); }
    void Field(float& v) override { p_.Write(v); }
    void Field(double& v) override { p_.Write(v); }
    void Field(engine::DateTime& v) override { p_.Write(v); }
    void Field(std::string& v) override { p_.Write(v); }

   private:
    Packet& p_;
  };
  class FieldReader final : public PacketFields {
   public:
    explicit FieldReader(Packet& p) : p_(p) {}
    using PacketFields::Field;
    bool reading() const override { return true; }
    void Field(bool& v) override { p_.Read(v); }
    void Field(char16_t& v) override { p_.Read(v); }
    void Field(int8_t& v) override { p_.Read(v); }
    void Field(uint8_t& v) override { p_.Read(v); }
    void Field(int16_t& v) override { p_.Read(v); }
    void Field(uint16_t& v) override { p_.Read(v); }
    void Field(int32_t& v) override { p_.Read(v); }
    void Field(uint32_t& v) override { p_.Read(v); }
    void Field(int64_t& v) override { p_.Read(v); }
    void Field(uint64_t& v) override { p_.Read(v); }
    void Field(float& v) override { p_.Read(v); }
    void Field(double& v) override { p_.Read(v); }
    void Field(engine::DateTime& v) override { p_.Read(v); }
    void Field(std::string& v) override { p_.Read(v); }

   private:
    Packet& p_;
  };

  // The capacity storage grows to when `needed` bytes must fit in all.
  static int32_t GrownCapacity(int64_t needed);
  // Makes this empty packet read bytes[0 .. n) (n > 0) as a packet written
  // once with them would: capacity by the growth rule, read index 0, write
  // index n, zeros after the n bytes. The bytes are not copied: the caller
  // keeps them unchanged and alive for as long as the packet borrows them.
  void Borrow(const uint8_t* bytes, int32_t n) {
    data_.reset();
    bytes_ = const_cast<uint8_t*>(bytes);  // never written through while borrowed
    readable_ = n;
    // GrownCapacity(n), inline for the receive path (n is below 64 KiB there).
    capacity_ = n + (n <= 63 ? 32 : n <= 255 ? 64 : 256);
    readIndex_ = 0;
    writeIndex_ = n;
  }
  // A borrowing packet takes storage of its own (its bytes, then zeros up to
  // the capacity); after this every byte of the capacity is at bytes_.
  void MakeOwned() const;
  // Grows the storage so that `add` more bytes fit at the write index.
  void Reserve(int32_t add);
  void Put(const void* bytes, int32_t n);
  // True (and the bytes copied, the read index advanced) when n bytes fit the
  // capacity at the read index.
  bool Take(void* out, int32_t n);
  // True when n bytes at the read index fit the capacity; they can then be
  // read at bytes_ (a borrowing packet whose view ends earlier takes its own
  // storage first, so that what follows its bytes reads as zeros).
  bool Readable(int64_t n) {
    return (bytes_ && readIndex_ >= 0 && int64_t{readIndex_} + n <= readable_) || ReadableBeyondView(n);
  }
  bool ReadableBeyondView(int64_t n);
  // Back to no storage, indices 0.
  void Forget();

  // The storage reads and writes go through: data_, or the bytes a command's
  // packet borrows from the receive path (data_ then empty). Writes, moves,
  // copies and GetData of a borrowing packet give it storage of its own
  // first, so that nobody else ever sees the borrowed bytes change and a kept
  // packet never depends on the receive path's memory.
  mutable std::unique_ptr<uint8_t[]> data_;
  mutable uint8_t* bytes_ = nullptr;
  // Bytes readable at bytes_: the capacity, or the borrowed count (the rest
  // of the capacity reads as zeros).
  mutable int32_t readable_ = 0;
  int32_t capacity_ = 0;
  int32_t readIndex_ = 0;
  int32_t writeIndex_ = 0;
};

}  // namespace orv
