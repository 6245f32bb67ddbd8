// SPDX-License-Identifier: MIT
// Writes a bundle file (docs/formats/bundle.md): entries are added with their
// bytes, each compressed into its own LZ4 chunk container (high compression,
// 1 MiB chunks), then the header, the table and the data go to a sink in one
// pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/BundleTable.h"
#include "engine/io/ByteSink.h"

namespace orv::engine {

class BundleWriter {
 public:
  // [in] name: a safe relative path, unique in the bundle per type (throws
  //      std::invalid_argument otherwise, as for names or dependency lists
  //      beyond the format's limits).
  void Add(std::string name, AssetType type, std::vector<uint8_t> bytes, std::vector<std::string> dependencies = {},
           uint8_t flags = 0);
  size_t size() const { return entries_.size(); }
  // Throws what the sink throws.
  void Write(ByteSink& out);
  // The whole file in memory.
  std::vector<uint8_t> ToBytes();

 private:
  struct Pending {
    BundleEntry entry;
    std::vector<uint8_t> container;
  };
  std::vector<Pending> entries_;
};

}  // namespace orv::engine
