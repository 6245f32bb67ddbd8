// SPDX-License-Identifier: MIT
// The records of a character picture file, and the action and direction
// numbers they are indexed by.
//
// File layout (little-endian, offsets from the start of the file):
//   0    uint32       Flag (not interpreted)
//   4    uint16[13][8] AniInd: animation number per action row and direction
//                     column, 1-based, 0 = none
//   212  int32        AniCount, then that many animation blocks:
//     int32 PosX, int32 PosY, uint32 Interval, uint8 FrameCount, int8 Reserve1,
//     then FrameCount frames: uint8 entry count, then per entry a 76-byte
//     picture header followed by ZPicSize bytes of zlib data that inflate to
//     PicRunLenSize bytes (NewWidth x NewHeight RGBA pixels, first stored row
//     = texture row 0, the bottom row).
// docs/formats/manpic.md writes the layout out in full.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

enum eDirection : int32_t {
  top = 0,
  right_top = 1,
  right = 2,
  right_under = 3,
  under = 4,
  left_under = 5,
  left = 6,
  left_top = 7,
  Dir_Max = 8,
};

enum eNpc_Action : int32_t {
  Action_Rest = 0,
  Action_Walk = 1,
  Action_SIT = 2,
  Action_SIG = 3,
  Action_Max = 4,
};

// The file header.
struct sManHeader {
  static constexpr int kActions = 13;
  static constexpr int kDirections = 8;
  uint32_t Flag = 0;
  std::array<std::array<uint16_t, kDirections>, kActions> AniInd{};
  int32_t AniCount = 0;
};

// The header of one animation block.
struct sAnmHeader {
  int32_t PosX = 0;
  int32_t PosY = 0;
  uint32_t Interval = 0;  // as authored; the caller's update rate sets the pace
  uint8_t FrameCount = 0;
  int8_t Reserve1 = 0;
};

// One frame's picture. The 2D role reader fills Alpha, AddX and AddY; picture
// files never do.
struct sPicFileHeader {
  static constexpr int kStoredSize = 76;  // bytes of the header as stored
  static constexpr int kNameSize = 40;

  std::string PicName;  // the 40 stored bytes decoded as Big5, trailing NULs included
  int32_t XOffset = 0;
  int32_t YOffset = 0;
  uint16_t Width = 0;   // nominal picture width
  uint16_t Height = 0;  // nominal picture height
  int32_t SortAdd = 0;
  uint32_t DrawFlag = 0;  // 2 = additive material
  int32_t ARGB = 0;
  int64_t Offset = 0;  // file position of the compressed pixels
  uint8_t Alpha = 0;
  int64_t ZPicSize = 0;       // compressed bytes
  int64_t PicRunLenSize = 0;  // inflated bytes
  uint16_t NewWidth = 0;      // stored pixel block
  uint16_t NewHeight = 0;
  uint16_t AddX = 0;
  uint16_t AddY = 0;
  std::vector<uint8_t> picdata;  // the inflated pixels, empty until first needed
  // picdata's rows as runs of opaque and of translucent pixels (transparent
  // ones left out), made on the first blended draw: row r's runs are
  // picRuns[picRowRuns[r] .. picRowRuns[r + 1]).
  struct Run {
    uint16_t begin, end;  // columns [begin, end)
    bool opaque;
  };
  std::vector<Run> picRuns;
  std::vector<uint32_t> picRowRuns;
  bool bpicdata = false;         // not used
};

}  // namespace orv
