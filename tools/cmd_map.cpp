// SPDX-License-Identifier: MIT
// orv-tools map build SRC OUT: one map's readable source (SRC/map.json with
// a background picture, a block mask and element frames) becomes the files
// the map manager loads, one folder per bundle below OUT (map_data,
// map_navmesh, map_<id>). Building several maps into the same OUT merges
// their lines in map_data/Map_Info.txt. docs/map.md tells how to bundle them.
#include <cstdio>
#include <memory>

#include "ToolRegistry.h"
#include "client/map/MapBuilder.h"
#include "engine/core/Log.h"

namespace {

int RunBuild(const std::string& src, const std::string& out) {
  try {
    const auto r = orv::MapBuilder::Build(src, out);
    std::printf("map %s: %dx%d pixels, %dx%d cells (%d blocked), %s, into %s\n", r.map.MapId.c_str(), r.map.Width,
                r.map.Height, r.map.Block_W, r.map.Block_H, r.blocked,
                r.pieces ? (std::to_string(r.pieces) + " wallpaper pieces").c_str() : "one wallpaper picture",
                out.c_str());
    return 0;
  } catch (const std::exception& e) {
    orv::engine::Log::Error(std::string("map build: ") + e.what());
    return 1;
  }
}

void SetupMap(CLI::App& app) {
  auto* cmd = app.add_subcommand("map", "Build a map's files from its source");
  cmd->require_subcommand(1);
  auto src = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto* build = cmd->add_subcommand("build", "The map list line, block grid, navigation, wallpaper and elements");
  build->add_option("SRC", *src, "The source folder (with map.json) or the JSON file")->required();
  build->add_option("OUT", *out, "The folder to write the bundle folders into")->required();
  build->callback([src, out] { orv::tools::SetExitCode(RunBuild(*src, *out)); });
}

}  // namespace

ORV_TOOL_COMMAND(map, SetupMap)
