// SPDX-License-Identifier: MIT
// Application-wide values the client reads from its engine: the data
// folders, the system language, battery and network state, screen and
// quality settings, and the request to quit.
//
// Folders come from the app's settings (SetPaths); unset ones default to the
// XDG locations: persistent data in $XDG_DATA_HOME/orv (~/.local/share/orv),
// the temporary cache in $XDG_CACHE_HOME/orv (~/.cache/orv), and the
// streaming assets in ./StreamingAssets.
#pragma once

#include <string>

namespace orv::engine {

enum class SystemLanguage {
  Unknown, English, Chinese, ChineseSimplified, ChineseTraditional, Japanese, Korean, Thai, French,
  German, Spanish, Portuguese, Russian, Italian, Vietnamese, Indonesian,
};
const char* SystemLanguageName(SystemLanguage l);

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };
enum class BatteryStatus { Unknown = 0, Charging = 1, Discharging = 2, NotCharging = 3, Full = 4 };

struct ApplicationPaths {
  std::string persistentDataPath;
  std::string streamingAssetsPath;
  std::string temporaryCachePath;
  std::string dataPath;
};

class Application {
 public:
  // Empty fields keep their defaults. Folders are created when first read.
  static void SetPaths(const ApplicationPaths& paths);
  static std::string persistentDataPath();
  static std::string streamingAssetsPath();
  static std::string temporaryCachePath();
  static std::string dataPath();

  static SystemLanguage systemLanguage();
  // Overrides what the environment (LANG / LC_ALL) says; Unknown clears.
  static void SetSystemLanguage(SystemLanguage l);
  static NetworkReachability internetReachability();
  static void SetInternetReachabilityOverride(int value);  // < 0 clears

  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
  static void Quit();
  static bool isPlaying() { return true; }
  static bool isMobilePlatform() { return false; }
  static std::string platformName() { return "LinuxPlayer"; }
  static std::string version();
  static void SetVersion(std::string v);
};

class SystemInfo {
 public:
  // 0..1, or -1 when the machine has no battery.
  static float batteryLevel();
  static BatteryStatus batteryStatus();
  // Reads from this folder instead of /sys/class/power_supply (tests).
  static void SetPowerSupplyRoot(std::string root);
  static std::string deviceUniqueIdentifier();
  static std::string deviceModel();
  static std::string operatingSystem();
};

class Screen {
 public:
  static constexpr int NeverSleep = -1;
  static int width();
  static int height();
  static int sleepTimeout();
  static void setSleepTimeout(int value);
  static float dpi() { return 96.0f; }
};

class QualitySettings {
 public:
  static int vSyncCount();
  static void setVSyncCount(int value);
};

}  // namespace orv::engine
