// SPDX-License-Identifier: MIT
// An RGBA texture: a CPU copy of its pixels and, once applied, a copy on the
// render device.
//
// Pixels are 4 bytes each in the order R, G, B, A; rows go from the bottom
// of the picture up (row 0 is the bottom row), the layout picture files and
// raw uploads use, so a block of raw bytes shows upright. Coordinates (x, y)
// count from the bottom-left corner.
//
// Writes (LoadRawTextureData, SetPixels32, SetPixel, LoadImage) change the
// CPU copy only; Apply uploads what changed (the bounding rectangle of the
// writes since the last Apply) to the device. On the null device, or before
// an engine exists, there is no device copy: the texture keeps its pixels and
// draws nothing.
//
// Apply(..., makeNoLongerReadable = true) releases the CPU copy for real: the
// bytes are freed, reads and writes are refused with a log line from then on,
// and only the device copy remains. Compress marks the texture compressed
// (the SDL renderer has no compressed formats, so the device copy stays RGBA);
// the memory saving comes from dropping the CPU copy.
//
// A texture is a plain engine object shared by whoever uses it (sprites,
// bundles, pictures): keep it in a std::shared_ptr. Engine::Destroy on it
// releases both copies at the end of the frame; handles then read as null.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/gfx/Color.h"

struct SDL_Texture;
struct SDL_Surface;
struct SDL_Renderer;

namespace orv::engine {

class RenderDevice;
class RunBlitter;

enum class TextureFormat { RGBA32 = 4 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

class Texture final : public Object {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<Texture>(); }
  // [Limit: 0 < width, height <= kMaxSize] Out-of-range sizes are clamped to
  // 1..kMaxSize. Pixels start transparent black (all bytes 0).
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  static std::shared_ptr<Texture> Create(int width, int height, std::string name = "");
  // A texture decoded from PNG or JPEG bytes (SDL2_image); nullptr and an
  // error log line when the bytes are not a picture.
  static std::shared_ptr<Texture> FromImage(std::span<const uint8_t> bytes, std::string name = "");

  static constexpr int kMaxSize = 8192;

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return TextureFormat::RGBA32; }
  bool mipmap() const { return mipChain_; }
  // False once the CPU copy was released (Apply with makeNoLongerReadable).
  bool isReadable() const { return readable_; }
  bool compressed() const { return compressed_; }
  FilterMode filterMode() const { return filterMode_; }
  void setFilterMode(FilterMode mode);

  // Replaces every pixel. [in] data: exactly width * height * 4 bytes, rows
  // from the bottom. False (and a log line) on a size mismatch or when the
  // texture is not readable; the pixels are then unchanged.
  bool LoadRawTextureData(std::span<const uint8_t> data);
  // Writes a block of blockWidth x blockHeight pixels with its bottom-left
  // corner at (x, y). [in] rgba: blockWidth * blockHeight * 4 bytes, rows from
  // the bottom. The block must lie inside the texture; otherwise nothing is
  // written and the answer is false (with a log line).
  bool SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const uint8_t> rgba);
  void SetPixel(int x, int y, const Color& c);
  // Transparent black outside the texture or when unreadable.
  Color GetPixel(int x, int y) const;
  // A copy of the block (rows from the bottom); empty when it does not lie
  // inside the texture or the texture is unreadable.
  std::vector<uint8_t> GetPixels32(int x, int y, int blockWidth, int blockHeight) const;
  std::vector<uint8_t> GetPixels32() const { return GetPixels32(0, 0, width_, height_); }
  // The CPU copy itself (empty when unreadable), for code that composes in place.
  std::span<uint8_t> pixels() { return pixels_; }
  std::span<const uint8_t> pixels() const { return pixels_; }
  // Marks the whole texture changed (after writing through pixels()).
  void MarkAllDirty();

  // New size; the contents become transparent black. On an unreadable texture
  // it becomes readable again (the old device copy is dropped). False when a
  // size is out of range.
  bool Resize(int width, int height);
  // Decodes PNG or JPEG bytes into the texture, taking the picture's size.
  // False (and a log line) when the bytes are no PNG or JPEG picture (other
  // formats are refused); the texture is then unchanged.
  bool LoadImage(std::span<const uint8_t> bytes);
  // The CPU copy as PNG bytes; empty when unreadable.
  std::vector<uint8_t> EncodeToPNG() const;

  // Uploads the changed pixels to the render device. With
  // makeNoLongerReadable the CPU copy is released afterwards.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  // Marks the texture compressed (see the top of this file).
  void Compress(bool highQuality);

  // The device copy, creating or refreshing it first when the device exists
  // and pixels are waiting. nullptr on the null device.
  SDL_Texture* deviceTexture();
  // For the software renderer: the device copy's pixels cut into runs of
  // opaque and translucent pixels, blitted as SDL would (see RunBlitter).
  // Made on first use, dropped whenever the device copy changes. nullptr when
  // there is no device copy or it cannot be read.
  const RunBlitter* blitRuns();
  // The Texture that made [in] texture, or nullptr for another SDL texture.
  static Texture* FromDevice(SDL_Texture* texture);
  // Bytes held on the CPU side (0 once released).
  size_t cpuBytes() const { return pixels_.capacity(); }

  // Internal: the device is going away; forget the device copy.
  void DeviceLost();

 protected:
  void ReleaseResources() override;

 private:
  bool CheckReadable(const char* what) const;
  void Dirty(int x, int y, int w, int h);
  void Upload();
  void DropBlitRuns();

  std::vector<uint8_t> pixels_;
  int width_ = 0, height_ = 0;
  bool mipChain_ = false;
  bool readable_ = true;
  bool compressed_ = false;
  FilterMode filterMode_ = FilterMode::Bilinear;
  // Changed rectangle since the last upload (x0, y0 inclusive; x1, y1 exclusive).
  int dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = 0, dirtyY1_ = 0;
  bool uploadWanted_ = false;  // Apply ran since the last upload
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<RunBlitter> blitRuns_;
  int runsDirtyY0_ = 0, runsDirtyY1_ = 0;  // device rows uploaded since blitRuns_ was made (y1 exclusive)
  RenderDevice* device_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
};

}  // namespace orv::engine
