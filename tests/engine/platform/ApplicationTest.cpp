// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Application.h"
#include "support/TestEngine.h"

using namespace orv::engine;
using orv::test::TempDir;
using orv::test::WriteFile;

// These tests check what the engine reports about its host: battery state from a folder of small
// text files, the language from environment variables, and the data folders from settings. Each
// test first replaces the real source, with a temporary folder or its own variables, and then
// reads the static getters, so the results do not depend on the machine.
TEST(SystemInfoTest, BatteryComesFromThePowerSupplyFolder) {
  TempDir root;
  SystemInfo::SetPowerSupplyRoot(root.str());
  EXPECT_EQ(SystemInfo::batteryLevel(), -1.0f) << "no battery";
  EXPECT_EQ(SystemInfo::batteryStatus(), BatteryStatus::Unknown);

  // A mains adapter sits beside the battery, so the reader has to go by the type file and not take
  // the first folder.
  WriteFile(root / "AC/type", "Mains\n");
  WriteFile(root / "BAT0/type", "Battery\n");
  WriteFile(root / "BAT0/capacity", "57\n");
  WriteFile(root / "BAT0/status", "Discharging\n");
  EXPECT_FLOAT_EQ(SystemInfo::batteryLevel(), 0.57f);
  EXPECT_EQ(SystemInfo::batteryStatus(), BatteryStatus::Discharging);

  // An unreadable capacity gives the same -1 as no battery, while the status is still read on its
  // own.
  WriteFile(root / "BAT0/capacity", "garbage\n");
  WriteFile(root / "BAT0/status", "Not charging\n");
  EXPECT_EQ(SystemInfo::batteryLevel(), -1.0f);
  EXPECT_EQ(SystemInfo::batteryStatus(), BatteryStatus::NotCharging);
}

TEST(ApplicationTest, SystemLanguageFromTheEnvironment) {
  struct Case {
    const char* lang;
    SystemLanguage expected;
  };
  const Case cases[] = {
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional}, {"zh_HK.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},  {"en_US.UTF-8", SystemLanguage::English},
      {"C.UTF-8", SystemLanguage::English},                {"ja_JP.UTF-8", SystemLanguage::Japanese},
      {"xx_YY", SystemLanguage::Unknown},
  };
  // In the POSIX order both of these outrank LANG, so they must be gone for LANG to decide.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  for (const auto& c : cases) {
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(Application::systemLanguage(), c.expected) << c.lang;
  }
  // LANG still holds xx_YY from the last case, so Korean can come only from the override.
  Application::SetSystemLanguage(SystemLanguage::Korean);
  EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Korean) << "an override wins";
}

TEST(ApplicationTest, FoldersFromSettingsAreCreatedOnFirstRead) {
  TempDir root;
  Application::SetPaths({(root / "p").string(), (root / "s").string(), (root / "c").string(), ""});
  EXPECT_EQ(Application::persistentDataPath(), (root / "p").string());
  // The order matters: the folder is looked for only after the getter above has been called.
  EXPECT_TRUE(std::filesystem::is_directory(root / "p"));
  EXPECT_EQ(Application::temporaryCachePath(), (root / "c").string());
  EXPECT_EQ(Application::streamingAssetsPath(), (root / "s").string());
}
