// SPDX-License-Identifier: MIT
// Golden-image checks for drawing tests on the software renderer.
//
//   auto frame = orv::test::ReadFrame(engine().device());
//   EXPECT_TRUE(orv::test::MatchesGolden(frame, "engine/gfx/golden/sorting.png"));
//
// References live below tests/ (the path is relative to it). Pixels match
// when every channel differs by at most `tolerance`. On a mismatch, or when
// the reference is missing, the actual image is written beside the reference
// as "<name>.actual.png" and the result says where. Run with
// ORV_UPDATE_GOLDEN=1 to write the actual image as the new reference instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv::engine {
class RenderDevice;
}

namespace orv::test {

// RGBA pixels, rows from the top.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Channel values of pixel (x, y), y from the top.
  const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// The device's last drawn frame (empty on the null device).
Image ReadFrame(engine::RenderDevice& device);
bool WritePng(const Image& image, const std::string& path);
// The w x h pixels at (x, y) from the top-left; empty when they are not all inside.
Image Crop(const Image& from, int x, int y, int w, int h);
// false when the file is missing or is not a picture.
bool ReadPng(const std::string& path, Image& out);

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& referenceBelowTests,
                                         int tolerance = 2);

}  // namespace orv::test
