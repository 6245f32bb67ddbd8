// SPDX-License-Identifier: MIT
#include "client/core/ConstString.h"

#include <gtest/gtest.h>

#include "client/core/ConstString_China.h"

using namespace orv;

namespace {

// Pins down the client's fixed texts in two sets: the shared instance, which carries traditional
// Chinese, and a subclass that swaps some of them for simplified ones. The cases compare single
// members of the two, then check the percentage writer whose result ends the loading line.
TEST(ConstStringTest, InstIsCreatedOnceAsTheTraditionalSet) {
  ConstString_Basic* a = ConstString::Inst();
  EXPECT_EQ(ConstString::Inst(), a);
  EXPECT_EQ(dynamic_cast<ConstString_China*>(a), nullptr);
  EXPECT_EQ(a->ERRORTEXT_BUTTON, "確定");
  EXPECT_EQ(a->GameLoading, "遊戲載入中... {0:P}");
}

TEST(ConstStringTest, ChinaReplacesTheChineseTextsOnly) {
  ConstString_China c;
  ConstString_Basic b;
  EXPECT_EQ(c.ERRORTEXT_BUTTON, "确认");
  EXPECT_EQ(c.LoadingTipContent, "首次进入Sereth所需下载的档按量较大，请您耐心等候唷～！");
  EXPECT_EQ(c.ERRORTEXT_SYSTEM, "系統");
  EXPECT_EQ(c.ERRORTEXT_DOWNLOAD_EN, b.ERRORTEXT_DOWNLOAD_EN);
  EXPECT_EQ(c.ERRORTEXT_SYSTEM_EN, "System");
  EXPECT_EQ(c.ERRORTEXT_BUTTON_EN, "Confirm");
  EXPECT_EQ(c.CameraUsageTip, b.CameraUsageTip);
  EXPECT_EQ(c.FormatGameLoading(0.5), "游戏载入中... 50.00 %");
}

TEST(ConstStringTest, PercentIsWrittenAsDotNetPFormat) {
  // Halves round away from zero on the decimal digits: 0.00125 is 0.125 percent and gives 0.13,
  // not 0.12. Thousands are grouped, and a negative value that rounds to zero loses its sign.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.00 %"},     {0.5, "50.00 %"},     {1.0, "100.00 %"},      {0.12345, "12.35 %"},
      {0.00125, "0.13 %"}, {0.02675, "2.68 %"},  {0.99999, "100.00 %"},  {12.345, "1,234.50 %"},
      {-0.05, "-5.00 %"},  {-0.00001, "0.00 %"}, {1e-20, "0.00 %"},      {0.000049, "0.00 %"},
  };
  for (auto [v, text] : cases) EXPECT_EQ(ConstString_Basic::FormatPercent(v), text) << v;
  EXPECT_EQ(ConstString::Inst()->FormatGameLoading(0.1234), "遊戲載入中... 12.34 %");
}

}  // namespace
