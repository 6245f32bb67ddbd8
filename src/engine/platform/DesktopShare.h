// SPDX-License-Identifier: MIT
// Sharing through the desktop. OpenUrl hands an http or https address to
// the desktop's opener ("xdg-open", started with an argument vector, never
// through a shell) when a display exists; any other scheme, or an address
// with control characters or spaces, is refused with a log line. ShareFile
// has no share sheet to open on a desktop: it logs "Share: <path>" so that
// the written file can be found.
//
// Tests install an opener (SetOpener) in place of the desktop's.
#pragma once

#include <functional>
#include <string>

namespace orv::engine {

class DesktopShare {
 public:
  // True when the address was handed over.
  static bool OpenUrl(const std::string& url);
  static bool IsWebUrl(const std::string& url);
  static void ShareFile(const std::string& path, const std::string& subject, const std::string& text);

  using Opener = std::function<bool(const std::string& url)>;
  static void SetOpener(Opener opener);
  static void Reset() { SetOpener(nullptr); }
};

}  // namespace orv::engine
