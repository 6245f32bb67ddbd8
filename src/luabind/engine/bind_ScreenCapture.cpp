// SPDX-License-Identifier: MIT
// ScreenCapture as scripts see it: CaptureScreenshot(name below the
// persistent data folder) and CaptureScreenshotAsTexture().
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Texture.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::ScreenCapture;

void BindScreenCapture() {
  Class<ScreenCapture>("ScreenCapture")
      .Doc("The drawn frame as a texture or a PNG file.")
      .Static("CaptureScreenshot", &ScreenCapture::CaptureScreenshot)
      .Doc("Writes the next frame as PNG to a name below the persistent data folder.", {"filename"})
      .Static("CaptureScreenshotAsTexture", &ScreenCapture::CaptureScreenshotAsTexture)
      .Doc("The last drawn frame as a new texture.");
}

}  // namespace orv::lua
