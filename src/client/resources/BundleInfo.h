// SPDX-License-Identifier: MIT
// One bundle of the resource index ("ResourceList.txt"): its key, its file
// (relative to the local storage root, also its address), CRC-32 and size of
// that file, whether it is fetched late, the asset paths inside it and the
// assets whose bundles must be loaded before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace orv {

struct BundleInfo {
  std::string name;
  std::string path;
  int64_t crc = 0;
  int64_t size = 0;  // [Unit: bytes]
  bool late = false;
  std::vector<std::string> assets;
  std::vector<std::string> dependencies;

  BundleInfo() = default;
  // Copies the lists; with no asset list the bundle's own name is its only asset.
  BundleInfo(std::string name, std::string path, int64_t crc, int64_t size, bool late,
             const std::optional<std::vector<std::string>>& assets, const std::vector<std::string>& dependencies);

  // The index's JSON object. FromJson throws std::runtime_error (or the JSON
  // library's type_error) on a member of the wrong type; missing members keep
  // their defaults.
  nlohmann::json ToJson() const;
  static BundleInfo FromJson(const nlohmann::json& j);
};

}  // namespace orv
