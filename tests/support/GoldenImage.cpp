// SPDX-License-Identifier: MIT
#include "support/GoldenImage.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace orv::test {

namespace {

std::filesystem::path TestsDir() { return std::filesystem::path(ORV_SOURCE_DIR) / "tests"; }

bool WritePng(const std::vector<uint8_t>& rgba, int w, int h, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace

void ExpectMatchesGolden(const std::vector<uint8_t>& rgba, int width, int height, const std::string& relativePath,
                         const GoldenOptions& options) {
  ASSERT_EQ(rgba.size(), static_cast<size_t>(width) * height * 4);
  const std::filesystem::path ref = TestsDir() / relativePath;
  std::filesystem::path actual = ref;
  actual.replace_extension(".actual.png");
  const char* update = std::getenv("ORV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(rgba, width, height, ref)) << "cannot write " << ref;
    std::filesystem::remove(actual);
    return;
  }
  SDL_Surface* loaded = IMG_Load(ref.string().c_str());
  if (!loaded) {
    WritePng(rgba, width, height, actual);
    FAIL() << "no reference image " << ref << " (the actual picture is in " << actual
           << "; run with ORV_UPDATE_GOLDEN=1 to make it the reference)";
  }
  SDL_Surface* r = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_TRUE(r);
  if (r->w != width || r->h != height) {
    SDL_FreeSurface(r);
    WritePng(rgba, width, height, actual);
    FAIL() << ref << " is " << r->w << " x " << r->h << ", the frame " << width << " x " << height;
  }
  long bad = 0;
  int worst = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < height; ++y) {
    const auto* want = static_cast<const uint8_t*>(r->pixels) + y * r->pitch;
    const uint8_t* got = rgba.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width * 4; x += 4) {
      int d = 0;
      for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(want[x + c]) - int(got[x + c])));
      worst = std::max(worst, d);
      if (d > options.channelTolerance) {
        if (bad++ == 0) firstX = x / 4, firstY = y;
      }
    }
  }
  SDL_FreeSurface(r);
  const double allowed = options.maxBadPixels * static_cast<double>(width) * height;
  if (static_cast<double>(bad) > allowed) {
    WritePng(rgba, width, height, actual);
    ADD_FAILURE() << relativePath << ": " << bad << " pixels differ by more than " << options.channelTolerance
                  << " (largest difference " << worst << ", first at " << firstX << "," << firstY
                  << "); the actual picture is in " << actual;
  } else {
    std::filesystem::remove(actual);
  }
}

}  // namespace orv::test
