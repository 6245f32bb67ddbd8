// SPDX-License-Identifier: MIT
// Build settings of the client. The fixed values of this build are
// constants; the host names, the social-login id and the script cipher key
// and IV come from the settings file (Settings.h) with the defaults below, so
// that no secret is built into the program and a studio can point the client
// at its own servers without a rebuild.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

enum class EArea : int32_t { TW = 0, CN = 1, QA_TW = 2, QA_CN = 3, Varrow = 4, OFFICE = 5, CN_Office = 6 };
enum class EVersion : int32_t { Debug = 0, Release = 1 };
enum class EPlatform : int32_t { IOS = 0, Android = 1 };
enum class EVersionForUrl : int32_t { TW = 0, CN = 1, HK = 2 };

const char* ToString(EArea v);
const char* ToString(EVersion v);
const char* ToString(EPlatform v);
const char* ToString(EVersionForUrl v);

class ProjectSetting {
 public:
  static constexpr int32_t Defalut_ScreenWidth = 800;
  static constexpr int32_t Defalut_ScreenHeigh = 600;
  static constexpr int32_t FrameRate = 30;
  static constexpr const char* ProjectName = "QDX";
  static constexpr const char* BundleVersion = "1.5.0";
  static constexpr int32_t AndroidSdkVer = 28;
  static constexpr int32_t BundleVersionCode = 136;
  static constexpr EArea Area = EArea::TW;
  static constexpr const char* ProductName = "Lumora";
  static constexpr EVersionForUrl VersionForUrl = EVersionForUrl::TW;
  static constexpr const char* Project_FTP_DirNo = "TW";
  static constexpr const char* PLATFORM_TEXT = "Android";
  static constexpr EVersion Version = EVersion::Release;

  // Settings-file values (keys in docs/SETTINGS.md). Read once, on first use.
  // [Limit: the key and IV are 16 bytes each; a settings value of another
  // length is refused with an error line and the default is used.]
  static const std::vector<uint8_t>& Project_EnCrypt_Key();  // project.encryptKey
  static const std::vector<uint8_t>& Project_EnCrypt_IV();   // project.encryptIV
  // Empty when project.encryptKey and project.encryptIV are each unset or
  // 16 bytes; otherwise what is wrong, naming the setting but never its value.
  // For tools, which must not fall back to the default.
  static std::string EnCryptSettingsProblem();
  // Only the test harness calls this (tests/support): forgets the key and IV
  // read so far, so the next use reads the settings again.
  static void ResetClassStateForTests();
  static std::string Project_FTP_Address();                  // project.ftpAddress
  static std::string Project_Upload_Address();               // project.uploadAddress
  static std::string FacebookId();                           // project.facebookId

  // Render layer numbers.
  static constexpr int32_t Layer_Default = 0;
  static constexpr int32_t Layer_TransparentFX = 1;
  static constexpr int32_t Layer_IgnoreRaycast = 2;
  static constexpr int32_t Layer_Water = 4;
  static constexpr int32_t Layer_UI = 5;
  static constexpr int32_t Layer_Floor = 8;
  static constexpr int32_t Layer_RenderTexture = 9;
  static constexpr int32_t Layer_Reflection = 10;
  static constexpr int32_t Layer_Role = 11;
  static constexpr int32_t Layer_Obstacle = 12;
  static constexpr int32_t Layer_UICamera = 13;
  static constexpr int32_t Layer_DefaultNearHide = 18;
  static constexpr int32_t Layer_DefaultFarHide = 19;
  static constexpr int32_t Layer_FloorNearHide = 20;
  static constexpr int32_t Layer_FloorFarHide = 21;
  static constexpr int32_t Layer_ObstacleNearHide = 22;
  static constexpr int32_t Layer_ObstacleFarHide = 23;
  static constexpr int32_t Layer_ObstacleInvisible = 24;
};

class BuildVerHelper {
 public:
  static constexpr int32_t BuildCount = 18;
};

}  // namespace orv
