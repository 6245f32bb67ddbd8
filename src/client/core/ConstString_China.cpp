// SPDX-License-Identifier: MIT
#include "client/core/ConstString_China.h"

namespace orv {

// The base constructor runs first, so a field not assigned here keeps its base text.
ConstString_China::ConstString_China() {
  ERRORTEXT_TITLE = "错误";
  ERRORTEXT_SYSTEM = "系統";
  ERRORTEXT_DOWNLOAD = "游戏版本不符，前往下载新版本？";
  ERRORTEXT_CONTENT_FTP = "FTP连接失败，请确认网络状况后，重新启动游戏！";
  ERRORTEXT_CONTENT_BINARY = "游戏版本不符，请重新下载！";
  ERRORTEXT_CONTENT_LUA = "找不到对应资源文件，请洽客服人员！";
  ERRORTEXT_BUTTON = "确认";
  CheckingVersion = "确认游戏版本...";
  // Keep "{0:P}" exactly: FormatGameLoading searches for it and inserts no percentage without it.
  GameLoading = "游戏载入中... {0:P}";
  LoadingTipTitle = "检查资源中";
  LoadingTipContent = "首次进入Sereth所需下载的档按量较大，请您耐心等候唷～！";
  LoadingProgressTip = "检查资源中...";
}

}  // namespace orv
