// SPDX-License-Identifier: MIT
// The build settings scripts read. The script cipher key and IV are not
// among them: they are secrets of the loader, not values for game logic.
#include "client/core/ProjectSetting.h"
#include "luabind/Class.h"

namespace {
// Hands the build settings to the scripts as one ProjectSetting class and two enums, EArea and
// EVersion. Most entries are registered as constants, so their values are passed when the binding
// runs. The two addresses are registered as functions instead: the small wrappers here call
// ProjectSetting and return the result as std::string, the form the binding takes them in. Nothing
// here can be changed from a script through a setter, since none is registered.
std::string FtpAddress() { return orv::ProjectSetting::Project_FTP_Address(); }
std::string UploadAddress() { return orv::ProjectSetting::Project_Upload_Address(); }
}  // namespace

ORV_LUA_BINDING(ProjectSetting) {
  using orv::ProjectSetting;
  // The strings are the names scripts use and are matched to the C++ enumerators by hand. A new
  // EArea value stays unknown to scripts until it gets a pair here.
  orv::lua::Enum<orv::EArea>("EArea", {{"TW", orv::EArea::TW}, {"CN", orv::EArea::CN}, {"QA_TW", orv::EArea::QA_TW},
                                       {"QA_CN", orv::EArea::QA_CN}, {"Varrow", orv::EArea::Varrow},
                                       {"OFFICE", orv::EArea::OFFICE}, {"CN_Office", orv::EArea::CN_Office}});
  orv::lua::Enum<orv::EVersion>("EVersion", {{"Debug", orv::EVersion::Debug}, {"Release", orv::EVersion::Release}});
  // The keys repeat the C++ member names letter for letter, Defalut_ScreenHeigh included, so
  // respelling one breaks the scripts that read it. Area and Version are enum values in C++; the
  // casts pass them on as plain numbers rather than as EArea or EVersion values.
  orv::lua::Class<ProjectSetting>("ProjectSetting")
      .Constant("Defalut_ScreenWidth", ProjectSetting::Defalut_ScreenWidth)
      .Constant("Defalut_ScreenHeigh", ProjectSetting::Defalut_ScreenHeigh)
      .Constant("FrameRate", ProjectSetting::FrameRate)
      .Constant("ProjectName", ProjectSetting::ProjectName)
      .Constant("BundleVersion", ProjectSetting::BundleVersion)
      .Constant("AndroidSdkVer", ProjectSetting::AndroidSdkVer)
      .Constant("BundleVersionCode", ProjectSetting::BundleVersionCode)
      .Constant("Area", static_cast<double>(ProjectSetting::Area))
      .Constant("ProductName", ProjectSetting::ProductName)
      .Constant("Project_FTP_DirNo", ProjectSetting::Project_FTP_DirNo)
      .Constant("PLATFORM_TEXT", ProjectSetting::PLATFORM_TEXT)
      .Constant("Version", static_cast<double>(ProjectSetting::Version))
      .StaticProperty("Project_FTP_Address", &FtpAddress)
      .StaticProperty("Project_Upload_Address", &UploadAddress)
      .Constant("Layer_Default", ProjectSetting::Layer_Default)
      .Constant("Layer_TransparentFX", ProjectSetting::Layer_TransparentFX)
      .Constant("Layer_IgnoreRaycast", ProjectSetting::Layer_IgnoreRaycast)
      .Constant("Layer_Water", ProjectSetting::Layer_Water)
      .Constant("Layer_UI", ProjectSetting::Layer_UI)
      .Constant("Layer_Floor", ProjectSetting::Layer_Floor)
      .Constant("Layer_RenderTexture", ProjectSetting::Layer_RenderTexture)
      .Constant("Layer_Reflection", ProjectSetting::Layer_Reflection)
      .Constant("Layer_Role", ProjectSetting::Layer_Role)
      .Constant("Layer_Obstacle", ProjectSetting::Layer_Obstacle)
      .Constant("Layer_UICamera", ProjectSetting::Layer_UICamera)
      .Constant("Layer_DefaultNearHide", ProjectSetting::Layer_DefaultNearHide)
      .Constant("Layer_DefaultFarHide", ProjectSetting::Layer_DefaultFarHide)
      .Constant("Layer_FloorNearHide", ProjectSetting::Layer_FloorNearHide)
      .Constant("Layer_FloorFarHide", ProjectSetting::Layer_FloorFarHide)
      .Constant("Layer_ObstacleNearHide", ProjectSetting::Layer_ObstacleNearHide)
      .Constant("Layer_ObstacleFarHide", ProjectSetting::Layer_ObstacleFarHide)
      .Constant("Layer_ObstacleInvisible", ProjectSetting::Layer_ObstacleInvisible);
}
