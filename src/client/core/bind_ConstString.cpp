// SPDX-License-Identifier: MIT
// ConstString.Inst and its text set, for scripts that show the same texts
// as the client before them.
#include "client/core/ConstString.h"
#include "client/core/ConstString_Basic.h"
#include "luabind/Class.h"

// Registers two classes with the script layer, so that scripts can read the client's built-in
// texts. ConstString contributes only the static property Inst, while ConstString_Basic exposes
// the texts as properties and FormatGameLoading as a method to call.
ORV_LUA_BINDING(ConstString) {
  using orv::ConstString_Basic;
  orv::lua::Class<orv::ConstString>("ConstString").StaticProperty("Inst", &orv::ConstString::Inst);
  // The quoted names are what scripts write, and the member pointers beside them are what the
  // compiler checks. Renaming a C++ member therefore fails the build until its pointer is updated,
  // but changing a quoted name breaks scripts only when they run.
  orv::lua::Class<ConstString_Basic>("ConstString_Basic")
      .Property("ERRORTEXT_TITLE", &ConstString_Basic::ERRORTEXT_TITLE)
      .Property("ERRORTEXT_SYSTEM", &ConstString_Basic::ERRORTEXT_SYSTEM)
      .Property("ERRORTEXT_DOWNLOAD", &ConstString_Basic::ERRORTEXT_DOWNLOAD)
      .Property("ERRORTEXT_CONTENT_FTP", &ConstString_Basic::ERRORTEXT_CONTENT_FTP)
      .Property("ERRORTEXT_CONTENT_BINARY", &ConstString_Basic::ERRORTEXT_CONTENT_BINARY)
      .Property("ERRORTEXT_CONTENT_LUA", &ConstString_Basic::ERRORTEXT_CONTENT_LUA)
      .Property("ERRORTEXT_BUTTON", &ConstString_Basic::ERRORTEXT_BUTTON)
      .Property("ERRORTEXT_SYSTEM_EN", &ConstString_Basic::ERRORTEXT_SYSTEM_EN)
      .Property("ERRORTEXT_DOWNLOAD_EN", &ConstString_Basic::ERRORTEXT_DOWNLOAD_EN)
      .Property("ERRORTEXT_BUTTON_EN", &ConstString_Basic::ERRORTEXT_BUTTON_EN)
      .Property("CheckingVersion", &ConstString_Basic::CheckingVersion)
      .Property("GameLoading", &ConstString_Basic::GameLoading)
      .Property("LoadingTipTitle", &ConstString_Basic::LoadingTipTitle)
      .Property("LoadingTipContent", &ConstString_Basic::LoadingTipContent)
      .Property("LoadingProgressTip", &ConstString_Basic::LoadingProgressTip)
      .Property("CameraUsageTip", &ConstString_Basic::CameraUsageTip)
      .Method("FormatGameLoading", &ConstString_Basic::FormatGameLoading);
}
