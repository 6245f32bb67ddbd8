// SPDX-License-Identifier: MIT
// Helpers of the scripting tests: script files enciphered by the real
// openssl command with the settings' key and IV.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "client/core/ProjectSetting.h"
#include "support/TestEngine.h"

namespace orv::test {

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[3];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

// Writes `plain` enciphered by `openssl enc -aes-128-cbc` to `path`.
inline void WriteEnciphered(const std::filesystem::path& path, const std::string& plain,
                            const std::vector<uint8_t>& key = ProjectSetting::Project_EnCrypt_Key()) {
  std::filesystem::create_directories(path.parent_path());
  const std::string tmp = path.string() + ".plain";
  WriteFile(tmp, plain);
  const std::string cmd = std::string(ORV_OPENSSL_EXE) + " enc -aes-128-cbc -K " + Hex(key) + " -iv " +
                          Hex(ProjectSetting::Project_EnCrypt_IV()) + " -in " + tmp + " -out " + path.string();
  std::string out;
  if (RunCommand(cmd, &out) != 0) ADD_FAILURE() << cmd << "\n" << out;
  std::filesystem::remove(tmp);
}

}  // namespace orv::test
