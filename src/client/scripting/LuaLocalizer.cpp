// SPDX-License-Identifier: MIT
#include "client/scripting/LuaLocalizer.h"

#include "client/core/FileHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "luabind/FileLoader.h"

namespace orv {

using engine::Log;
namespace fs = std::filesystem;

// Copies the scripts named in a packaged list into the persistent folder, spread over frames by
// nested coroutines. CopyLuaFilesToPersistent sets the two static paths, clears the old target and
// starts CopyAll, which first waits for ReadList to fill the static LuaFilePathList and then runs
// CopyOne on one entry at a time. The paths must be set before ReadList runs, since it takes no
// arguments. Failures are logged and do not stop the sequence.
std::string LuaLocalizer::LuaFileListPath;
std::string LuaLocalizer::LuaPersistentDataPath;
std::vector<std::string> LuaLocalizer::LuaFilePathList;

namespace {

// The packaged files are a plain folder on the desktop; a failed read gives
// the error text a failed fetch would.
std::optional<std::string> Fetch(const std::string& path, std::string* error) {
  auto bytes = lua::FileLoader::ReadAll(path);
  // A zero errno falls back to ENOENT, as strerror(0) would describe success.
  if (!bytes) *error = std::string("Cannot read ") + path + ": " + std::strerror(errno ? errno : ENOENT);
  return bytes;
}

std::string Join(const std::string& a, const std::string& b) { return (fs::path(a) / b).string(); }

}  // namespace

void LuaLocalizer::CopyLuaFilesToPersistent(std::function<void()> iCallback) {
  LuaFileListPath = Join(engine::Application::streamingAssetsPath(), "LuaScriptPathList.txt");
  LuaPersistentDataPath = Join(engine::Application::persistentDataPath(), "Lua");
  std::error_code ec;
  if (fs::exists(LuaPersistentDataPath, ec)) {
    Log::Warning("※ PersistentDataPath 已存在 Lua Script，清除中...");
    fs::remove_all(LuaPersistentDataPath, ec);
  }
  engine::Engine::Get().StartCoroutine(CopyAll(std::move(iCallback)));
  Log::Info("※ Copy .lua Files Over.");
}

engine::Routine LuaLocalizer::ReadList() {
  Log::Info("※ ListPath : " + LuaFileListPath);
  co_yield nullptr;  // the fetch completes on a later frame
  std::string error;
  auto list = Fetch(LuaFileListPath, &error);
  if (!list) {
    Log::Error("※ 取 LuaScriptPathList.txt 錯誤, www.Error : " + error);
    co_return;
  }
  std::string text = *list;
  // Dropping carriage returns lets a list with CRLF line ends split on '\n' alone without leaving
  // '\r' in the names.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  LuaFilePathList.clear();
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    // The text after the last '\n' is stored too, so "a\nb\n" gives "a", "b" and "", and the count
    // logged below is 3; CopyAll skips the empty one.
    LuaFilePathList.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  Log::Info("※ LuaFileCount : " + std::to_string(LuaFilePathList.size()));
}

engine::Routine LuaLocalizer::CopyAll(std::function<void()> iCallback) {
  co_yield ReadList();
  int copied = 0;
  for (const std::string& entry : LuaFilePathList) {
    if (entry.empty()) {
      Log::Warning("※ FilePath[" + std::to_string(copied) + "] is Empty.");
      continue;
    }
    // The list names files inside the package; anything that would climb out
    // of it is refused.
    std::string rel = entry;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    if (!lua::FileLoader::IsSafeRelativeName(rel)) {
      Log::Error("※ 取 LuaFile 錯誤, www.Error : refused path " + entry);
      continue;
    }
    // The raw entry is passed on, but CopyOne makes the same slash change, so the path read
    // matches the one checked.
    co_yield CopyOne(Join(engine::Application::streamingAssetsPath(), entry));
    ++copied;
  }
  Log::Info("※ Copy .lua Files Over.2");
  // Runs even if some files were refused or failed, so it signals the end of the pass, not
  // success.
  if (iCallback) iCallback();
}

// The path is taken by value so that the coroutine frame owns it across the yield.
engine::Routine LuaLocalizer::CopyOne(std::string source) {
  std::replace(source.begin(), source.end(), '\\', '/');
  co_yield nullptr;
  std::string error;
  auto bytes = Fetch(source, &error);
  if (!bytes) {
    Log::Error("※ 取 LuaFile 錯誤, www.Error : " + error);
    Log::Error(" ※ 取 LuaFile 錯誤, www.url : " + source);
    co_return;
  }
  const std::string streaming = engine::Application::streamingAssetsPath();
  // Strips the streaming folder and one separator: with "/app/assets" (11 characters),
  // "/app/assets/Lua/a.lua" is cut at 12 to "Lua/a.lua". The min keeps substr from throwing on a
  // shorter source.
  const std::string target = Join(engine::Application::persistentDataPath(), source.substr(std::min(source.size(), streaming.size() + 1)));
  std::error_code ec;
  fs::create_directories(fs::path(target).parent_path(), ec);
  // Written to a temporary file and renamed, so a crash leaves no torn script.
  if (!FileHelper::ReplaceFile(target, std::string_view(bytes->data(), bytes->size())).empty())
    Log::Error("※ 取 LuaFile 錯誤, www.Error : cannot write " + target);
}

}  // namespace orv
