// SPDX-License-Identifier: MIT
// The photo gallery on the desktop: the XDG pictures folder
// ($XDG_PICTURES_DIR, else the one named in $XDG_CONFIG_HOME/user-dirs.dirs,
// else ~/Pictures), one subfolder per album. The write permission is always
// granted on the desktop; tests may set another state.
//
// Album and file names come from scripts: each must be one plain path
// component (no "/", "\", ".." or control characters), or nothing is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orv::engine {

enum class GalleryPermission { Denied = 0, Granted = 1, ShouldAsk = 2 };
const char* GalleryPermissionName(GalleryPermission p);

class PhotoGallery {
 public:
  static std::filesystem::path PicturesFolder();

  static GalleryPermission CheckPermission();
  // Asks the user; on the desktop answers the current state.
  static GalleryPermission RequestPermission();
  static bool CanOpenSettings();
  static void OpenSettings();
  static void SetPermissionForTests(GalleryPermission p);

  // Writes PNG bytes as <pictures>/<album>/<fileName> (".png" added when the
  // name has no extension), through a temporary file and a rename. Granted
  // when written; Denied (and an error line) when a name is refused or the
  // write fails.
  static GalleryPermission SaveImageToGallery(const std::vector<uint8_t>& png, const std::string& album,
                                              const std::string& fileName);
  // True when `name` is one plain path component.
  static bool IsPlainName(const std::string& name);

  static void Reset();
};

}  // namespace orv::engine
