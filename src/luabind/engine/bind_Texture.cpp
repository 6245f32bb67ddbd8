// SPDX-License-Identifier: MIT
// Texture2D as scripts see it: made with Texture2D.New(width, height), raw
// RGBA and PNG/JPEG uploads, pixel reads, Resize, Apply, Compress.
#include "engine/gfx/Texture.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::Texture;

void BindTexture() {
  Class<Texture>("Texture2D")
      .Base<engine::Object>()
      .Static("New", +[](int w, int h) { return Texture::Create(w, h); })
      .Static("New", +[](int w, int h, int /*format*/, bool mipChain) {
        return std::make_shared<Texture>(w, h, engine::TextureFormat::RGBA32, mipChain);
      })
      .Property("width", &Texture::width)
      .Property("height", &Texture::height)
      .Property("isReadable", &Texture::isReadable)
      .Property("mipmapCount", +[](const Texture& t) { return t.mipmap() ? 2 : 1; })
      .Property("filterMode", &Texture::filterMode, &Texture::setFilterMode)
      .Method("LoadRawTextureData", +[](Texture& t, std::vector<uint8_t> bytes) { return t.LoadRawTextureData(bytes); })
      .Method("LoadImage", +[](Texture& t, std::vector<uint8_t> bytes) { return t.LoadImage(bytes); })
      .Method("EncodeToPNG", &Texture::EncodeToPNG)
      .Method("SetPixels32", +[](Texture& t, int x, int y, int w, int h, std::vector<uint8_t> bytes) {
        return t.SetPixels32(x, y, w, h, bytes);
      })
      .Method("SetPixel", &Texture::SetPixel)
      .Method("GetPixel", &Texture::GetPixel)
      .Method("GetPixels32", +[](const Texture& t) { return t.GetPixels32(); })
      .Method("Resize", &Texture::Resize)
      .Method("Apply", +[](Texture& t) { t.Apply(); })
      .Method("Apply", +[](Texture& t, bool mips) { t.Apply(mips); })
      .Method("Apply", &Texture::Apply)
      .Method("Compress", &Texture::Compress);
  Enum<engine::FilterMode>("FilterMode", {{"Point", engine::FilterMode::Point},
                                          {"Bilinear", engine::FilterMode::Bilinear},
                                          {"Trilinear", engine::FilterMode::Trilinear}});
  Enum<engine::TextureFormat>("TextureFormat", {{"RGBA32", engine::TextureFormat::RGBA32}});
}

}  // namespace orv::lua
