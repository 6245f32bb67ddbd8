// SPDX-License-Identifier: MIT
// orv-tools events build SRC OUT: the nine story tables from one readable
// JSON file, {"Client_k1": [records...], ..., "Client_Npc": [...]}, written
// as the files "Client_k1" ... "Client_Npc" into the folder OUT (a table the
// source leaves out is written with no records).
// orv-tools events dump FILE: prints one table file back as JSON, in the
// source's form ({"<name>": [records...]}); the table is told by the file's
// name, or by --table. A folder dumps all nine.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "ToolRegistry.h"
#include "client/core/FileHelper.h"
#include "client/story/EventTableJson.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using orv::EventFile;
using orv::engine::Log;

int RunBuild(const std::string& src, const std::string& out) {
  try {
    std::ifstream in(src, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + src);
    const json source = json::parse(in);
    if (!source.is_object()) throw std::runtime_error(src + ": the source must be an object of tables");
    for (const auto& [key, value] : source.items())
      if (!orv::EventFileByName(key)) throw std::runtime_error(src + ": unknown table \"" + key + "\"");
    fs::create_directories(out);
    for (int i = 0; i < orv::kEventFileCount; ++i) {
      const auto file = static_cast<EventFile>(i);
      const char* name = orv::EventFileName(file);
      const auto bytes = orv::EventTableJson::Build(file, source.value(name, json::array()));
      const std::string error = orv::FileHelper::ReplaceFile(
          (fs::path(out) / name).string(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      if (!error.empty()) throw std::runtime_error(error);
    }
    return 0;
  } catch (const std::exception& e) {
    Log::Error(std::string("events build: ") + e.what());
    return 1;
  }
}

int RunDump(const std::string& path, const std::string& table) {
  try {
    json result = json::object();
    auto dumpOne = [&](const fs::path& file, EventFile kind) {
      result[orv::EventFileName(kind)] = orv::EventTableJson::Dump(kind, orv::FileHelper::ReadAllBytes(file.string()));
    };
    if (fs::is_directory(path)) {
      for (int i = 0; i < orv::kEventFileCount; ++i) {
        const auto kind = static_cast<EventFile>(i);
        dumpOne(fs::path(path) / orv::EventFileName(kind), kind);
      }
    } else {
      const std::string name = table.empty() ? fs::path(path).filename().string() : table;
      const auto kind = orv::EventFileByName(name);
      if (!kind) throw std::runtime_error("\"" + name + "\" is not a story table name (use --table)");
      if (!fs::is_regular_file(path)) throw std::runtime_error("cannot open " + path);
      dumpOne(path, *kind);
    }
    std::cout << result.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return 0;
  } catch (const std::exception& e) {
    Log::Error(std::string("events dump: ") + e.what());
    return 1;
  }
}

void SetupEvents(CLI::App& app) {
  auto* cmd = app.add_subcommand("events", "Build and dump the story tables");
  cmd->require_subcommand(1);
  auto src = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto* build = cmd->add_subcommand("build", "The nine table files from a JSON source");
  build->add_option("SRC", *src, "The JSON source")->required();
  build->add_option("OUT", *out, "The folder to write the files into")->required();
  build->callback([src, out] { orv::tools::SetExitCode(RunBuild(*src, *out)); });
  auto file = std::make_shared<std::string>();
  auto table = std::make_shared<std::string>();
  auto* dump = cmd->add_subcommand("dump", "Print a table file (or a folder of them) as JSON");
  dump->add_option("FILE", *file, "A table file or a folder")->required();
  dump->add_option("--table", *table, "The table's name when the file is named otherwise");
  dump->callback([file, table] { orv::tools::SetExitCode(RunDump(*file, *table)); });
}

}  // namespace

ORV_TOOL_COMMAND(events, SetupEvents)
