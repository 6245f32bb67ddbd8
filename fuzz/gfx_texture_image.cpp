// SPDX-License-Identifier: MIT
// Pictures come from outside (downloaded bundles, web requests, photos):
// Texture::LoadImage over arbitrary bytes, then the texture's own reads and
// its PNG encoding. A picture that decodes must come back the same through
// PNG; anything else must be refused without touching the texture.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/gfx/Texture.h"

namespace {
// SDL keeps its error text in a buffer made on the first error of a thread;
// make it before the first input so it is not taken for a leak of that input.
const bool kPrimed = [] {
  SDL_SetError("primed");
  return true;
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orv::engine::Texture;
  Texture t(3, 2);
  const auto before = t.GetPixels32();
  if (!t.LoadImage(std::span<const uint8_t>(data, size))) {
    if (t.width() != 3 || t.height() != 2 || t.GetPixels32() != before) std::abort();
    return 0;
  }
  if (t.cpuBytes() < static_cast<size_t>(t.width()) * t.height() * 4) std::abort();
  if (t.width() * t.height() > 1 << 20) return 0;  // keep the round trip cheap
  const auto png = t.EncodeToPNG();
  auto back = Texture::FromImage(png);
  if (!back || back->GetPixels32() != t.GetPixels32()) std::abort();
  return 0;
}
