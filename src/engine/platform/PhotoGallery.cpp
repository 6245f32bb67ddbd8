// SPDX-License-Identifier: MIT
#include "engine/platform/PhotoGallery.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"

namespace orv::engine {
namespace fs = std::filesystem;
namespace {

GalleryPermission permission = GalleryPermission::Granted;

std::string Home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/tmp";
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs.
std::string FromUserDirs() {
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  const fs::path file = (cfg && *cfg ? fs::path(cfg) : fs::path(Home()) / ".config") / "user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    // Only position 0 is tried, so commented-out or indented lines do not match.
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With HOME=/home/u the value $HOME/Pictures loses its first five characters and becomes
    // /home/u/Pictures. A value that is still not absolute is passed over and the search goes on.
    if (v.rfind("$HOME", 0) == 0) v = Home() + v.substr(5);
    if (!v.empty() && v.front() == '/') return v;
  }
  return {};
}

}  // namespace

const char* GalleryPermissionName(GalleryPermission p) {
  switch (p) {
    case GalleryPermission::Denied: return "Denied";
    case GalleryPermission::Granted: return "Granted";
    case GalleryPermission::ShouldAsk: return "ShouldAsk";
  }
  return "Denied";
}

fs::path PhotoGallery::PicturesFolder() {
  // A relative value is ignored and the next source is tried.
  if (const char* d = std::getenv("XDG_PICTURES_DIR"); d && *d == '/') return d;
  if (auto v = FromUserDirs(); !v.empty()) return v;
  return fs::path(Home()) / "Pictures";
}

GalleryPermission PhotoGallery::CheckPermission() { return permission; }
GalleryPermission PhotoGallery::RequestPermission() { return permission; }
bool PhotoGallery::CanOpenSettings() { return false; }
void PhotoGallery::OpenSettings() {}
void PhotoGallery::SetPermissionForTests(GalleryPermission p) { permission = p; }

bool PhotoGallery::IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The bytes must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative
  // and fail the test against 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  return true;
}

GalleryPermission PhotoGallery::SaveImageToGallery(const std::vector<uint8_t>& png, const std::string& album,
                                                   const std::string& fileName) {
  // Both names are checked before a path is built, because joining an absolute name with / would
  // drop the folder in front of it.
  if (!IsPlainName(album) || !IsPlainName(fileName)) {
    Log::Error("Gallery: refused the album or file name \"" + album + "\" / \"" + fileName + "\"");
    return GalleryPermission::Denied;
  }
  const fs::path folder = PicturesFolder() / album;
  fs::path target = folder / fileName;
  // "shot" becomes "shot.png" and "shot.jpg" stays; "shot.v2" stays too, since .v2 counts as an
  // extension.
  if (!target.has_extension()) target += ".png";
  std::error_code ec;
  // A failure here is not reported by itself; it shows when the temporary file cannot be opened.
  fs::create_directories(folder, ec);
  // The temporary file lies beside the target, so the rename stays within one file system and
  // replaces an older picture in one step.
  const fs::path tmp = target.string() + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // This also catches a failed open, since the stream is then already in the failed state.
    if (!out) {
      Log::Error("Gallery: cannot write " + tmp.string());
      fs::remove(tmp, ec);
      return GalleryPermission::Denied;
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    // The message has to be built before the remove below overwrites ec.
    Log::Error("Gallery: cannot write " + target.string() + ": " + ec.message());
    fs::remove(tmp, ec);
    return GalleryPermission::Denied;
  }
  return GalleryPermission::Granted;
}

void PhotoGallery::Reset() { permission = GalleryPermission::Granted; }

}  // namespace orv::engine
