// SPDX-License-Identifier: MIT
#include "engine/platform/Application.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/gfx/RenderDevice.h"

namespace fs = std::filesystem;

namespace orv::engine {

namespace {
// Keeps process-wide settings in one static state and answers questions about folders, language,
// network, battery, screen and system. A value set by the app comes first; otherwise the answer
// comes from the environment, the running engine or kernel files. Folder defaults are worked out
// on first read and then kept, so a later change of environment does not move them, while SetPaths
// still can. Battery queries look for the battery again on each call and then read one of its
// attribute files.
struct AppState {
  // Not recursive: code that holds it must not call a getter that locks it again. EnvOr, Home and
  // Ensure run under it and so take no lock.
  std::mutex mutex;
  ApplicationPaths paths;
  // Unknown means no override, so systemLanguage asks the environment.
  SystemLanguage language = SystemLanguage::Unknown;
  int reachabilityOverride = -1;
  int sleepTimeout = -2;  // SystemSetting
  int vSyncCount = 1;
  int targetFrameRate = 30;
  std::string version = "0.1.0";
  std::string powerRoot = "/sys/class/power_supply";
};
// Built on first use, so calls from static initialisers in other files also find it ready.
AppState& S() {
  static AppState s;
  return s;
}

// A variable set to an empty text counts as unset. The text is copied at once because a later
// change to the environment may invalidate the pointer.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

std::string Home() { return EnvOr("HOME", "/tmp"); }

// Missing parents are created too, and an existing folder is no error. With the error_code form a
// failure does not throw: the path comes back anyway, and the caller notices when it opens a file
// there.
std::string Ensure(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return path;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// A file that is missing or cannot be read gives an empty string, which the callers take as "no
// value".
std::string ReadFirstLine(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  return Trim(line);
}
}  // namespace

// Without a default case, compilers that check switches over enums can point out a language added
// without a name here.
const char* SystemLanguageName(SystemLanguage l) {
  switch (l) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::Chinese: return "Chinese";
    case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
    case SystemLanguage::Japanese: return "Japanese";
    case SystemLanguage::Korean: return "Korean";
    case SystemLanguage::Thai: return "Thai";
    case SystemLanguage::French: return "French";
    case SystemLanguage::German: return "German";
    case SystemLanguage::Spanish: return "Spanish";
    case SystemLanguage::Portuguese: return "Portuguese";
    case SystemLanguage::Russian: return "Russian";
    case SystemLanguage::Italian: return "Italian";
    case SystemLanguage::Vietnamese: return "Vietnamese";
    case SystemLanguage::Indonesian: return "Indonesian";
    case SystemLanguage::Unknown: break;
  }
  return "Unknown";
}

// Relative paths are resolved against the current directory now, so a later change of directory
// does not move them: "data" set while in /opt/app stays /opt/app/data.
void Application::SetPaths(const ApplicationPaths& paths) {
  std::lock_guard lock(S().mutex);
  auto& p = S().paths;
  if (!paths.persistentDataPath.empty()) p.persistentDataPath = fs::absolute(paths.persistentDataPath).string();
  if (!paths.streamingAssetsPath.empty()) p.streamingAssetsPath = fs::absolute(paths.streamingAssetsPath).string();
  if (!paths.temporaryCachePath.empty()) p.temporaryCachePath = fs::absolute(paths.temporaryCachePath).string();
  if (!paths.dataPath.empty()) p.dataPath = fs::absolute(paths.dataPath).string();
}

std::string Application::persistentDataPath() {
  std::lock_guard lock(S().mutex);
  auto& p = S().paths.persistentDataPath;
  // The "/orv" goes after either base: XDG_DATA_HOME=/data gives /data/orv; without it,
  // HOME=/home/u gives /home/u/.local/share/orv.
  if (p.empty()) p = EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/orv";
  // Runs on every call, so a folder deleted in between is made again.
  return Ensure(p);
}

std::string Application::temporaryCachePath() {
  std::lock_guard lock(S().mutex);
  auto& p = S().paths.temporaryCachePath;
  if (p.empty()) p = EnvOr("XDG_CACHE_HOME", Home() + "/.cache") + "/orv";
  return Ensure(p);
}

// Does not create the folder. Without a set path, the first read fixes it to the current directory
// of that moment.
std::string Application::streamingAssetsPath() {
  std::lock_guard lock(S().mutex);
  auto& p = S().paths.streamingAssetsPath;
  if (p.empty()) p = (fs::current_path() / "StreamingAssets").string();
  return p;
}

std::string Application::dataPath() {
  std::lock_guard lock(S().mutex);
  auto& p = S().paths.dataPath;
  if (p.empty()) p = fs::current_path().string();
  return p;
}

SystemLanguage Application::systemLanguage() {
  {
    std::lock_guard lock(S().mutex);
    if (S().language != SystemLanguage::Unknown) return S().language;
  }
  // The POSIX order for locale variables: LC_ALL beats LC_MESSAGES, which beats LANG.
  std::string lang = EnvOr("LC_ALL", EnvOr("LC_MESSAGES", EnvOr("LANG", "")));
  // No locale, or the plain C locale, counts as English; the prefix test catches forms such as
  // "C.UTF-8".
  if (lang.empty() || lang == "C" || lang == "POSIX" || lang.rfind("C.", 0) == 0) return SystemLanguage::English;
  auto has = [&](const char* prefix) { return lang.rfind(prefix, 0) == 0; };
  if (has("zh")) {
    // The region or script decides: "zh_TW.UTF-8" and "zh_Hant" are Traditional, while "zh_CN" and
    // a bare "zh" fall through to Simplified.
    if (lang.find("TW") != std::string::npos || lang.find("HK") != std::string::npos ||
        lang.find("MO") != std::string::npos || lang.find("Hant") != std::string::npos)
      return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
  }
  if (has("en")) return SystemLanguage::English;
  if (has("ja")) return SystemLanguage::Japanese;
  if (has("ko")) return SystemLanguage::Korean;
  if (has("th")) return SystemLanguage::Thai;
  if (has("fr")) return SystemLanguage::French;
  if (has("de")) return SystemLanguage::German;
  if (has("es")) return SystemLanguage::Spanish;
  if (has("pt")) return SystemLanguage::Portuguese;
  if (has("ru")) return SystemLanguage::Russian;
  if (has("it")) return SystemLanguage::Italian;
  if (has("vi")) return SystemLanguage::Vietnamese;
  if (has("id")) return SystemLanguage::Indonesian;
  return SystemLanguage::Unknown;
}

void Application::SetSystemLanguage(SystemLanguage l) {
  std::lock_guard lock(S().mutex);
  S().language = l;
}

NetworkReachability Application::internetReachability() {
  {
    std::lock_guard lock(S().mutex);
    // Values 0 to 2 are the enum's own numbers; a negative one falls through to the interface
    // check.
    if (S().reachabilityOverride >= 0) return static_cast<NetworkReachability>(S().reachabilityOverride);
  }
  // Reachable when some interface other than loopback is up with an address.
  // Wireless and wired both count as the local-area network on a desktop.
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // An entry may have no address, so the null test must come before sa_family is read.
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const int family = i->ifa_addr->sa_family;
    // Linux also lists link-layer entries for an interface; only an IPv4 or IPv6 address counts.
    if (family == AF_INET || family == AF_INET6) up = true;
  }
  // Frees the whole list at once, so the loop above must not return early.
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Application::SetInternetReachabilityOverride(int value) {
  std::lock_guard lock(S().mutex);
  S().reachabilityOverride = value;
}

int Application::targetFrameRate() {
  return Engine::Exists() ? Engine::Get().targetFrameRate() : S().targetFrameRate;
}

// Stored as well as passed on, so the value can still be read while no engine exists.
void Application::setTargetFrameRate(int fps) {
  S().targetFrameRate = fps;
  if (Engine::Exists()) Engine::Get().setTargetFrameRate(fps);
}

void Application::Quit() {
  if (Engine::Exists()) Engine::Get().Quit();
}

std::string Application::version() {
  std::lock_guard lock(S().mutex);
  return S().version;
}

void Application::SetVersion(std::string v) {
  std::lock_guard lock(S().mutex);
  S().version = std::move(v);
}

void SystemInfo::SetPowerSupplyRoot(std::string root) {
  std::lock_guard lock(S().mutex);
  S().powerRoot = std::move(root);
}

namespace {
// The first power supply of type "Battery", or an empty path.
fs::path FindBattery() {
  // Copied under the lock so that the slow folder scan runs without it.
  std::string root;
  {
    std::lock_guard lock(S().mutex);
    root = S().powerRoot;
  }
  std::error_code ec;
  // A machine without this folder is a normal case and ends as "no battery", not as an exception.
  if (!fs::is_directory(root, ec)) return {};
  for (const auto& e : fs::directory_iterator(root, ec)) {
    // Entries of other types, such as a mains adapter, are passed over.
    if (ReadFirstLine(e.path() / "type") == "Battery") return e.path();
  }
  return {};
}
}  // namespace

float SystemInfo::batteryLevel() {
  const fs::path b = FindBattery();
  if (b.empty()) return -1.0f;
  const std::string cap = ReadFirstLine(b / "capacity");
  if (cap.empty()) return -1.0f;
  char* end = nullptr;
  const long v = std::strtol(cap.c_str(), &end, 10);
  // No digits at the start: not a number, so the level is unknown rather than 0.
  if (end == cap.c_str()) return -1.0f;
  // The file holds a percentage: "87" gives 0.87, and a reading of 103 is clamped to 1.
  return static_cast<float>(std::clamp(v, 0L, 100L)) / 100.0f;
}

// Matches the kernel's status words exactly; an unreadable file or another word gives Unknown.
BatteryStatus SystemInfo::batteryStatus() {
  const fs::path b = FindBattery();
  if (b.empty()) return BatteryStatus::Unknown;
  const std::string st = ReadFirstLine(b / "status");
  if (st == "Charging") return BatteryStatus::Charging;
  if (st == "Discharging") return BatteryStatus::Discharging;
  if (st == "Not charging") return BatteryStatus::NotCharging;
  if (st == "Full") return BatteryStatus::Full;
  return BatteryStatus::Unknown;
}

std::string SystemInfo::deviceUniqueIdentifier() {
  std::string id = ReadFirstLine("/etc/machine-id");
  return id.empty() ? std::string("unknown") : id;
}

std::string SystemInfo::deviceModel() { return "PC"; }

std::string SystemInfo::operatingSystem() {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release;
}

// 800 x 600 stands in while no engine exists, so callers do not get a zero size.
int Screen::width() { return Engine::Exists() ? Engine::Get().device().width() : 800; }
int Screen::height() { return Engine::Exists() ? Engine::Get().device().height() : 600; }
int Screen::sleepTimeout() { return S().sleepTimeout; }

// Only NeverSleep turns the screen saver off; each other value, the initial -2 included, allows it
// again.
void Screen::setSleepTimeout(int value) {
  S().sleepTimeout = value;
  // On a desktop "never sleep" keeps the screen saver off while we run.
  if (value == NeverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

int QualitySettings::vSyncCount() { return S().vSyncCount; }
void QualitySettings::setVSyncCount(int value) { S().vSyncCount = value; }

}  // namespace orv::engine
