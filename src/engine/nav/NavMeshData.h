// SPDX-License-Identifier: MIT
// Navigation data: the Detour tiles of one navigation mesh and the mesh's
// parameters, built by NavMeshBuilder or read from bytes (a prebuilt asset).
//
// The byte form ("navigation data asset"):
//   "ORVN" (4 bytes), version uint32 (1), origin 3 x float, tile width and
//   height float, max tiles int32, max polygons per tile int32, tile count
//   uint32, then per tile: byte count uint32 and the Detour tile data,
//   padded to 4 bytes. Little-endian.
//
// Detour's addTile trusts its input (it casts the bytes to its records and
// follows the counts in the header), so FromBytes checks everything Detour
// will read: the container sizes, each tile's magic, version and the section
// sizes its header gives against the bytes, and every index inside (polygon
// vertices and neighbours, detail meshes and triangles, bounding-volume
// escapes, off-mesh connections). Data that does not pass never reaches it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv::engine {

class NavMeshData {
 public:
  struct Params {
    float origin[3] = {0, 0, 0};
    float tileWidth = 0;
    float tileHeight = 0;
    int32_t maxTiles = 0;
    int32_t maxPolys = 0;
  };

  NavMeshData(Params params, std::vector<std::vector<uint8_t>> tiles);

  // nullptr when the bytes are not valid navigation data; *error then says why.
  static std::shared_ptr<NavMeshData> FromBytes(const uint8_t* data, size_t size, std::string* error = nullptr);
  std::vector<uint8_t> ToBytes() const;

  // Checks one Detour tile against its bytes; false with the reason when it
  // would make Detour read outside them.
  static bool ValidateTile(const uint8_t* data, size_t size, int32_t maxPolys, std::string* error);

  const Params& params() const { return params_; }
  const std::vector<std::vector<uint8_t>>& tiles() const { return tiles_; }
  // Polygons over all tiles.
  int polygonCount() const;

 private:
  Params params_;
  std::vector<std::vector<uint8_t>> tiles_;
};

}  // namespace orv::engine
