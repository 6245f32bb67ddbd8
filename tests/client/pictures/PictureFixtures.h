// SPDX-License-Identifier: MIT
// Small picture files for the tests, made with ManPicWriter.
#pragma once

#include <cstdint>
#include <vector>

#include "client/pictures/ManPicWriter.h"

namespace orv::test {

// A w x h block of one colour.
inline std::vector<uint8_t> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = a;
  }
  return px;
}

// A block whose pixel (x, y) is (x, y, frame, 255): every pixel tells where it came from.
inline std::vector<uint8_t> Coded(int w, int h, uint8_t frame) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = frame;
      p[3] = 255;
    }
  return px;
}

inline ManPicWriter::Frame MakeFrame(int w, int h, std::vector<uint8_t> px, int xOff = 0, int yOff = 0) {
  ManPicWriter::Frame f;
  f.name = "frame";
  f.newWidth = static_cast<uint16_t>(w);
  f.newHeight = static_cast<uint16_t>(h);
  f.xOffset = xOff;
  f.yOffset = yOff;
  f.rgba = std::move(px);
  return f;
}

// Rest in every direction (3 frames of 4 x 2, coded), walk only facing right
// (2 frames), placement PosX 5, PosY 7.
inline ManPicWriter RestAndWalk() {
  ManPicWriter w;
  for (int dir = 0; dir < 8; ++dir) {
    ManPicWriter::Animation a;
    a.posX = 5;
    a.posY = 7;
    for (int f = 0; f < 3; ++f) a.frames.push_back(MakeFrame(4, 2, Coded(4, 2, static_cast<uint8_t>(f)), 1, 2));
    w.Add(0, dir, a);
  }
  ManPicWriter::Animation walk;
  for (int f = 0; f < 2; ++f) walk.frames.push_back(MakeFrame(2, 2, Coded(2, 2, static_cast<uint8_t>(100 + f))));
  w.Add(1, 2, walk);
  return w;
}

}  // namespace orv::test
