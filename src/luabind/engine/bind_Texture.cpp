// SPDX-License-Identifier: MIT
// Texture2D as scripts see it: made with Texture2D.New(width, height), raw
// RGBA and PNG/JPEG uploads, pixel reads, Resize, Apply, Compress.
#include "engine/gfx/Texture.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::Texture;

// Registers the texture class together with the two enums its arguments and properties use.
// Scripts create a texture with New, change its CPU copy through the pixel methods and then call
// Apply, which is what brings those changes to the device. The three Apply forms differ in how
// many arguments the script gives; the last can also give up the CPU copy, and isReadable tells
// whether it is still there. Pixel blocks travel as byte vectors, four bytes to a pixel.
void BindTexture() {
  // mipmapCount tells only whether there are mipmaps: it is 2 for any mipmapped texture, however
  // many levels its size would allow.
  Class<Texture>("Texture2D")
      .Doc("An RGBA texture with a CPU copy that scripts can read and write.")
      .Base<engine::Object>()
      .Static("New", +[](int w, int h) { return Texture::Create(w, h); })
      .Doc("A new texture of width x height (the format is always RGBA32).", {"width", "height"})
      .Static("New", +[](int w, int h, int /*format*/, bool mipChain) {
        // The script's format argument is ignored, so any value gives RGBA32; only mipChain
        // changes the result compared with the shorter New.
        return std::make_shared<Texture>(w, h, engine::TextureFormat::RGBA32, mipChain);
      })
      .Doc("", {"width", "height", "textureFormat", "mipChain"})
      .Property("width", &Texture::width)
      .Doc("Width in pixels.")
      .Property("height", &Texture::height)
      .Doc("Height in pixels.")
      .Property("isReadable", &Texture::isReadable)
      .Doc("Whether the CPU copy is kept.")
      .Property("mipmapCount", +[](const Texture& t) { return t.mipmap() ? 2 : 1; })
      .Doc("1 without mipmaps.")
      .Property("filterMode", &Texture::filterMode, &Texture::setFilterMode)
      .Doc("How it is sampled (FilterMode).")
      .Method("LoadRawTextureData", +[](Texture& t, std::vector<uint8_t> bytes) { return t.LoadRawTextureData(bytes); })
      .Doc("Replaces the pixels with raw RGBA bytes; false when the size does not match.", {"data"})
      .Method("LoadImage", +[](Texture& t, std::vector<uint8_t> bytes) { return t.LoadImage(bytes); })
      .Doc("Replaces the texture with a decoded PNG or JPEG; false when it cannot be decoded.", {"data"})
      .Method("EncodeToPNG", &Texture::EncodeToPNG)
      .Doc("The pixels as PNG bytes.")
      .Method("SetPixels32", +[](Texture& t, int x, int y, int w, int h, std::vector<uint8_t> bytes) {
        // A block of 2 by 3 pixels takes 24 bytes. Position, size and byte count are passed on
        // unchecked.
        return t.SetPixels32(x, y, w, h, bytes);
      })
      .Doc("Writes a block of RGBA bytes at x, y.", {"x", "y", "blockWidth", "blockHeight", "colors"})
      .Method("SetPixel", &Texture::SetPixel)
      .Doc("Sets one pixel.", {"x", "y", "color"})
      .Method("GetPixel", &Texture::GetPixel)
      .Doc("The colour of one pixel.", {"x", "y"})
      .Method("GetPixels32", +[](const Texture& t) { return t.GetPixels32(); })
      .Doc("All pixels as RGBA bytes.")
      .Method("Resize", &Texture::Resize)
      .Doc("Changes the size (the pixels become undefined).", {"width", "height"})
      .Method("Apply", +[](Texture& t) { t.Apply(); })
      .Doc("Uploads the CPU copy to the device.")
      .Method("Apply", +[](Texture& t, bool mips) { t.Apply(mips); })
      .Doc("", {"updateMipmaps"})
      .Method("Apply", &Texture::Apply)
      .Doc("", {"updateMipmaps", "makeNoLongerReadable"})
      .Method("Compress", &Texture::Compress)
      .Doc("Accepted for compatibility; the texture stays RGBA32.", {"highQuality"});
  // Scripts know just the names listed here, so a new engine filter mode needs its own entry
  // before they can name it for filterMode.
  Enum<engine::FilterMode>("FilterMode", {{"Point", engine::FilterMode::Point},
                                          {"Bilinear", engine::FilterMode::Bilinear},
                                          {"Trilinear", engine::FilterMode::Trilinear}},
                               "How textures are sampled.");
  // One entry is enough because both forms of New make RGBA32 textures.
  Enum<engine::TextureFormat>("TextureFormat", {{"RGBA32", engine::TextureFormat::RGBA32}}, "Texture pixel formats.");
}

}  // namespace orv::lua
