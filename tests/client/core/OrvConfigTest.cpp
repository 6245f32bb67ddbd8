// SPDX-License-Identifier: MIT
#include "client/core/OrvConfig.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "support/TestEngine.h"

using namespace orv;
using orv::engine::LogLevel;

namespace {

// Checks how the settings object turns a JSON text into its switches and what it falls back to.
// The expected values travel in one record, which a shared helper compares with the getters. The
// same record of defaults applies to members a text leaves out and to texts that cannot be parsed.
// The last case lets several threads ask for the shared instance at once.
struct Expect {
  bool play, copyParsed, loadFromStreaming, timeOutBreak;
};

void ExpectValues(const OrvConfig& c, const Expect& e) {
  EXPECT_EQ(c.PlayLoadingVideo(), e.play);
  EXPECT_FALSE(c.CopyResourceFromStreamingAsset()) << "always false in this build";
  // Guards the dereference below; a failure here leaves only this helper, and the calling test
  // goes on.
  ASSERT_TRUE(c.jsonData().has_value());
  EXPECT_EQ(c.jsonData()->CopyResourceFromStreamingAsset, e.copyParsed);
  EXPECT_EQ(c.EnableLoadFromStreaminAsset(), e.loadFromStreaming);
  EXPECT_EQ(c.EnableDownloadTimeOutBreak(), e.timeOutBreak);
}

constexpr Expect kDefaults{false, false, true, true};

TEST(OrvConfigTest, ParsesMembersByNameAndKeepsDefaultsForTheRest) {
  orv::test::ScopedLogCapture log;
  OrvConfig c;
  EXPECT_FALSE(c.jsonData().has_value());
  EXPECT_TRUE(c.EnableLoadFromStreaminAsset()) << "defaults before the first parse";

  c.Deserilize("{}");
  EXPECT_EQ(c.OriginalJson(), "{}");
  ExpectValues(c, kDefaults);

  const std::string all =
      R"({"PlayLoadingVideo": true, "CopyResourceFromStreamingAsset": true, "EnableLoadFromStreaminAsset": false,
          "EnableDownloadTimeOutBreak": false, "SomethingNew": [1, 2]})";
  c.Deserilize(all);
  EXPECT_EQ(c.OriginalJson(), all);
  ExpectValues(c, {true, true, false, false});

  // The text before this one changed every switch, so naming a single member shows that the others
  // return to their defaults instead of keeping the last result.
  c.Deserilize(R"({"EnableDownloadTimeOutBreak": false})");
  ExpectValues(c, {false, false, true, false});
  EXPECT_EQ(log.sink().Count(LogLevel::Error), 0);
}

TEST(OrvConfigTest, BadTextsGiveDefaultsAndAnEmptyOriginal) {
  struct Case {
    const char* text;
    bool logged;
  };
  const Case cases[] = {
      {"not json {", true},
      {"[true]", true},
      {R"({"PlayLoadingVideo": "yes"})", true},
      {R"({"PlayLoadingVideo": true)", true},
      {"", false},
      {"  \r\n", false},
  };
  for (const Case& k : cases) {
    orv::test::ScopedLogCapture log;
    OrvConfig c;
    // Starts from values that differ from the defaults, so that finding the defaults afterwards
    // proves the bad text replaced them.
    c.Deserilize(R"({"PlayLoadingVideo": true, "EnableLoadFromStreaminAsset": false})");
    c.Deserilize(k.text);
    EXPECT_EQ(c.OriginalJson(), "") << k.text;
    ExpectValues(c, kDefaults);
    EXPECT_EQ(log.sink().Count(LogLevel::Error) > 0, k.logged) << k.text;
  }
}

TEST(OrvConfigTest, ConcurrentFirstUsesCreateOneInstance) {
  // Sized before the threads start, so each writes its own slot without a lock; the slots are read
  // only after every join.
  std::vector<OrvConfig*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = OrvConfig::Instance(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<OrvConfig*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(OrvConfig::Instance(), seen[0]);
}

}  // namespace
