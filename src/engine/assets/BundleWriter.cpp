// SPDX-License-Identifier: MIT
#include "engine/assets/BundleWriter.h"

#include <zlib.h>

#include <stdexcept>

#include "engine/io/LZ4ChunkWriter.h"
#include "engine/io/SafePath.h"

namespace orv::engine {

namespace {

// Low byte first, the order in which the table reader puts the bytes together: 0x1234 is written
// as 0x34, 0x12.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutText(std::vector<uint8_t>& b, const std::string& s) {
  // The cast loses nothing, because Add has passed each name and dependency through CheckText,
  // which allows at most kMaxNameBytes.
  Put16(b, static_cast<uint16_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
void CheckText(const std::string& s, const char* what) {
  if (s.empty() || s.size() > BundleFormat::kMaxNameBytes)
    throw std::invalid_argument(std::string(what) + " \"" + s + "\" is empty or too long");
}

}  // namespace

// Checks its arguments, then compresses into a local Pending. entries_ changes only in the last
// step, so a throw on the way leaves the list as it was.
void BundleWriter::Add(std::string name, AssetType type, std::vector<uint8_t> bytes,
                       std::vector<std::string> dependencies, uint8_t flags) {
  CheckText(name, "entry name");
  if (!IsSafeRelativePath(name)) throw std::invalid_argument("entry name \"" + name + "\" is not a relative path");
  if (type == AssetType::Any || static_cast<uint8_t>(type) >= kAssetTypeCount)
    throw std::invalid_argument("entry \"" + name + "\" has no asset type");
  if (bytes.size() > BundleFormat::kMaxAssetBytes) throw std::invalid_argument("entry \"" + name + "\" is too large");
  if (dependencies.size() > BundleFormat::kMaxDependencies)
    throw std::invalid_argument("entry \"" + name + "\" has too many dependencies");
  for (const auto& d : dependencies) CheckText(d, "dependency");
  // The same name may appear again under another type. The scan covers all earlier entries, so the
  // cost of adding grows with the size of the bundle.
  for (const auto& p : entries_)
    if (p.entry.name == name && p.entry.type == type) throw std::invalid_argument("entry \"" + name + "\" added twice");

  Pending p;
  p.entry.name = std::move(name);
  p.entry.type = type;
  p.entry.flags = flags;
  p.entry.rawSize = bytes.size();
  p.entry.dependencies = std::move(dependencies);
  // One compressor is kept per thread and opened anew for each entry.
  static thread_local LZ4ChunkWriter writer(true);
  VectorSink sink(p.container);
  writer.Open(sink);
  writer.Write(bytes.data(), bytes.size());
  writer.Close();
  // Taken after Close, so that anything closing adds to the container is counted.
  p.entry.size = p.container.size();
  entries_.push_back(std::move(p));
}

// Builds the table in memory first, since the header before it needs its size and checksum.
// Entries are not used up, so the bundle can be written again.
void BundleWriter::Write(ByteSink& out) {
  std::vector<uint8_t> table;
  uint64_t offset = 0;
  for (auto& p : entries_) {
    PutText(table, p.entry.name);
    table.push_back(static_cast<uint8_t>(p.entry.type));
    table.push_back(p.entry.flags);
    Put64(table, offset);
    Put64(table, p.entry.size);
    Put64(table, p.entry.rawSize);
    Put16(table, static_cast<uint16_t>(p.entry.dependencies.size()));
    for (const auto& d : p.entry.dependencies) PutText(table, d);
    // Each offset is the sum of the container sizes before it: containers of 100 and 50 bytes get
    // offsets 0 and 100, and the total of 150 becomes the header's data size.
    offset += p.entry.size;
  }
  if (table.size() > BundleFormat::kMaxTableBytes) throw std::invalid_argument("bundle table too large");
  // Field order and widths must match ReadBundleTable and add up to kHeaderSize: 4+2+2+4+4+4+4+8 =
  // 32.
  std::vector<uint8_t> head(BundleFormat::kMagic, BundleFormat::kMagic + 4);
  Put16(head, BundleFormat::kVersion);
  Put16(head, 0);
  Put32(head, static_cast<uint32_t>(entries_.size()));
  Put32(head, static_cast<uint32_t>(table.size()));
  Put32(head, static_cast<uint32_t>(crc32(0L, table.data(), static_cast<uInt>(table.size()))));
  Put32(head, 0);
  Put64(head, offset);
  out.Write(head.data(), head.size());
  out.Write(table.data(), table.size());
  // Must run in the same order as the table loop, because the offsets written there assume it.
  for (const auto& p : entries_) out.Write(p.container.data(), p.container.size());
}

std::vector<uint8_t> BundleWriter::ToBytes() {
  std::vector<uint8_t> out;
  VectorSink sink(out);
  Write(sink);
  return out;
}

}  // namespace orv::engine
