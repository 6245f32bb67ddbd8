// SPDX-License-Identifier: MIT
#include "engine/platform/DesktopShare.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <thread>

#include "engine/core/Log.h"

// Checks that an address is a web address and hands it to an installed opener or, without one, to
// xdg-open as a child process. The check comes first, so an installed opener also sees only
// addresses that passed it.
extern char** environ;

namespace orv::engine {
namespace {

// An empty function means none is installed, and OpenUrl then starts xdg-open.
DesktopShare::Opener& CurrentOpener() {
  static DesktopShare::Opener opener;
  return opener;
}

bool SpawnXdgOpen(const std::string& url) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(display && *display) && !(wayland && *wayland)) {
    Log::Info("Share: no display to open " + url);
    return false;
  }
  // posix_spawnp takes non-const argument strings, hence the local copies.
  std::string prog = "xdg-open";
  std::string arg = url;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // Returns an error number directly, with 0 for success; true therefore means the opener started,
  // not that the page opened.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("Share: cannot start xdg-open for " + url);
    return false;
  }
  // Reap the opener when it ends, without holding up the frame.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

bool DesktopShare::IsWebUrl(const std::string& url) {
  std::string lower;
  // unsigned char, because tolower is undefined for negative values.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
    lower.push_back(static_cast<char>(std::tolower(c)));
  }
  const auto rest = [&](size_t n) { return lower.size() > n; };
  return (lower.rfind("http://", 0) == 0 && rest(7)) || (lower.rfind("https://", 0) == 0 && rest(8));
}

bool DesktopShare::OpenUrl(const std::string& url) {
  if (!IsWebUrl(url)) {
    Log::Warning("Share: refused to open \"" + url + "\" (only http and https addresses are opened)");
    return false;
  }
  if (auto& opener = CurrentOpener()) return opener(url);
  return SpawnXdgOpen(url);
}

void DesktopShare::ShareFile(const std::string& path, const std::string& subject, const std::string& text) {
  Log::Info("Share: " + path + (subject.empty() ? "" : " | " + subject) + (text.empty() ? "" : " | " + text));
}

void DesktopShare::SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

}  // namespace orv::engine
