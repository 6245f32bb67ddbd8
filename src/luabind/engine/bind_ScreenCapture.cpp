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
      .Static("CaptureScreenshot", &ScreenCapture::CaptureScreenshot)
      .Static("CaptureScreenshotAsTexture", &ScreenCapture::CaptureScreenshotAsTexture);
}

}  // namespace orv::lua
