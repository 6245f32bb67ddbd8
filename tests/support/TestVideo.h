// SPDX-License-Identifier: MIT
// Tiny test videos made at test time with the libav encoders: one solid
// colour per frame, MPEG-4 part 2 in an AVI file, with a tone if asked.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace orv::test {

using Rgb = std::array<uint8_t, 3>;

// Writes a video of width x height with one frame per colour at fps frames
// a second; with toneHz > 0 also a sound track of a sine at that pitch as
// long as the pictures (16-bit PCM, mono, 44.1 kHz). False when the encoder
// or the file fails.
bool WriteTestVideo(const std::filesystem::path& path, const std::vector<Rgb>& colours, int width = 32,
                    int height = 24, int fps = 10, double toneHz = 0);

}  // namespace orv::test
