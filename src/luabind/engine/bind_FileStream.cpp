// SPDX-License-Identifier: MIT
// FileStream as scripts see it: FileStream.OpenRead(path) and
// FileStream.Create(path). Scripts reach only files below the persistent data
// folder or the cache folder: a relative path is taken below the persistent
// data folder, an absolute one must lie below one of the two (after "..",
// "." and symbolic links are resolved); anything else raises an error.
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/io/FileStream.h"
#include "engine/platform/Application.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using engine::FileStream;

namespace {

namespace fs = std::filesystem;

bool Below(const fs::path& root, const fs::path& p) {
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  if (r != root.end()) return false;
  for (; q != p.end(); ++q)
    if (!q->empty()) return true;
  return false;
}

std::string ScriptFilePath(const std::string& path, const char* op) {
  if (path.empty() || path.find('\0') != std::string::npos)
    throw std::invalid_argument(std::string("FileStream.") + op + ": a file path is needed");
  const fs::path data = fs::weakly_canonical(engine::Application::persistentDataPath());
  const fs::path cache = fs::weakly_canonical(engine::Application::temporaryCachePath());
  const fs::path given(path);
  const fs::path full = fs::weakly_canonical(given.is_absolute() ? given : data / given);
  if (!Below(data, full) && !Below(cache, full))
    throw std::invalid_argument(std::string("FileStream.") + op + ": " + path +
                                " is not below the persistent data folder or the cache folder");
  return full.string();
}

}  // namespace

ORV_ENGINE_BINDING(FileStream) {
  Class<FileStream>("FileStream")
      .Doc("A file as a stream: read from the start, or created and put in place by Close.")
      .Base<engine::Stream>()
      .Static("OpenRead", +[](std::string path) { return FileStream::OpenRead(ScriptFilePath(path, "OpenRead")); })
      .Doc("Opens a file below the persistent data or cache folder for reading (a relative path is below the "
           "persistent data folder); raises an error when it cannot.",
           {"path"})
      .Static("Create", +[](std::string path) { return FileStream::Create(ScriptFilePath(path, "Create")); })
      .Doc("Creates a file there for writing; it replaces the old file at Close (a stream dropped unclosed "
           "writes nothing).",
           {"path"});
}

}  // namespace orv::lua
