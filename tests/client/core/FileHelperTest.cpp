// SPDX-License-Identifier: MIT
#include "client/core/FileHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace std::string_literals;

#include "client/core/CommonUtils.h"
#include "client/core/DirectoryHelper.h"
#include "support/TestEngine.h"

using namespace orv;
using orv::engine::LogLevel;
using orv::test::ReadFile;
using orv::test::TempDir;
using orv::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Exercises the file and directory helpers against real files in a temporary folder that each case
// makes for itself. Content is written through the helper and compared with the raw bytes on disk,
// or planted raw and read back, so a matching mistake in writer and reader cannot hide. Failed
// reads are expected to give an empty result and failed writes false, with the path in the error
// log.
TEST(FileHelperTest, TextRoundTripsInBothEncodingsAndByteOrderMarksAreDropped) {
  TempDir dir;
  const std::string p = (dir / "t.txt").string();
  ASSERT_TRUE(FileHelper::WriteAllText(p, "資源|ABC|12"));
  EXPECT_EQ(ReadFile(p), "資源|ABC|12") << "UTF-8 without a byte order mark";
  ASSERT_TRUE(FileHelper::WriteAllText(p, "資源", FileHelper::Encoding::Unicode));
  // UTF-16 little-endian without a mark: U+8CC7 becomes C7 8C and U+6E90 becomes 90 6E.
  EXPECT_EQ(ReadFile(p), "\xC7\x8C\x90\x6E");
  EXPECT_EQ(FileHelper::ReadAllText(p, FileHelper::Encoding::Unicode), "資源");

  WriteFile(p, "\xEF\xBB\xBFhello");
  EXPECT_EQ(FileHelper::ReadAllText(p), "hello");
  // The s suffix keeps the embedded zero bytes, where a plain literal would end after the h. The
  // FF FE mark selects UTF-16 although the read names no encoding.
  WriteFile(p, "\xFF\xFEh\0i\0"s);
  EXPECT_EQ(FileHelper::ReadAllText(p), "hi");
}

TEST(FileHelperTest, LinesSplitAtEveryLineBreakKind) {
  TempDir dir;
  const std::string p = (dir / "l.txt").string();
  // A CR LF pair is one break, and a lone CR or LF is one too. The empty line between two breaks
  // is kept, but the final break adds no sixth line.
  WriteFile(p, "a\r\nb\rc\n\nd\n");
  EXPECT_EQ(FileHelper::ReadAllLines(p), (std::vector<std::string>{"a", "b", "c", "", "d"}));
  ASSERT_TRUE(FileHelper::WriteAllLines(p, {"x", "y"}));
  EXPECT_EQ(ReadFile(p), "x\ny\n");
  // The z gets a line of its own only because WriteAllLines also ends the last line with a break.
  ASSERT_TRUE(FileHelper::AppendText(p, "z"));
  EXPECT_EQ(FileHelper::ReadAllLines(p), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(FileHelperTest, BytesDigestAndMoves) {
  TempDir dir;
  const std::string a = (dir / "a.bin").string(), b = (dir / "b.bin").string();
  const std::vector<uint8_t> bytes{0, 1, 2, 255};
  ASSERT_TRUE(FileHelper::WriteAllBytes(a, bytes));
  EXPECT_EQ(FileHelper::ReadAllBytes(a), bytes);
  EXPECT_EQ(CommonUtils::ToHexUpper(FileHelper::GetMD5(a).data(), 16), CommonUtils::MD5(bytes));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1) << "no temporary file left";

  EXPECT_TRUE(FileHelper::Move(a, b));
  EXPECT_FALSE(FileHelper::Exists(a));
  EXPECT_TRUE(FileHelper::Exists(b));
  // The first move took this file away. Without a new source the second move would fail for that
  // reason and prove nothing about the existing target.
  WriteFile(a, "other");
  orv::test::ScopedLogCapture log;
  EXPECT_FALSE(FileHelper::Move(a, b)) << "never onto an existing file";
  EXPECT_EQ(FileHelper::ReadAllBytes(b), bytes);
  EXPECT_FALSE(FileHelper::Exists(dir.str()));
}

TEST(FileHelperTest, FailuresAreLoggedAndNeutral) {
  TempDir dir;
  orv::test::ScopedLogCapture log;
  const std::string missing = (dir / "missing.txt").string();
  EXPECT_EQ(FileHelper::ReadAllText(missing), "");
  EXPECT_TRUE(FileHelper::ReadAllBytes(missing).empty());
  EXPECT_TRUE(FileHelper::GetMD5(missing).empty());
  EXPECT_FALSE(FileHelper::Open(missing).is_open());
  EXPECT_FALSE(FileHelper::WriteAllText((dir / "no/such/folder/x.txt").string(), "x"));
  EXPECT_TRUE(log.sink().Contains(LogLevel::Error, missing));
}

TEST(DirectoryHelperTest, GetFilesWalksEverySubFolder) {
  TempDir dir;
  const std::string root = (dir / "r").string();
  EXPECT_TRUE(DirectoryHelper::CreateDirectory(root + "/x/y"));
  // Creating a folder that is already there still counts as success.
  EXPECT_TRUE(DirectoryHelper::CreateDirectory(root + "/x/y"));
  WriteFile(dir / "r/top.txt", "1");
  WriteFile(dir / "r/x/y/deep", "2");
  EXPECT_EQ(DirectoryHelper::GetFiles(root), (std::vector<std::string>{root + "/top.txt", root + "/x/y/deep"}));
  EXPECT_TRUE(DirectoryHelper::Exists(root + "/x"));
  EXPECT_FALSE(DirectoryHelper::Exists(root + "/top.txt"));
  orv::test::ScopedLogCapture log;
  EXPECT_TRUE(DirectoryHelper::GetFiles(root + "/none").empty());
  EXPECT_FALSE(DirectoryHelper::GetCurrentDirectory().empty());
}

}  // namespace
