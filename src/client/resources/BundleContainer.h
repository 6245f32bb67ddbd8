// SPDX-License-Identifier: MIT
// The resource index: a version text and the bundles by key. Its file
// "ResourceList.txt" is the JSON object {"version": ..., "bundles": {key: {...}}}.
#pragma once

#include <map>
#include <string>

#include "client/resources/BundleInfo.h"

namespace orv {

struct BundleContainer {
  std::string version;
  std::map<std::string, BundleInfo> bundles;

  // Adds a bundle; logs "Repeat to add : <path> : <key>" for a key already
  // present (the first stays) and "Add Data Error : <key>" on an error.
  void AddAssetsInfo(const std::string& key, const BundleInfo& data);
  void Clear();
  // Reads and parses a file; errors propagate (std::exception).
  void Load(const std::string& filePath);
  // Creates the folder and writes "<folder>/<name>.txt" as indented JSON,
  // through a temporary file. isCrypt has no effect.
  void Save(const std::string& directoryPath, const std::string& fileName, bool isCrypt = false) const;

  // Parses index text: throws on text that is not JSON or has members of the
  // wrong type (the container is left unchanged then).
  void Parse(const std::string& text);
  std::string ToJsonText() const;  // indented
};

}  // namespace orv
