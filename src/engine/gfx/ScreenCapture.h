// SPDX-License-Identifier: MIT
// Screen capture: the drawn frame as a texture or a PNG file.
//
// CaptureScreenshotAsTexture reads the frame now, so call it after the frame
// was drawn (from a routine waiting for the end of the frame); on the
// software renderer the last frame stays readable until the next is drawn.
// CaptureScreenshot writes the next frame once it is drawn, before it is
// presented, so it works on a window too.
#pragma once

#include <memory>
#include <string>

namespace orv::engine {

class Texture;

class ScreenCapture {
 public:
  // The frame as a new texture (screen size); nullptr on the null device.
  static std::shared_ptr<Texture> CaptureScreenshotAsTexture();
  // Writes the next drawn frame as a PNG. `filename` is relative to the
  // persistent data folder; an absolute name or one with ".." is refused
  // with an error log line. The file is written to a temporary name and
  // renamed into place.
  static void CaptureScreenshot(const std::string& filename);
  // Writes the next drawn frame to `path` as given (for the application and tools).
  static void CaptureScreenshotToPath(const std::string& path);
};

}  // namespace orv::engine
