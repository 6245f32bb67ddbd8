// SPDX-License-Identifier: MIT
// The content tool's map build: one map's readable source becomes the files
// the map manager loads, sorted into the bundle folders they belong in.
//
// Source (a folder with map.json, docs/formats/map-source.md):
//   {"id": "1001", "background": "background.png", "blocks": "blocks.png",
//    "split": "auto", "navigation": true,
//    "elements": [{"name": "mill", "x": 100, "y": 40, "level": 1,
//                  "startFrame": 0, "flag": 3, "sortAdd": 0, "additive": false,
//                  "frames": ["mill_01.png", "mill_02.png"]}]}
// The background's size is the map's size; the block mask is one pixel per
// 16-pixel cell (or the map's size, read at each cell's centre), an opaque
// dark pixel marking a blocked cell.
//
// Output below OUT, one folder per bundle ("map/<folder>" on the server),
// file names chosen so that each asset's key is the name the client asks for:
//   map_data/Map_Info.txt            the map list (this map's line replaces an older one)
//   map_data/Map_Block_<id>.bin      the block grid, one byte per cell
//   map_data/Map_Elememt_<id>.Map.txt  the element list
//   map_data/<name>.bytes.bin        each element's info file
//   map_navmesh/Map_Block_<id>_NavmeshData.asset.nav  prebuilt navigation data
//   map_<id>/Map_<id>.Map.png or map_<id>/Map_<id>_<nnnn>.png  the wallpaper
//   map_<id>/<frame>.png             the element frames
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "client/map/MapRecords.h"

namespace orv {

class MapBuilder {
 public:
  struct Result {
    sMapData map;
    std::vector<std::string> folders;  // the bundle folders written, below OUT
    int32_t pieces = 0;                // wallpaper pieces (0: one picture)
    int32_t blocked = 0;               // blocked cells
  };
  // Throws std::runtime_error naming what is wrong (missing file, bad JSON,
  // a mask of the wrong size, an unsafe name); files are written whole
  // (temporary file, then rename).
  static Result Build(const std::filesystem::path& src, const std::filesystem::path& out);
  // The element info file's bytes.
  static std::vector<uint8_t> ElementInfoBytes(const std::vector<sElementInfo>& frames);
};

}  // namespace orv
