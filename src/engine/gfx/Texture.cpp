// SPDX-License-Identifier: MIT
// The device copy is a streaming SDL texture in RGBA byte order. SDL keeps
// rows top-down, ours go bottom-up, so every upload flips rows while copying;
// a sub-rectangle upload locks and copies only the rows and columns that
// changed.
#include "engine/gfx/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/gfx/RunBlitter.h"

namespace orv::engine {

namespace {
int ClampSize(int v) { return std::clamp(v, 1, Texture::kMaxSize); }

// Decodes PNG/JPEG bytes to RGBA rows from the bottom. False when they are
// neither or SDL2_image cannot read them. Only these two formats are tried:
// the other loaders of SDL2_image (SVG, TGA, ...) are no business of outside
// bytes here.
bool Decode(std::span<const uint8_t> bytes, std::vector<uint8_t>& out, int& w, int& h) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return false;
  const char* type = IMG_isPNG(rw) ? "PNG" : IMG_isJPG(rw) ? "JPG" : nullptr;
  if (!type) {
    SDL_RWclose(rw);
    SDL_SetError("not a PNG or JPEG picture");
    return false;
  }
  SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, type);
  if (!loaded) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return false;
  bool ok = rgba->w > 0 && rgba->h > 0 && rgba->w <= Texture::kMaxSize && rgba->h <= Texture::kMaxSize;
  if (ok) {
    w = rgba->w;
    h = rgba->h;
    out.assign(static_cast<size_t>(w) * h * 4, 0);
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int row = 0; row < h; ++row)
      std::memcpy(out.data() + static_cast<size_t>(h - 1 - row) * w * 4, src + static_cast<size_t>(row) * rgba->pitch,
                  static_cast<size_t>(w) * 4);
    SDL_UnlockSurface(rgba);
  }
  SDL_FreeSurface(rgba);
  return ok;
}
}  // namespace

Texture::Texture(int width, int height, TextureFormat /*format*/, bool mipChain)
    : width_(ClampSize(width)), height_(ClampSize(height)), mipChain_(mipChain) {
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  Dirty(0, 0, width_, height_);
}

Texture::~Texture() { ReleaseResources(); }

std::shared_ptr<Texture> Texture::Create(int width, int height, std::string name) {
  auto t = std::make_shared<Texture>(width, height);
  t->setName(std::move(name));
  return t;
}

std::shared_ptr<Texture> Texture::FromImage(std::span<const uint8_t> bytes, std::string name) {
  auto t = std::make_shared<Texture>(1, 1);
  t->setName(std::move(name));
  if (!t->LoadImage(bytes)) return nullptr;
  return t;
}

void Texture::ReleaseResources() {
  DropBlitRuns();
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (device_) device_->UntrackTexture(this);
  device_ = nullptr;
  std::vector<uint8_t>().swap(pixels_);
  readable_ = false;
}

void Texture::DeviceLost() {
  // The renderer destroys its textures itself.
  DropBlitRuns();
  texture_ = nullptr;
  device_ = nullptr;
  if (readable_) {
    Dirty(0, 0, width_, height_);
    uploadWanted_ = true;
  }
}

bool Texture::CheckReadable(const char* what) const {
  if (readable_) return true;
  Log::Error(std::string("Texture '") + name() + "' is not readable: " + what + " refused");
  return false;
}

void Texture::Dirty(int x, int y, int w, int h) {
  if (dirtyX1_ <= dirtyX0_ || dirtyY1_ <= dirtyY0_) {
    dirtyX0_ = x, dirtyY0_ = y, dirtyX1_ = x + w, dirtyY1_ = y + h;
    return;
  }
  dirtyX0_ = std::min(dirtyX0_, x);
  dirtyY0_ = std::min(dirtyY0_, y);
  dirtyX1_ = std::max(dirtyX1_, x + w);
  dirtyY1_ = std::max(dirtyY1_, y + h);
}

void Texture::MarkAllDirty() { Dirty(0, 0, width_, height_); }

void Texture::setFilterMode(FilterMode mode) {
  filterMode_ = mode;
  if (texture_) SDL_SetTextureScaleMode(texture_, mode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

bool Texture::LoadRawTextureData(std::span<const uint8_t> data) {
  if (!CheckReadable("LoadRawTextureData")) return false;
  if (data.size() != pixels_.size()) {
    Log::Error("LoadRawTextureData: " + std::to_string(data.size()) + " bytes for a texture of " +
               std::to_string(width_) + "x" + std::to_string(height_) + " needing " + std::to_string(pixels_.size()));
    return false;
  }
  std::memcpy(pixels_.data(), data.data(), data.size());
  Dirty(0, 0, width_, height_);
  return true;
}

bool Texture::SetPixels32(int x, int y, int bw, int bh, std::span<const uint8_t> rgba) {
  if (!CheckReadable("SetPixels32")) return false;
  const bool inside = bw >= 0 && bh >= 0 && x >= 0 && y >= 0 && x <= width_ - bw && y <= height_ - bh;
  if (!inside || rgba.size() != static_cast<size_t>(bw) * bh * 4) {
    Log::Error("SetPixels32: block " + std::to_string(bw) + "x" + std::to_string(bh) + " at (" + std::to_string(x) +
               ", " + std::to_string(y) + ") with " + std::to_string(rgba.size()) + " bytes does not fit texture '" +
               name() + "' of " + std::to_string(width_) + "x" + std::to_string(height_));
    return false;
  }
  if (bw == 0 || bh == 0) return true;
  const size_t row = static_cast<size_t>(bw) * 4;
  for (int j = 0; j < bh; ++j)
    std::memcpy(pixels_.data() + (static_cast<size_t>(y + j) * width_ + x) * 4, rgba.data() + j * row, row);
  Dirty(x, y, bw, bh);
  return true;
}

void Texture::SetPixel(int x, int y, const Color& c) {
  if (!CheckReadable("SetPixel") || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
  p[0] = c.R8(), p[1] = c.G8(), p[2] = c.B8(), p[3] = c.A8();
  Dirty(x, y, 1, 1);
}

Color Texture::GetPixel(int x, int y) const {
  if (!CheckReadable("GetPixel") || x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

std::vector<uint8_t> Texture::GetPixels32(int x, int y, int bw, int bh) const {
  if (!CheckReadable("GetPixels32")) return {};
  if (bw < 0 || bh < 0 || x < 0 || y < 0 || x > width_ - bw || y > height_ - bh) return {};
  std::vector<uint8_t> out(static_cast<size_t>(bw) * bh * 4);
  const size_t row = static_cast<size_t>(bw) * 4;
  for (int j = 0; j < bh; ++j)
    std::memcpy(out.data() + j * row, pixels_.data() + (static_cast<size_t>(y + j) * width_ + x) * 4, row);
  return out;
}

bool Texture::Resize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize) {
    Log::Error("Texture '" + name() + "': cannot resize to " + std::to_string(width) + "x" + std::to_string(height));
    return false;
  }
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  pixels_.shrink_to_fit();
  readable_ = true;
  compressed_ = false;
  dirtyX1_ = dirtyX0_;  // forget the old rectangle
  Dirty(0, 0, width_, height_);
  return true;
}

bool Texture::LoadImage(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> decoded;
  int w = 0, h = 0;
  if (!Decode(bytes, decoded, w, h)) {
    Log::Error("Texture '" + name() + "': cannot decode " + std::to_string(bytes.size()) + " bytes as an image: " +
               IMG_GetError());
    return false;
  }
  width_ = w;
  height_ = h;
  pixels_ = std::move(decoded);
  readable_ = true;
  compressed_ = false;
  dirtyX1_ = dirtyX0_;
  Dirty(0, 0, width_, height_);
  // Decoding a picture into a texture shows it, as the engines that offer this call do.
  Apply(false, false);
  return true;
}

std::vector<uint8_t> Texture::EncodeToPNG() const {
  if (!CheckReadable("EncodeToPNG")) return {};
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return {};
  SDL_LockSurface(s);
  auto* dst = static_cast<uint8_t*>(s->pixels);
  for (int row = 0; row < height_; ++row)
    std::memcpy(dst + static_cast<size_t>(row) * s->pitch, pixels_.data() + static_cast<size_t>(height_ - 1 - row) * width_ * 4,
                static_cast<size_t>(width_) * 4);
  SDL_UnlockSurface(s);
  std::vector<uint8_t> out;
  SDL_RWops* rw = SDL_AllocRW();
  // A growing memory writer: SDL has none, so collect through a callback.
  struct Sink {
    static size_t Write(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
      auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
      const auto* p = static_cast<const uint8_t*>(ptr);
      v->insert(v->end(), p, p + size * num);
      return num;
    }
    static Sint64 Size(SDL_RWops* ctx) { return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size()); }
    static Sint64 Seek(SDL_RWops* ctx, Sint64, int) { return Size(ctx); }
    static size_t Read(SDL_RWops*, void*, size_t, size_t) { return 0; }
    static int Close(SDL_RWops* ctx) {
      SDL_FreeRW(ctx);
      return 0;
    }
  };
  bool ok = false;
  if (rw) {
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->write = &Sink::Write;
    rw->read = &Sink::Read;
    rw->seek = &Sink::Seek;
    rw->size = &Sink::Size;
    rw->close = &Sink::Close;
    ok = IMG_SavePNG_RW(s, rw, 1) == 0;
  }
  SDL_FreeSurface(s);
  if (!ok) {
    Log::Error("Texture '" + name() + "': PNG encoding failed: " + IMG_GetError());
    return {};
  }
  return out;
}

void Texture::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
  if (!readable_) {
    if (!makeNoLongerReadable) CheckReadable("Apply");
    return;
  }
  uploadWanted_ = true;
  if (Engine::Exists() && Engine::Get().device().renderer()) Upload();
  if (makeNoLongerReadable) {
    // Only the device copy remains (none on the null device: the texture then
    // draws nothing, as a device-only texture would).
    std::vector<uint8_t>().swap(pixels_);
    readable_ = false;
  }
}

void Texture::Compress(bool /*highQuality*/) {
  if (!CheckReadable("Compress")) return;
  compressed_ = true;
}

SDL_Texture* Texture::deviceTexture() {
  if (uploadWanted_ && !pixels_.empty()) Upload();
  return texture_;
}

void Texture::Upload() {
  if (!Engine::Exists()) return;
  RenderDevice& device = Engine::Get().device();
  SDL_Renderer* r = device.renderer();
  if (!r || pixels_.empty()) return;
  if (texture_ && (device_ != &device || textureW_ != width_ || textureH_ != height_)) {
    DropBlitRuns();
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (device_) device_->UntrackTexture(this);
    device_ = nullptr;
    Dirty(0, 0, width_, height_);
  }
  if (!texture_) {
    texture_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    if (!texture_) {
      Log::Error("Texture '" + name() + "': cannot create the device copy: " + SDL_GetError());
      return;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureUserData(texture_, this);
    SDL_SetTextureScaleMode(texture_, filterMode_ == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    device_ = &device;
    device.TrackTexture(this);
    textureW_ = width_;
    textureH_ = height_;
    Dirty(0, 0, width_, height_);
  }
  uploadWanted_ = false;
  const int x0 = std::max(0, dirtyX0_), y0 = std::max(0, dirtyY0_);
  const int x1 = std::min(width_, dirtyX1_), y1 = std::min(height_, dirtyY1_);
  dirtyX1_ = dirtyX0_;
  if (x1 <= x0 || y1 <= y0) return;
  // Our row y is SDL row (height - 1 - y).
  SDL_Rect area{x0, height_ - y1, x1 - x0, y1 - y0};
  void* dst = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &area, &dst, &pitch) != 0) {
    Log::Error("Texture '" + name() + "': upload failed: " + SDL_GetError());
    return;
  }
  // The software renderer's lock is the texture's own memory: rows that
  // already hold these pixels are left alone, so that a picture drawn again
  // unchanged keeps its runs (and its kept stretches). Elsewhere the locked
  // bytes are not the texture's and every row is written.
  SDL_RendererInfo info{};
  const bool readBack = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const size_t row = static_cast<size_t>(area.w) * 4;
  int changed0 = area.h, changed1 = 0;  // rows of the lock that changed, [changed0, changed1)
  for (int j = 0; j < area.h; ++j) {
    const int ourRow = y1 - 1 - j;
    uint8_t* to = static_cast<uint8_t*>(dst) + static_cast<size_t>(j) * pitch;
    const uint8_t* from = pixels_.data() + (static_cast<size_t>(ourRow) * width_ + x0) * 4;
    if (readBack && std::memcmp(to, from, row) == 0) continue;
    std::memcpy(to, from, row);
    changed0 = std::min(changed0, j);
    changed1 = j + 1;
  }
  SDL_UnlockTexture(texture_);
  // The runs of the rows that changed are remade on the next direct blit.
  if (blitRuns_ && changed0 < changed1) {
    const int top = area.y + changed0, bottom = area.y + changed1;
    const bool none = runsDirtyY0_ >= runsDirtyY1_;
    runsDirtyY0_ = none ? top : std::min(runsDirtyY0_, top);
    runsDirtyY1_ = none ? bottom : std::max(runsDirtyY1_, bottom);
  }
}

Texture* Texture::FromDevice(SDL_Texture* texture) {
  return texture ? static_cast<Texture*>(SDL_GetTextureUserData(texture)) : nullptr;
}

void Texture::DropBlitRuns() {
  blitRuns_.reset();
  runsDirtyY0_ = runsDirtyY1_ = 0;
}

const RunBlitter* Texture::blitRuns() {
  if (!texture_) return nullptr;
  if (blitRuns_ && runsDirtyY0_ >= runsDirtyY1_) return blitRuns_.get();
  // Made from the device copy itself, not from pixels_: those may have
  // changed since the last upload, and the blit must show what a copy of the
  // device texture would. On the software renderer a lock is a plain pointer
  // into the texture's surface. After an upload of a block only the rows it
  // touched are read again.
  const bool rows = blitRuns_ && (runsDirtyY0_ > 0 || runsDirtyY1_ < textureH_);
  const SDL_Rect area = rows ? SDL_Rect{0, runsDirtyY0_, textureW_, runsDirtyY1_ - runsDirtyY0_}
                             : SDL_Rect{0, 0, textureW_, textureH_};
  void* src = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &area, &src, &pitch) != 0) return nullptr;
  if (rows)
    blitRuns_->Refresh(static_cast<const uint8_t*>(src), pitch, area.y, area.y + area.h);
  else if (blitRuns_)
    blitRuns_->Assign(static_cast<const uint8_t*>(src), textureW_, textureH_, pitch);
  else
    blitRuns_ = std::make_unique<RunBlitter>(static_cast<const uint8_t*>(src), textureW_, textureH_, pitch);
  SDL_UnlockTexture(texture_);
  runsDirtyY0_ = runsDirtyY1_ = 0;
  return blitRuns_.get();
}

}  // namespace orv::engine
