// SPDX-License-Identifier: MIT
// The percentage follows .NET's "P" format as the original client wrote it
// (invariant culture, the .NET Framework way of rounding): the fraction is
// taken to 15 significant digits, multiplied by 100 in decimal, rounded to two
// decimals half away from zero and written "n %" with "," between groups of
// three. So 0.12345 gives "12.35 %" and 0.5 gives "50.00 %".
#include "client/core/ConstString_Basic.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orv {

ConstString_Basic::ConstString_Basic()
    : ERRORTEXT_TITLE("錯誤"),
      ERRORTEXT_SYSTEM("系統"),
      ERRORTEXT_DOWNLOAD("遊戲版本不符，前往下載新版本？"),
      ERRORTEXT_CONTENT_FTP("FTP連接失敗，請確認網路狀況後，重新啟動遊戲！"),
      ERRORTEXT_CONTENT_BINARY("遊戲版本不符，請重新下載！"),
      ERRORTEXT_CONTENT_LUA("找不到對應資源檔，請洽客服人員！"),
      ERRORTEXT_BUTTON("確定"),
      ERRORTEXT_SYSTEM_EN("System"),
      ERRORTEXT_DOWNLOAD_EN("Game vision not matched, go to download new vision?"),
      ERRORTEXT_BUTTON_EN("Confirm"),
      CheckingVersion("確認遊戲版本..."),
      GameLoading("遊戲載入中... {0:P}"),
      LoadingTipTitle("檢查資源中"),
      LoadingTipContent("首次進入Lumora所需下載的檔案量較大，請你耐心等候唷~!"),
      LoadingProgressTip("檢查資源中..."),
      CameraUsageTip("您可以使用相機自行拍攝背景") {}

std::string ConstString_Basic::FormatPercent(double fraction) {
  if (std::isnan(fraction)) return "NaN";
  if (std::isinf(fraction)) return fraction > 0 ? "Infinity" : "-Infinity";
  // 15 significant digits: d.dddddddddddddde±x
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(fraction));
  std::string digits(1, buf[0]);
  digits.append(buf + 2, 14);
  const int exp = std::atoi(std::strchr(buf, 'e') + 1);
  // fraction * 100 * 100 = digits * 10^(exp - 10); round that to an integer
  // count of hundredths of a percent.
  const int shift = exp - 10;
  std::string hundredths;
  if (shift >= 0) {
    hundredths = digits + std::string(static_cast<size_t>(shift), '0');
  } else {
    const int keep = 15 + shift;
    if (keep < 0) {
      hundredths = "0";
    } else {
      hundredths = keep == 0 ? "0" : digits.substr(0, static_cast<size_t>(keep));
      if (digits[static_cast<size_t>(keep)] >= '5') {  // half away from zero, with carry
        int i = static_cast<int>(hundredths.size()) - 1;
        for (; i >= 0 && hundredths[static_cast<size_t>(i)] == '9'; --i) hundredths[static_cast<size_t>(i)] = '0';
        if (i < 0)
          hundredths.insert(hundredths.begin(), '1');
        else
          ++hundredths[static_cast<size_t>(i)];
      }
    }
  }
  const size_t nz = hundredths.find_first_not_of('0');
  hundredths = nz == std::string::npos ? "0" : hundredths.substr(nz);
  const bool zero = hundredths == "0";
  if (hundredths.size() < 3) hundredths.insert(0, 3 - hundredths.size(), '0');
  const std::string whole = hundredths.substr(0, hundredths.size() - 2);
  std::string out = (fraction < 0 && !zero) ? "-" : "";
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  out += '.';
  out += hundredths.substr(hundredths.size() - 2);
  out += " %";
  return out;
}

std::string ConstString_Basic::FormatGameLoading(double fraction) const {
  std::string out = GameLoading;
  const size_t at = out.find("{0:P}");
  if (at != std::string::npos) out.replace(at, 5, FormatPercent(fraction));
  return out;
}

}  // namespace orv
