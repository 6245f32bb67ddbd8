// SPDX-License-Identifier: MIT
// The client's settings file: a JSON document read at start-up
// (orv-client --settings FILE). Host names, the script cipher key and IV,
// tokens and the other values a build would fix are read from here, each with
// a default; docs/SETTINGS.md lists every key.
//
// Keys are dotted paths into the document ("project.ftpAddress" is
// {"project": {"ftpAddress": ...}}). Values are never written to the log:
// several of them are secrets.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orv {

class Settings {
 public:
  // Replaces the current settings with the file's. False (and an error line
  // naming the file and the parse error, never a value) when it cannot be read.
  static bool LoadFile(const std::string& path);
  static void LoadJson(const nlohmann::json& document);
  // Sets one value (tests, command-line overrides).
  static void Set(std::string_view key, nlohmann::json value);

  static bool Has(std::string_view key);
  static std::string GetString(std::string_view key, std::string_view fallback);
  static int64_t GetInt(std::string_view key, int64_t fallback);
  static double GetDouble(std::string_view key, double fallback);
  static bool GetBool(std::string_view key, bool fallback);
  static nlohmann::json Get(std::string_view key);  // null when absent
  static const std::string& sourcePath();
};

}  // namespace orv
