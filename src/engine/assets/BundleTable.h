// SPDX-License-Identifier: MIT
// The bundle file format (docs/formats/bundle.md): a 32-byte header, a table
// of entries protected by a CRC-32, then each entry's data as an LZ4 chunk
// container.
//
// ReadBundleTable checks everything it can before a single entry is read:
// magic, version, table and data sizes against the file size, the table's
// checksum, every entry's bounds, counts and name lengths. A failure is a
// BundleError whose text says what is wrong. Entries whose names are not
// safe relative paths are dropped with an error line (the rest of the bundle
// stays usable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace orv::engine {

class BundleError : public std::runtime_error {
 public:
  explicit BundleError(const std::string& what) : std::runtime_error(what) {}
};

struct BundleFormat {
  static constexpr char kMagic[4] = {'O', 'R', 'V', 'B'};
  static constexpr uint16_t kVersion = 1;
  static constexpr size_t kHeaderSize = 32;
  // [Limit] what a reader accepts.
  static constexpr uint32_t kMaxEntries = 1u << 20;
  static constexpr uint32_t kMaxTableBytes = 64u << 20;
  static constexpr uint16_t kMaxNameBytes = 1024;
  static constexpr uint16_t kMaxDependencies = 4096;
  static constexpr uint64_t kMaxAssetBytes = 1ull << 31;
  // An LZ4 block expands at most about 255 times; a chunk header is a few bytes.
  static constexpr uint64_t kMaxExpansion = 256;
  // Entry flag: a texture that is also to be given out as a sprite over its whole area.
  static constexpr uint8_t kFlagSprite = 1;
};

struct BundleEntry {
  std::string name;  // relative path of the source ("textures/hero.png")
  AssetType type = AssetType::TextAsset;
  uint8_t flags = 0;
  uint64_t offset = 0;   // [Unit: bytes] from the start of the file
  uint64_t size = 0;     // [Unit: bytes] of the stored container
  uint64_t rawSize = 0;  // [Unit: bytes] of the asset's data
  std::vector<std::string> dependencies;  // bundle names this asset needs
};

struct BundleTable {
  std::vector<BundleEntry> entries;
  // [Unit: bytes] header + table: where the data starts.
  uint64_t dataOffset = 0;
};

// Throws BundleError.
BundleTable ReadBundleTable(std::span<const uint8_t> file);

// The data of one entry, decoded from its container straight into the buffer
// it is returned in (no clearing, no second copy). Throws BundleError (the
// container's own texts for a damaged container).
ByteBuffer ReadBundleEntry(std::span<const uint8_t> file, const BundleEntry& entry);

}  // namespace orv::engine
