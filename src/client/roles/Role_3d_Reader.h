// SPDX-License-Identifier: MIT
// Reads a 2D role picture data file and composes its picture into a canvas
// (384 x 620 RGBA, rows from the bottom, as Role_2d_base keeps them).
//
// The file (little-endian, all fields unscrambled):
//   int32 PosX, int32 PosY (pixels from the canvas's left and top), uint32
//   interval (unused), uint8 frame count (0: no picture), int8 Reserve1
//   (must be 0), uint8 present flag (0: no picture), then one picture header
//   (40-byte name, int32 XOffset, int32 YOffset, uint16 Width, uint16 Height,
//   int32 SortAdd, uint32 DrawFlag, int32 ARGB, uint8 Alpha, uint16 NewWidth,
//   uint16 NewHeight, uint16 AddX, uint16 AddY) and NewWidth x NewHeight x 4
//   bytes of R, G, B, A, bottom row first. docs/formats/role2d.md.
//
// Pixels with alpha 0 are skipped; the others are blended over the canvas
// (alpha adds up, colours weigh by the source alpha). A short file or a
// picture that does not fit the canvas is logged as an error and draws
// nothing more; what was composed before stays.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "client/net/DataReader.h"
#include "client/pictures/sPicFileHeader.h"

namespace orv {

class Role_3d_Reader {
 public:
  static constexpr int32_t cCanvasWidth = 384;
  static constexpr int32_t cCanvasHeight = 620;

  // From a data file's bytes (a text asset's). [in,out] aRawData: the canvas,
  // cCanvasWidth x cCanvasHeight x 4 bytes.
  static void LoadRole2DData(const std::string& aFileName, std::span<const uint8_t> aBytes, std::span<uint8_t> aRawData);
  static void LoadRole2DData(const std::string& aFileName, DataReader& aReader, std::span<uint8_t> aRawData);
  // Blends a aSrcWidth x aSrcHeight block (aPicHeader.picdata) with its
  // bottom-left pixel at canvas column aPicX, canvas row aPicY (rows from the
  // bottom). False when the block does not lie inside the canvas.
  static bool SetRawData(std::span<uint8_t> aRawData, const sPicFileHeader& aPicHeader, int32_t aPicX, int32_t aPicY,
                         int32_t aSrcWidth, int32_t aSrcHeight, bool b2DRole = true);
};

}  // namespace orv
