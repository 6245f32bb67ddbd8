// SPDX-License-Identifier: MIT
#include "client/packing/ZlibFilesPack.h"

#include <stdexcept>

#include "client/packing/AtomicFile.h"
#include "engine/io/LZ4ChunkWriter.h"

namespace orv {

namespace {
// Reads and writes little-endian fields and assembles a pack: a header of two int32 values and one
// record per entry, followed by the compressed streams in the same order. The read helpers pass
// through Need before they touch a byte. GeneratePack compresses every entry first, because the
// records need the compressed sizes, then checks the header in memory and only after that opens
// the output.
void Need(std::span<const uint8_t> data, size_t off, size_t n) {
  // Tested in this order because off + n could wrap around. With 10 bytes, off 8 and n 4, the 2
  // bytes left are fewer than 4, so it throws.
  if (off > data.size() || data.size() - off < n) throw std::runtime_error("ZlibFilesPack read past the end of the data");
}
}  // namespace

uint16_t ZlibFilesPack::readword(std::span<const uint8_t> data, size_t off) {
  Need(data, off, 2);
  return static_cast<uint16_t>(data[off] | (data[off + 1] << 8));
}

int32_t ZlibFilesPack::readint(std::span<const uint8_t> data, size_t off) {
  Need(data, off, 4);
  // Each byte is widened before its shift, so the top one is not shifted as a signed int. Bytes 01
  // 02 00 00 give 513.
  const uint32_t v = static_cast<uint32_t>(data[off]) | (static_cast<uint32_t>(data[off + 1]) << 8) |
                     (static_cast<uint32_t>(data[off + 2]) << 16) | (static_cast<uint32_t>(data[off + 3]) << 24);
  return static_cast<int32_t>(v);
}

void ZlibFilesPack::readstr(std::span<const uint8_t> data, size_t& off, std::string& out) {
  const uint16_t n = readword(data, off);
  Need(data, off + 2, n);
  out.assign(reinterpret_cast<const char*>(data.data() + off + 2), n);
  // Moved only after both bounds checks passed, so a throw leaves the caller's offset where it
  // was.
  off += 2 + static_cast<size_t>(n);
}

std::string ZlibFilesPack::readstr(std::span<const uint8_t> data, size_t& off) {
  std::string s;
  readstr(data, off, s);
  return s;
}

void ZlibFilesPack::writeword(engine::ByteSink& stream, int32_t w) {
  const uint8_t b[2] = {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>((w >> 8) & 0xFF)};
  stream.Write(b, 2);
}

void ZlibFilesPack::writeint(engine::ByteSink& stream, int32_t i) {
  const auto u = static_cast<uint32_t>(i);
  const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                        static_cast<uint8_t>(u >> 24)};
  stream.Write(b, 4);
}

void ZlibFilesPack::writestr(engine::ByteSink& stream, std::string_view s) {
  writeword(stream, static_cast<int32_t>(s.size()));
  stream.Write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

int64_t ZlibFilesPack::GeneratePack(const std::string& savepath, std::vector<ZSourceData>& zsrc) {
  // Starts at 8 for the two int32 fields ahead of the records: the header size and the entry
  // count.
  int64_t infosSize = 8;
  std::vector<ZFileInfo> infos;
  infos.reserve(zsrc.size());
  engine::LZ4ChunkWriter writer(true, engine::kLZ4BlockSize);
  for (auto& src : zsrc) {
    // One writer serves all entries; compress opens and closes it around each stream.
    src.compress(writer);
    infos.push_back(src.getinfo());
    infosSize += infos.back().getsavedsize();
  }
  // The header is built in memory first: a pack that fails the checks below
  // never reaches the disk.
  std::vector<uint8_t> header;
  engine::VectorSink hs(header);
  writeint(hs, static_cast<int32_t>(infosSize));
  writeint(hs, static_cast<int32_t>(zsrc.size()));
  for (const auto& info : infos) info.Save(hs);
  if (static_cast<int64_t>(header.size()) != infosSize) throw std::runtime_error("ZlibFilesPack infos size not match");
  if (infosSize > kMaxInfosSize)
    throw std::runtime_error("ZlibFilesPack infos size too big, len:" + std::to_string(zsrc.size()));

  AtomicFile out(savepath);
  out.Write(header.data(), header.size());
  int64_t length = static_cast<int64_t>(header.size());
  for (const auto& src : zsrc) {
    out.Write(src.cmpdata.data(), src.cmpdata.size());
    length += static_cast<int64_t>(src.cmpdata.size());
  }
  out.Commit();
  return length;
}

}  // namespace orv
