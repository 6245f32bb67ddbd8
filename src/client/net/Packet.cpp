// SPDX-License-Identifier: MIT
#include "client/net/Packet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"

namespace orv {

using engine::Log;

namespace {

// A failed ReadBytes returns a zero-filled array of the asked length; a count
// read from outside bytes can be anything up to 2 GiB, so above this size the
// failed read returns an empty array instead of allocating it.
constexpr int32_t kMaxFailedReadBytes = 1 << 20;

// The 6-bit value of one Base64 character, or -1 for anything else. "=" is among the -1 cases, so
// padding in the middle of a text makes DecodeBase64 fail.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard Base64 as the server's runtime decodes it: white space ignored,
// a multiple of 4 characters, at most two "=" at the end.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s.push_back(c);
  if (s.size() % 4 != 0) return false;
  // Counts up to three "=" so that three can be told from two and refused below.
  size_t pad = 0;
  while (pad < s.size() && pad < 3 && s[s.size() - 1 - pad] == '=') ++pad;
  if (pad > 2) return false;
  out.clear();
  // acc collects 6 bits per character and gives up a byte whenever 8 are there; the cast drops the
  // bits already written. "QUI=" holds 16, 20, 8: after two characters 1044 >> 4 is 65, after the
  // third 66824 >> 2 ends in 66, and the 2 bits left over are dropped.
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i + pad < s.size(); ++i) {
    const int v = Base64Value(s[i]);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return true;
}

}  // namespace

// ---- construction

Packet::Packet(const Packet& other)
    : capacity_(other.capacity_), readIndex_(other.readIndex_), writeIndex_(other.writeIndex_) {
  // For a moment bytes_ points into the other packet's storage; MakeOwned copies from there and
  // then points it at the new array.
  if (other.bytes_) {
    // Borrowed bytes or not, the copy has storage of its own.
    bytes_ = other.bytes_;
    readable_ = other.readable_;
    MakeOwned();
  }
}

Packet& Packet::operator=(const Packet& other) {
  // The copy is complete before this packet changes, so a failed allocation leaves it as it was.
  if (this != &other) *this = Packet(other);
  return *this;
}

Packet::Packet(Packet&& other) noexcept { *this = std::move(other); }

Packet& Packet::operator=(Packet&& other) noexcept {
  if (this != &other) {
    data_ = std::move(other.data_);
    bytes_ = other.bytes_;
    readable_ = other.readable_;
    capacity_ = other.capacity_;
    readIndex_ = other.readIndex_;
    writeIndex_ = other.writeIndex_;
    // A packet moved out of a command's borrowed one keeps its own copy: the
    // receive path's memory is reused once the command has been handled.
    if (!data_ && bytes_) MakeOwned();
    // The source must not keep a pointer to storage that now belongs here, so it ends up empty
    // with both indexes at 0.
    other.Forget();
  }
  return *this;
}

void Packet::Forget() {
  data_.reset();
  bytes_ = nullptr;
  readable_ = capacity_ = readIndex_ = writeIndex_ = 0;
}

// Returns nullptr for a value outside the enum; the string methods then write nothing or return an
// empty text.
const TextEncoding* Packet::GetTextEncoding(EncodingType type) {
  switch (type) {
    case EncodingType::Unicode: return &Encoding_Unicode();
    case EncodingType::Utf8: return &Encoding_UTF_8();
    case EncodingType::System: return &Encoding_Big5();
  }
  return nullptr;
}

// One packet shared by all callers and made on the first call, so what one caller leaves in it is
// there for the next.
Packet& Packet::sendPacket() {
  static Packet p;
  return p;
}

Packet& Packet::StrPacket() {
  static Packet p;
  return p;
}

// ---- storage

int32_t Packet::GrownCapacity(int64_t needed) {
  // Spare room grows with the size, so that a run of small writes seldom reallocates: 63 needed
  // gives 95, 64 gives 128, 256 gives 512.
  int64_t cap;
  if (needed <= 63) cap = needed + 32;
  else if (needed <= 255) cap = needed + 64;
  else cap = needed + 256;
  if (cap > std::numeric_limits<int32_t>::max()) throw std::length_error("Packet larger than 2 GiB");
  return static_cast<int32_t>(cap);
}

// Replaces a borrowed view by an array of the full capacity_. Only readable_ bytes exist behind
// the view, so just those are copied and the rest is zeroed; afterwards readable_ equals
// capacity_. It is const because the contents stay the same and only the place they lie in
// changes.
void Packet::MakeOwned() const {
  auto own = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(capacity_));
  std::memcpy(own.get(), bytes_, static_cast<size_t>(readable_));
  std::memset(own.get() + readable_, 0, static_cast<size_t>(capacity_ - readable_));
  data_ = std::move(own);
  bytes_ = data_.get();
  readable_ = capacity_;
}

// Covers a borrowed packet whose capacity_ reaches past the bytes really there. If n bytes from
// the read index fit into capacity_, the packet takes its own storage, where the part beyond the
// view reads as zeros.
bool Packet::ReadableBeyondView(int64_t n) {
  if (!bytes_ || data_ || readIndex_ < 0 || int64_t{readIndex_} + n > capacity_) return false;
  MakeOwned();
  return true;
}

// Must run before any direct write through bytes_: it guarantees room for `add` bytes after the
// write index and storage that belongs to this packet. Borrowed bytes are copied even when they
// have room enough, since writing into them would change the lender's memory. It may replace
// bytes_, so pointers taken earlier are no longer valid.
void Packet::Reserve(int32_t add) {
  const int64_t needed = int64_t{writeIndex_} + add;
  if (bytes_ && needed <= capacity_) {
    if (!data_) MakeOwned();
    return;
  }
  const int32_t cap = GrownCapacity(needed);
  auto fresh = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(cap));
  if (readable_ > 0) std::memcpy(fresh.get(), bytes_, static_cast<size_t>(readable_));
  std::memset(fresh.get() + readable_, 0, static_cast<size_t>(cap - readable_));
  // The old array is freed here, so its bytes must have been copied by now.
  data_ = std::move(fresh);
  bytes_ = data_.get();
  capacity_ = readable_ = cap;
}

void Packet::Put(const void* bytes, int32_t n) {
  Reserve(n);
  if (n > 0) std::memcpy(bytes_ + writeIndex_, bytes, static_cast<size_t>(n));
  writeIndex_ += n;
}

// All or nothing: when n bytes are not readable, neither `out` nor the read index changes.
bool Packet::Take(void* out, int32_t n) {
  if (!Readable(n)) return false;
  std::memcpy(out, bytes_ + readIndex_, static_cast<size_t>(n));
  readIndex_ += n;
  return true;
}

// ---- writing (the host is little-endian, as every platform we build for)

static_assert(std::endian::native == std::endian::little, "Packet stores numbers in host order");

void Packet::WriteByte(uint8_t v) { Put(&v, 1); }
void Packet::WriteSByte(int8_t v) { Put(&v, 1); }
void Packet::WriteBoolean(bool v) {
  const uint8_t b = v ? 1 : 0;
  Put(&b, 1);
}
void Packet::WriteChar(char16_t v) { Put(&v, 2); }
void Packet::WriteInt16(int16_t v) { Put(&v, 2); }
// The number's memory is copied as it lies, low byte first: 0x1234 is stored as 34 12.
void Packet::WriteUInt16(uint16_t v) { Put(&v, 2); }
void Packet::WriteInt32(int32_t v) { Put(&v, 4); }
void Packet::WriteUInt32(uint32_t v) { Put(&v, 4); }
void Packet::WriteInt64(int64_t v) { Put(&v, 8); }
void Packet::WriteUInt64(uint64_t v) { Put(&v, 8); }
void Packet::WriteSingle(float v) { Put(&v, 4); }
void Packet::WriteDouble(double v) { Put(&v, 8); }

void Packet::WriteString(std::string_view text) {
  const auto bytes = Encoding_Unicode().GetBytes(text);
  // The prefix counts 16-bit units, not bytes; Read(std::string&) doubles it again. "AB" takes 4
  // bytes and has the prefix 2.
  WriteUInt16(static_cast<uint16_t>(bytes.size() / 2));
  Put(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void Packet::WriteStrToChar(std::string_view text) {
  const auto utf8 = Encoding_UTF_8().GetBytes(text);
  // No length is stored, so the reader has to know it. For ASCII text both counts agree and the
  // whole text is written.
  const size_t n = std::min(TextEncoding::Utf16Length(text), utf8.size());
  Put(utf8.data(), static_cast<int32_t>(n));
}

void Packet::WriteBytes(const std::vector<uint8_t>& value) {
  WriteInt32(static_cast<int32_t>(value.size()));
  Put(value.data(), static_cast<int32_t>(value.size()));
}

void Packet::WriteBytes(const uint8_t* value, int32_t valueSize, int32_t index, int32_t length) {
  // The sum is taken in 64 bits so that it cannot overflow. A bad or empty range writes nothing
  // and logs nothing; OnReceived relies on this when a chunk ends exactly on a frame boundary and
  // n - end is 0.
  if (!value || index < 0 || length <= 0 || int64_t{index} + length > valueSize) return;
  Put(value + index, length);
}

// Moves the next `length` unread bytes of src to the end of this packet and consumes them there.
// When src has too few, both packets stay unchanged.
void Packet::WriteInt32(Packet& src, int32_t length) {
  if (length <= 0) return;
  if (src.Length() < length) {
    Log::Error("WriteInt32 src.length to small");
    return;
  }
  Reserve(length);  // src may be this packet: take its storage only after growing
  std::memmove(bytes_ + writeIndex_, src.bytes_ + src.readIndex_, static_cast<size_t>(length));
  src.readIndex_ += length;
  writeIndex_ += length;
}

// lengthType is the width of the prefix in bytes, 1 or 2; with another value nothing is written.
// The prefix counts encoded bytes, unlike the one WriteString stores.
void Packet::AddString(EncodingType type, std::string_view value, uint8_t lengthType) {
  const TextEncoding* enc = GetTextEncoding(type);
  if (!enc || (lengthType != 1 && lengthType != 2)) return;
  const auto bytes = enc->GetBytes(value);
  if (lengthType == 1) WriteByte(static_cast<uint8_t>(bytes.size()));
  else WriteUInt16(static_cast<uint16_t>(bytes.size()));
  Put(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void Packet::AddStringFixedSize(EncodingType type, std::string_view value, int32_t fixedSize) {
  const TextEncoding* enc = GetTextEncoding(type);
  if (!enc || fixedSize < 0) return;
  auto bytes = enc->GetBytes(value);
  // The explicit length 1 is needed: a view made from the plain literal would be empty and add no
  // terminator.
  enc->AppendBytes(std::string_view("\0", 1), bytes);
  // The terminator counts towards k. "abc" in UTF-8 with fixedSize 8 gives the prefix 4, and the
  // write index moves by 9 in all, prefix included.
  const int32_t k = static_cast<int32_t>(std::min<size_t>(bytes.size(), static_cast<size_t>(fixedSize)));
  WriteByte(static_cast<uint8_t>(k));
  Reserve(fixedSize);
  if (k > 0) std::memcpy(bytes_ + writeIndex_, bytes.data(), static_cast<size_t>(k));
  writeIndex_ += fixedSize;
}

// ---- reading

uint8_t Packet::ReadByte() {
  uint8_t v = 0;
  // The other number readers return zero on a failed read without logging.
  if (!Take(&v, 1)) Log::Error("ReadByte Error !!!!!!!!!!!!!!!!!!!!!");
  return v;
}

// Defines one reader per type, taking sizeof(Type) bytes. A failed read returns zero and leaves
// the read index alone, so a caller cannot tell it from a stored zero.
#define ORV_PACKET_READ(Type, Name) \
  Type Packet::Name() {             \
    Type v{};                       \
    if (!Take(&v, sizeof v)) v = Type{}; \
    return v;                       \
  }
ORV_PACKET_READ(int8_t, ReadSByte)
ORV_PACKET_READ(char16_t, ReadChar)
ORV_PACKET_READ(int16_t, ReadInt16)
ORV_PACKET_READ(uint16_t, ReadUInt16)
ORV_PACKET_READ(int32_t, ReadInt32)
ORV_PACKET_READ(uint32_t, ReadUInt32)
ORV_PACKET_READ(float, ReadSingle)
ORV_PACKET_READ(int64_t, ReadInt64)
ORV_PACKET_READ(uint64_t, ReadUInt64)
ORV_PACKET_READ(double, ReadDouble)
#undef ORV_PACKET_READ

bool Packet::ReadBoolean() {
  uint8_t v = 0;
  return Take(&v, 1) && v != 0;
}

// A negative length throws. A length that is not readable gives a substitute array and does not
// move the read index.
std::vector<uint8_t> Packet::ReadBytes(int32_t length) {
  if (length < 0) throw std::length_error("ReadBytes: negative length " + std::to_string(length));
  if (!Readable(length)) return std::vector<uint8_t>(length <= kMaxFailedReadBytes ? static_cast<size_t>(length) : 0);
  std::vector<uint8_t> out(bytes_ + readIndex_, bytes_ + readIndex_ + length);
  readIndex_ += length;
  return out;
}

// When the count itself cannot be read it is 0, and the result is empty.
std::vector<uint8_t> Packet::ReadBytes() { return ReadBytes(ReadInt32()); }

std::string Packet::ReadString(EncodingType type, int32_t length, int32_t skipLength) {
  const TextEncoding* enc = GetTextEncoding(type);
  if (!bytes_ || capacity_ == 0 || !enc || length <= 0) return {};
  const int64_t at = int64_t{readIndex_} + skipLength;
  if (skipLength < 0 || at > std::numeric_limits<int32_t>::max()) return {};
  // The skip is kept even when the text after it turns out not to be readable. The returns above
  // leave the index alone, so a length of 0 skips nothing.
  readIndex_ = static_cast<int32_t>(at);
  if (!Readable(length)) return {};
  std::string text = enc->GetString(bytes_ + readIndex_, static_cast<size_t>(length));
  readIndex_ += length;
  return text;
}

std::string Packet::ReadSystemString() {
  const uint8_t n = ReadByte();
  return ReadString(EncodingType::System, n, 0);
}

std::string Packet::ReadUnicodeString() {
  // This prefix counts bytes: three characters of two bytes each are stored with a 6.
  const uint8_t n = ReadByte();
  return ReadString(EncodingType::Unicode, n, 0);
}

std::string Packet::ReadBase64String() {
  if (!bytes_) return {};
  const uint16_t n = ReadUInt16();
  const auto bytes = ReadBytes(n);
  std::string text = Encoding_ASCII().GetString(bytes.data(), bytes.size());
  // Restores padding the sender left off: 6 characters get two "=". With 5 it would take three,
  // which DecodeBase64 refuses.
  if (text.size() % 4 != 0) text.append(4 - text.size() % 4, '=');
  std::vector<uint8_t> decoded;
  // Bytes missing from the packet end up here too: ReadBytes then returns zeros, and those are not
  // Base64 characters.
  if (!DecodeBase64(text, decoded)) {
    Log::Error("ReadBase64String FormatException");
    return {};
  }
  return Encoding_UTF_8().GetString(decoded.data(), decoded.size());
}

// ---- buffer management

void Packet::DecReadIdx(int32_t n) {
  // Only bytes before the read index can be given back; a larger or negative step is logged and
  // changes nothing.
  if (n < 0 || readIndex_ < n) {
    Log::Error("Packet DecReadIdx Error!! ");
    return;
  }
  readIndex_ -= n;
}

void Packet::MoveDataToHead() {
  if (!bytes_) {
    readIndex_ = writeIndex_ = 0;
    return;
  }
  // Taken before the indexes change. With read index 10 and write index 25, 15 bytes move to the
  // front and the indexes become 0 and 15.
  const int32_t n = Length();
  if (n > 0 && readIndex_ > 0) {
    // Moving bytes writes into the storage, so a borrowed packet needs its own first; with nothing
    // to move the copy is spared.
    if (!data_) MakeOwned();
    std::memmove(bytes_, bytes_ + readIndex_, static_cast<size_t>(n));
  }
  readIndex_ = 0;
  writeIndex_ = n;
}

void Packet::MoveDataToHead(int32_t used) {
  // Counts `used` more bytes as read before moving the rest; the 64-bit sum and the clamp keep the
  // index from overflowing or going negative.
  const int64_t at = std::clamp<int64_t>(int64_t{readIndex_} + used, 0, std::numeric_limits<int32_t>::max());
  readIndex_ = static_cast<int32_t>(at);
  MoveDataToHead();
}

void Packet::XOR(uint8_t code) {
  if (!bytes_) return;
  if (!data_) MakeOwned();
  // Runs over the whole capacity, not just the unread bytes, so the filler after the write index
  // changes as well. The same code applied again restores everything.
  for (int32_t i = 0; i < capacity_; ++i) bytes_[i] ^= code;
}

void Packet::XOR(uint8_t code, int32_t sz) {
  // Only the last sz written bytes change: with write index 12 and sz 5, bytes 7 to 11. OnReceived
  // needs this, since the earlier part of a partial frame is already un-scrambled.
  sz = std::clamp(sz, 0, writeIndex_);
  if (sz == 0) return;
  if (!data_) MakeOwned();
  for (int32_t i = writeIndex_ - sz; i < writeIndex_; ++i) bytes_[i] ^= code;
}

// ---- the generic forms

void Packet::Read(engine::DateTime& v) { v = FromOADate(ReadDouble()); }

void Packet::Read(std::string& v) {
  const uint16_t count = ReadUInt16();
  v = ReadString(EncodingType::Unicode, 2 * count, 0);
}

// Writes the held value in the form of its own type, and nothing for monostate. No type tag is
// stored.
void Packet::Write(const Value& v) {
  std::visit(
      [this](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (!std::is_same_v<T, std::monostate>) Write(x);
      },
      v);
}

// The type v holds on entry decides what is read, so the caller must set the expected type first;
// monostate reads nothing.
void Packet::Read(Value& v) {
  std::visit(
      [this](auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (!std::is_same_v<T, std::monostate>) Read(x);
      },
      v);
}

engine::DateTime Packet::FromOADate(double oaDate) { return engine::DateTime::FromOADate(oaDate); }

}  // namespace orv
