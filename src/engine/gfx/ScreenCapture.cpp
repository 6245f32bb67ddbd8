// SPDX-License-Identifier: MIT
#include "engine/gfx/ScreenCapture.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/gfx/RenderList.h"
#include "engine/gfx/Texture.h"
#include "engine/platform/Application.h"

namespace orv::engine {

namespace {
// Reads the renderer's pixels back into a texture and, for a file, encodes that texture as PNG and
// writes it out. The texture request reads the frame at once, while the file request queues a
// callback on the render list that is handed the device later. Because the file methods return
// nothing, a refused name, a failed read or a failed write shows only in the log.
std::shared_ptr<Texture> ReadFrame(RenderDevice& device) {
  SDL_Renderer* r = device.renderer();
  if (!r) return nullptr;
  const int w = device.width(), h = device.height();
  std::vector<uint8_t> top(static_cast<size_t>(w) * h * 4);
  // A null rectangle below means the current viewport, so the viewport is widened to the whole
  // target to match the w x h buffer. It is put back before rc is looked at, so a failed read
  // restores it too.
  SDL_Rect old;
  SDL_RenderGetViewport(r, &old);
  SDL_RenderSetViewport(r, nullptr);
  const int rc = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, top.data(), w * 4);
  SDL_RenderSetViewport(r, &old);
  if (rc != 0) {
    Log::Error(std::string("Screen capture failed: ") + SDL_GetError());
    return nullptr;
  }
  auto t = Texture::Create(w, h, "ScreenCapture");
  // SDL reads rows from the top; textures keep them from the bottom.
  std::span<uint8_t> dst = t->pixels();
  const size_t row = static_cast<size_t>(w) * 4;
  // Flips the rows: with h = 3, SDL's row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
  for (int y = 0; y < h; ++y) std::memcpy(dst.data() + static_cast<size_t>(h - 1 - y) * row, top.data() + y * row, row);
  t->MarkAllDirty();
  return t;
}

bool WriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  const std::filesystem::path p(path);
  // An error here is not looked at, since opening the file in a missing folder fails and the
  // stream check below reports it.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  // The block above ends first, so the stream is closed before the file takes its final name.
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
}
}  // namespace

std::shared_ptr<Texture> ScreenCapture::CaptureScreenshotAsTexture() {
  if (!Engine::Exists()) return nullptr;
  auto t = ReadFrame(Engine::Get().device());
  if (t) t->Apply();
  return t;
}

void ScreenCapture::CaptureScreenshotToPath(const std::string& path) {
  if (!Engine::Exists()) return;
  // The path is captured by value because the callback runs after this call has returned.
  Engine::Get().renderList().AfterNextDraw([path](RenderDevice& device) {
    auto t = ReadFrame(device);
    if (!t) return;
    const auto png = t->EncodeToPNG();
    if (png.empty() || !WriteAtomically(path, png)) Log::Error("Screenshot failed : " + path);
  });
}

void ScreenCapture::CaptureScreenshot(const std::string& filename) {
  const std::filesystem::path rel(filename);
  // The root checks matter on Windows, where "C:a.png" and "\a.png" count as relative yet would
  // drop folders of the base path when joined.
  bool ok = !filename.empty() && rel.is_relative() && !rel.has_root_name() && !rel.has_root_directory();
  // Compares whole path parts, so "a/../b.png" is refused and "a..b.png" passes.
  for (const auto& part : rel)
    if (part == "..") ok = false;
  if (!ok) {
    Log::Error("Screenshot refused : " + filename + " (a name below the persistent data folder is needed)");
    return;
  }
  CaptureScreenshotToPath((std::filesystem::path(Application::persistentDataPath()) / rel).string());
}

}  // namespace orv::engine
