// SPDX-License-Identifier: MIT
// A 2D role picture data file from arbitrary bytes, composed into the
// 384 x 620 canvas the portraits use.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "client/roles/Role_3d_Reader.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    orv::engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  static std::vector<uint8_t> canvas(size_t{orv::Role_3d_Reader::cCanvasWidth} * orv::Role_3d_Reader::cCanvasHeight * 4);
  orv::Role_3d_Reader::LoadRole2DData("fuzz", std::span<const uint8_t>(data, size), canvas);
  return 0;
}
