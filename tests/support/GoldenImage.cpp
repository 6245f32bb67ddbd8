// SPDX-License-Identifier: MIT
#include "support/GoldenImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/gfx/RenderDevice.h"

namespace orv::test {

// Compares a rendered frame with a stored PNG, pixel by pixel. ReadFrame takes the frame from the
// renderer, ReadPng loads the reference, and MatchesGolden sets one against the other. Images are
// held as packed RGBA, four bytes a pixel, rows from the top and no padding between them; an empty
// one means there was nothing to read. A mismatch leaves the actual image beside the reference,
// and a later match or update removes it.
Image ReadFrame(engine::RenderDevice& device) {
  Image img;
  if (!device.renderer()) return img;
  img.width = device.width();
  img.height = device.height();
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  SDL_RenderSetViewport(device.renderer(), nullptr);
  if (SDL_RenderReadPixels(device.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4) != 0)
    img = {};
  return img;
}

bool WritePng(const Image& image, const std::string& path) {
  // The surface borrows the image's pixels and does not own them, so the image must outlive it.
  // The const_cast is there because SDL takes a plain pointer; saving only reads.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                      image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  // An error here is not looked at, since a directory that could not be made shows up as a failed
  // save.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// A rectangle that is not wholly inside gives an empty image and is not clipped: from a width of
// 160, x = 150 with w = 20 yields nothing.
Image Crop(const Image& from, int x, int y, int w, int h) {
  Image out;
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > from.width || y + h > from.height) return out;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row)
    std::memcpy(out.rgba.data() + static_cast<size_t>(row) * w * 4, from.At(x, y + row), static_cast<size_t>(w) * 4);
  return out;
}

bool ReadPng(const std::string& path, Image& out) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return false;
  // PNGs may be stored in other pixel formats; after this conversion the bytes can be compared
  // directly. On failure, out is left as it was.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return false;
  out.width = s->w;
  out.height = s->h;
  out.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
  // Copied row by row because a surface's pitch may be larger than width * 4.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(out.rgba.data() + static_cast<size_t>(y) * s->w * 4, static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<size_t>(s->w) * 4);
  SDL_FreeSurface(s);
  return true;
}

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& rel, int tolerance) {
  const std::string ref = std::string(ORV_SOURCE_DIR) + "/tests/" + rel;
  std::string actualPath = ref;
  // "a.png" becomes "a.actual.png", next to the reference.
  if (actualPath.size() > 4 && actualPath.ends_with(".png")) actualPath.resize(actualPath.size() - 4);
  actualPath += ".actual.png";
  // Checked before the update below, so that a run without a renderer cannot replace a reference.
  if (actual.rgba.empty()) return ::testing::AssertionFailure() << "no frame to compare (null device?)";
  const char* update = std::getenv("ORV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    if (!WritePng(actual, ref)) return ::testing::AssertionFailure() << "cannot write " << ref;
    std::filesystem::remove(actualPath);
    return ::testing::AssertionSuccess() << "reference written: " << ref;
  }
  Image expected;
  if (!ReadPng(ref, expected)) {
    WritePng(actual, actualPath);
    return ::testing::AssertionFailure() << "no reference " << ref << "; the actual image is " << actualPath
                                         << " (ORV_UPDATE_GOLDEN=1 makes it the reference)";
  }
  // Must come before the pixel loop, which uses one pair of coordinates for both images.
  if (expected.width != actual.width || expected.height != actual.height) {
    WritePng(actual, actualPath);
    return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << " against the reference's "
                                         << expected.width << "x" << expected.height << "; actual image: " << actualPath;
  }
  size_t bad = 0;
  int worst = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      const uint8_t* a = actual.At(x, y);
      const uint8_t* e = expected.At(x, y);
      // The largest difference over the four channels, alpha included. With a tolerance of 2,
      // differences of 0, 2, 1, 0 pass and a single 3 fails.
      int d = 0;
      for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[c]) - int(e[c])));
      if (d > tolerance) {
        if (!bad) firstX = x, firstY = y;
        ++bad;
      }
      worst = std::max(worst, d);
    }
  if (!bad) {
    std::filesystem::remove(actualPath);
    return ::testing::AssertionSuccess();
  }
  WritePng(actual, actualPath);
  return ::testing::AssertionFailure() << bad << " pixels differ by more than " << tolerance << " (worst " << worst
                                       << ", first at " << firstX << "," << firstY << " from the top-left) from " << ref
                                       << "; actual image: " << actualPath;
}

}  // namespace orv::test
