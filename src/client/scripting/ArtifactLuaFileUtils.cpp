// SPDX-License-Identifier: MIT
#include "client/scripting/ArtifactLuaFileUtils.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "client/core/ProjectSetting.h"
#include "client/scripting/CryptUtils.h"
#include "client/scripting/ScriptPackage.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace orv {

namespace {
// Turns a script name into deciphered text. The name is resolved to a path first, the file is then
// read whole, and its bytes go through CryptUtils::DeCrypt with the project key and IV. Each
// failing stage ends the call with an empty optional, so a caller cannot tell a missing file from
// one that did not decipher.
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
// An empty prefix matches nothing here, so an empty packaged folder path does not make every file
// count as packaged.
bool StartsWith(const std::string& s, const std::string& prefix) {
  return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

std::optional<std::string> ArtifactLuaFileUtils::ReadFile(const std::string& fileName) {
  std::string path = FindFile(fileName);
  // The packaged folder is a fallback for names the search did not find, and IsSafeRelativeName
  // must pass before the name is joined to it. "Logic/LuaArtifact" gets ".lua" appended; a name
  // already ending so is left alone.
  if (path.empty() && ScriptPackage::LoadFromStreamingAsset() && IsSafeRelativeName(fileName)) {
    path = ScriptPackage::StreamingAssetsLuaPath() + "/" + fileName;
    if (!EndsWith(path, ".lua")) path += ".lua";
  }
  if (path.empty()) return std::nullopt;

  std::optional<std::string> bytes;
  if (StartsWith(path, engine::Application::streamingAssetsPath())) {
    // Packaged files. On the desktop the package is a plain folder, so the
    // engine reads it directly; a failure is logged as a failed fetch.
    bytes = ReadAll(path);
    if (!bytes) {
      engine::Log::Error("Cannot read " + path + ": " + std::strerror(errno ? errno : ENOENT));
      return std::nullopt;
    }
  } else {
    std::error_code ec;
    // A missing file outside the package returns without a log line.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    bytes = ReadAll(path);
    if (!bytes) return std::nullopt;
  }

  auto plain = CryptUtils::DeCrypt(CryptUtils::Bytes(bytes->begin(), bytes->end()), ProjectSetting::Project_EnCrypt_Key(),
                                   ProjectSetting::Project_EnCrypt_IV());
  if (!plain) return std::nullopt;
  return std::string(plain->begin(), plain->end());
}

}  // namespace orv
