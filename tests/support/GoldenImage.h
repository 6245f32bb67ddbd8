// SPDX-License-Identifier: MIT
// Golden-image checks for drawing tests on the software renderer.
//
//   ExpectMatchesGolden(rgba, width, height, "engine/ui/golden/text.png");
//
// compares RGBA bytes (rows from the top) with a PNG below tests/, allowing a
// small difference per channel. On a mismatch, or when the reference is
// missing, the actual picture is written beside it as "<name>.actual.png"
// and the check fails; with ORV_UPDATE_GOLDEN=1 in the environment the
// reference itself is (re)written instead, for a person to look at and
// commit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::test {

struct GoldenOptions {
  int channelTolerance = 8;   // largest allowed difference of one channel
  double maxBadPixels = 0.0;  // fraction of pixels allowed beyond it
};

// [in] rgba: width * height * 4 bytes, rows from the top.
void ExpectMatchesGolden(const std::vector<uint8_t>& rgba, int width, int height, const std::string& relativePath,
                         const GoldenOptions& options = {});

}  // namespace orv::test
