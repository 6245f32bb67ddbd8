// SPDX-License-Identifier: MIT
#include "engine/gfx/RenderDevice.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/gfx/Texture.h"

namespace orv::engine {

// Creates the targets that frames are drawn to, clears and presents them, and saves them as PNG
// files. A windowed device owns a window and its renderer, a headless one a memory surface and a
// software renderer on it; which handles are set decides how presenting, screenshots and events
// behave. The base class keeps the set of textures to tell before the renderer goes away.
bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

namespace {
bool WritePng(SDL_Surface* surface, const std::string& path) {
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  // The error code is not looked at: if the folder could not be made, the save below fails and
  // logs it.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (IMG_SavePNG(surface, path.c_str()) != 0) {
    Log::Error("Screenshot failed : " + path + " : " + IMG_GetError());
    return false;
  }
  return true;
}
}  // namespace

void RenderDevice::TrackTexture(Texture* t) { textures_.insert(t); }
void RenderDevice::UntrackTexture(Texture* t) { textures_.erase(t); }
void RenderDevice::ForgetTextures() {
  // The set is moved to a local first, so an UntrackTexture call made from DeviceLost changes the
  // member and not the set being walked.
  auto all = std::move(textures_);
  textures_.clear();
  for (Texture* t : all) t->DeviceLost();
}

bool NullRenderDevice::SaveScreenshot(const std::string& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
  const bool ok = WritePng(s, path);
  SDL_FreeSurface(s);
  return ok;
}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateWindowed(const std::string& title, int width, int height,
                                                                 bool vsync) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Warning(std::string("No display: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlRenderDevice> d(new SdlRenderDevice());
  // Set as soon as SDL is initialised: on the early returns below, the destructor releases just
  // what was reached so far.
  d->videoInit_ = true;
  d->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_SHOWN);
  if (!d->window_) {
    Log::Warning(std::string("Cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  d->renderer_ = SDL_CreateRenderer(d->window_, -1, flags);
  // Without a usable accelerated renderer, SDL's software one draws into the window; the vsync
  // flag is not passed on to it.
  if (!d->renderer_) d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!d->renderer_) {
    Log::Warning(std::string("Cannot create a renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
  d->width_ = width;
  d->height_ = height;
  return d;
}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateHeadless(int width, int height) {
  std::unique_ptr<SdlRenderDevice> d(new SdlRenderDevice());
  d->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!d->surface_) {
    Log::Error(std::string("Cannot create the frame surface: ") + SDL_GetError());
    return nullptr;
  }
  d->renderer_ = SDL_CreateSoftwareRenderer(d->surface_);
  if (!d->renderer_) {
    Log::Error(std::string("Cannot create the software renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
  d->width_ = width;
  d->height_ = height;
  return d;
}

// The order matters: textures are told while the renderer still exists, and the renderer goes
// before the surface or window it draws to.
SdlRenderDevice::~SdlRenderDevice() {
  ForgetTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlRenderDevice::BeginFrame(const Color& clear) {
  SDL_SetRenderDrawColor(renderer_, clear.R8(), clear.G8(), clear.B8(), clear.A8());
  // SDL_RenderClear ignores the viewport, so one left over from the last camera does not limit the
  // clear.
  SDL_RenderClear(renderer_);
}

void SdlRenderDevice::EndFrame() {
  if (window_) SDL_RenderPresent(renderer_);
  // The software renderer draws straight into surface_.
}

bool SdlRenderDevice::SaveScreenshot(const std::string& path) {
  if (surface_) return WritePng(surface_, path);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  // A window has no surface_ to save, so the pixels are read back from the renderer into a
  // temporary one; this must happen before the frame is presented, as SDL leaves the back buffer
  // undefined afterwards.
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
  if (!ok) Log::Error(std::string("Screenshot failed : ") + SDL_GetError());
  ok = ok && WritePng(s, path);
  SDL_FreeSurface(s);
  return ok;
}

bool SdlRenderDevice::PollEvent(SDL_Event& event) {
  if (!window_) return false;
  return SDL_PollEvent(&event) != 0;
}

}  // namespace orv::engine
