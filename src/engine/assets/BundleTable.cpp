// SPDX-License-Identifier: MIT
#include "engine/assets/BundleTable.h"

#include <zlib.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/io/LZ4ChunkReader.h"
#include "engine/io/SafePath.h"

namespace orv::engine {

namespace {

// Reads little-endian fields from a byte range; every read is bounds-checked.
class Cursor {
 public:
  // The range is borrowed, not copied, so the bytes must outlive the cursor.
  Cursor(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  size_t pos() const { return pos_; }
  uint8_t u8() { return Take(1)[0]; }
  uint16_t u16() {
    const uint8_t* b = Take(2);
    // The first byte is the low one: 0x34 then 0x12 gives 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t u32() {
    const uint8_t* b = Take(4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
  }
  uint64_t u64() {
    // The low half is read in a statement of its own, because the order in which the two sides of
    // an | are evaluated is not fixed and each read moves the cursor.
    const uint64_t lo = u32();
    return lo | (static_cast<uint64_t>(u32()) << 32);
  }
  // Texts are stored as a 16-bit byte count followed by the bytes, with no terminator. A count of
  // 0 is refused just like one above maxBytes.
  std::string text(uint16_t maxBytes, const char* what) {
    const uint16_t n = u16();
    if (n == 0 || n > maxBytes) throw BundleError(std::string("bad ") + what + " length " + std::to_string(n));
    const uint8_t* b = Take(n);
    return std::string(reinterpret_cast<const char*>(b), n);
  }

 private:
  const uint8_t* Take(size_t n) {
    // Compares with what is left instead of adding to pos_, so a huge n cannot wrap around. pos_
    // never passes n_, which keeps the subtraction valid.
    if (n > n_ - pos_) throw BundleError("table ends inside an entry");
    const uint8_t* at = p_ + pos_;
    pos_ += n;
    return at;
  }
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

}  // namespace

BundleTable ReadBundleTable(std::span<const uint8_t> file) {
  if (file.size() < BundleFormat::kHeaderSize) throw BundleError("file shorter than a bundle header");
  if (std::memcmp(file.data(), BundleFormat::kMagic, 4) != 0) throw BundleError("not a bundle (bad magic)");
  // The fields after the magic take 2+2+4+4+4+4+8 = 28 bytes, exactly what this cursor covers.
  Cursor head(file.data() + 4, BundleFormat::kHeaderSize - 4);
  const uint16_t version = head.u16();
  if (version != BundleFormat::kVersion) throw BundleError("unsupported bundle version " + std::to_string(version));
  // The value is ignored, but the read is needed to bring the cursor to the entry count. The same
  // goes for the unnamed read after the checksum.
  head.u16();
  const uint32_t count = head.u32();
  const uint32_t tableSize = head.u32();
  const uint32_t tableCrc = head.u32();
  head.u32();
  const uint64_t dataSize = head.u64();
  if (count > BundleFormat::kMaxEntries) throw BundleError("too many entries: " + std::to_string(count));
  if (tableSize > BundleFormat::kMaxTableBytes) throw BundleError("table too large");
  const uint64_t rest = file.size() - BundleFormat::kHeaderSize;
  // Table and data must fill the file exactly: a 1000-byte file with a 200-byte table leaves 968 -
  // 200 = 768 bytes of data. The first test keeps the subtraction from wrapping.
  if (tableSize > rest || dataSize != rest - tableSize)
    throw BundleError("sizes do not match the file (" + std::to_string(file.size()) + " bytes)");
  const uint8_t* table = file.data() + BundleFormat::kHeaderSize;
  // Runs only after the size test above, so the checksum never reads past the end of the file.
  if (static_cast<uint32_t>(crc32(0L, table, tableSize)) != tableCrc) throw BundleError("table checksum mismatch");

  BundleTable out;
  out.dataOffset = BundleFormat::kHeaderSize + tableSize;
  out.entries.reserve(count);
  Cursor c(table, tableSize);
  for (uint32_t i = 0; i < count; ++i) {
    BundleEntry e;
    e.name = c.text(BundleFormat::kMaxNameBytes, "entry name");
    const uint8_t type = c.u8();
    if (type == 0 || type >= kAssetTypeCount) throw BundleError("entry " + e.name + ": unknown type " + std::to_string(type));
    e.type = static_cast<AssetType>(type);
    e.flags = c.u8();
    const uint64_t offset = c.u64();
    e.size = c.u64();
    e.rawSize = c.u64();
    // Testing the offset first keeps dataSize - offset from wrapping, and the sum offset + size,
    // which could overflow, is never formed.
    if (offset > dataSize || e.size > dataSize - offset) throw BundleError("entry " + e.name + ": data outside the file");
    // Bounds the buffer that ReadBundleEntry allocates from this number: a 10-byte container may
    // claim at most 10 * 256 + 64 = 2624 bytes.
    if (e.rawSize > BundleFormat::kMaxAssetBytes || e.rawSize > e.size * BundleFormat::kMaxExpansion + 64)
      throw BundleError("entry " + e.name + ": implausible size " + std::to_string(e.rawSize));
    // The table counts offsets from the start of the data; here they become offsets from the start
    // of the file.
    e.offset = out.dataOffset + offset;
    const uint16_t deps = c.u16();
    if (deps > BundleFormat::kMaxDependencies) throw BundleError("entry " + e.name + ": too many dependencies");
    e.dependencies.reserve(deps);
    for (uint16_t d = 0; d < deps; ++d) e.dependencies.push_back(c.text(BundleFormat::kMaxNameBytes, "dependency"));
    // Tested only after the dependencies have been read, so that skipping the entry leaves the
    // cursor at the start of the next one. The result can therefore hold fewer entries than the
    // header counts.
    if (!IsSafeRelativePath(e.name)) {
      Log::Error("Bundle entry refused: \"" + e.name + "\" is not a relative path");
      continue;
    }
    out.entries.push_back(std::move(e));
  }
  if (c.pos() != tableSize) throw BundleError("table has bytes after its last entry");
  return out;
}

// The entry must come from ReadBundleTable on the same file: its offset and sizes are used here
// without another check.
ByteBuffer ReadBundleEntry(std::span<const uint8_t> file, const BundleEntry& entry) {
  ByteBuffer out = ByteBuffer::ForOverwrite(static_cast<size_t>(entry.rawSize));
  // The whole entry is read at once, so every chunk of an intact container
  // decodes straight into the buffer and the reader allocates nothing.
  LZ4ChunkReader reader;
  try {
    reader.OpenMemory(file.subspan(entry.offset, entry.size));
    const size_t n = entry.rawSize ? reader.Read(out.data(), out.size()) : 0;
    uint8_t extra = 0;
    // Asking for one more byte shows that the container ends where rawSize says; without it, a
    // longer one would be cut off silently.
    if (n != entry.rawSize || reader.Read(&extra, 1) != 0)
      throw BundleError("entry " + entry.name + ": data does not have its recorded size");
  } catch (const LZ4ChunkError& e) {
    // Rethrown as a BundleError, so callers have one type to catch and the text names the entry.
    throw BundleError("entry " + entry.name + ": " + e.what());
  }
  return out;
}

}  // namespace orv::engine
