// SPDX-License-Identifier: MIT
// The Traditional-Chinese text set (see ConstString.h). Fields in declaration
// order; ConstString_China replaces the Chinese ones.
#pragma once

#include <string>

namespace orv {

class ConstString_Basic {
 public:
  ConstString_Basic();
  virtual ~ConstString_Basic() = default;

  std::string ERRORTEXT_TITLE;
  std::string ERRORTEXT_SYSTEM;
  std::string ERRORTEXT_DOWNLOAD;
  std::string ERRORTEXT_CONTENT_FTP;
  std::string ERRORTEXT_CONTENT_BINARY;
  std::string ERRORTEXT_CONTENT_LUA;
  std::string ERRORTEXT_BUTTON;
  std::string ERRORTEXT_SYSTEM_EN;
  std::string ERRORTEXT_DOWNLOAD_EN;
  std::string ERRORTEXT_BUTTON_EN;
  std::string CheckingVersion;
  // A format text with one argument "{0:P}": a fraction shown as a percentage.
  std::string GameLoading;
  std::string LoadingTipTitle;
  std::string LoadingTipContent;
  std::string LoadingProgressTip;
  std::string CameraUsageTip;

  // GameLoading with its argument filled in: FormatGameLoading(0.1234) gives
  // "遊戲載入中... 12.34 %".
  std::string FormatGameLoading(double fraction) const;

  // A fraction as .NET's "P" format writes it under the invariant culture:
  // times 100, two decimals (half away from zero), a space and "%"
  // ("12.35 %", "-5.00 %", "1,234.00 %").
  static std::string FormatPercent(double fraction);
};

}  // namespace orv
