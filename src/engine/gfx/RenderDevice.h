// SPDX-License-Identifier: MIT
// Where frames are drawn. Three kinds:
//   - a window with SDL2's renderer (hardware when available),
//   - headless: SDL2's software renderer on an in-memory surface (same
//     drawing code, no display needed; screenshots work),
//   - null: draws nothing (unit tests).
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "engine/gfx/Color.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace orv::engine {

class Texture;

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void BeginFrame(const Color& clear) = 0;
  virtual void EndFrame() = 0;
  // Writes the last drawn frame as a PNG. False (and a log line) on failure.
  virtual bool SaveScreenshot(const std::string& path) = 0;
  // The SDL renderer to draw with; nullptr on the null device.
  virtual SDL_Renderer* renderer() { return nullptr; }
  // The surface the software renderer draws into (headless only), else nullptr.
  virtual SDL_Surface* frameSurface() { return nullptr; }
  // Next pending window/input event; false when none.
  virtual bool PollEvent(SDL_Event& /*event*/) { return false; }
  virtual bool headless() const { return true; }

  // Textures with a copy on this device; told when the device goes away.
  void TrackTexture(Texture* t);
  void UntrackTexture(Texture* t);

 protected:
  // Tells every tracked texture its device copy is gone (call before the
  // SDL renderer is destroyed).
  void ForgetTextures();

 private:
  std::unordered_set<Texture*> textures_;
};

class NullRenderDevice final : public RenderDevice {
 public:
  NullRenderDevice(int width = 800, int height = 600) : width_(width), height_(height) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  void BeginFrame(const Color&) override {}
  void EndFrame() override {}
  bool SaveScreenshot(const std::string& path) override;

 private:
  int width_, height_;
};

class SdlRenderDevice final : public RenderDevice {
 public:
  // A window; nullptr (with a log line) when no display can be opened.
  static std::unique_ptr<SdlRenderDevice> CreateWindowed(const std::string& title, int width, int height,
                                                         bool vsync);
  // The software renderer on a surface.
  static std::unique_ptr<SdlRenderDevice> CreateHeadless(int width, int height);
  ~SdlRenderDevice() override;

  int width() const override { return width_; }
  int height() const override { return height_; }
  void BeginFrame(const Color& clear) override;
  void EndFrame() override;
  bool SaveScreenshot(const std::string& path) override;
  SDL_Renderer* renderer() override { return renderer_; }
  SDL_Surface* frameSurface() override { return surface_; }
  bool PollEvent(SDL_Event& event) override;
  bool headless() const override { return window_ == nullptr; }

 private:
  SdlRenderDevice() = default;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int width_ = 0, height_ = 0;
  bool videoInit_ = false;
};

// True when a display can be reached (X11 or Wayland).
bool DisplayAvailable();

}  // namespace orv::engine
