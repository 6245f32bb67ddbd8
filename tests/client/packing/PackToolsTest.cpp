// SPDX-License-Identifier: MIT
// The content tools end to end: orv-tools pack of a generated tree, then
// orv-tools unpack of every pack, must give back the tree byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "PackTestUtil.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

// Runs the orv-tools program as a separate process and judges it by exit status, printed text and
// the files it leaves. The first test packs a generated tree, unpacks each resulting pack into one
// common folder and compares the two trees. The second covers the single-file commands, their
// error messages, and a pack that contains a refused entry. Tool starts the commands, and Tree
// turns a folder into a map that can be compared.
const std::string kTools = ORV_TOOLS_EXE;

// The output is handed over whatever the exit status, so failing commands can be checked for their
// message.
int Tool(const std::string& args, std::string* out = nullptr) {
  std::string o;
  const int rc = RunCommand(kTools + " " + args, &o);
  if (out) *out = o;
  return rc;
}

// Keys are paths relative to root, so trees in different places compare equal. Only regular files
// are recorded; an empty folder would go unnoticed.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path());
  return files;
}

TEST(PackToolsTest, PackThenUnpackReproducesTheTree) {
  TempDir tmp("orv-packtools");
  const fs::path src = tmp / "src", out = tmp / "out", back = tmp / "back";
  // Nested folders, a ".txt" below Z_AssetsBundleData/, one 25,000,000-byte
  // file, many small files, and files directly in the root.
  Bytes huge = TextLike(15000000, 1);
  const Bytes noise = RandomBytes(10000000, 2);
  huge.insert(huge.end(), noise.begin(), noise.end());
  WriteFile(src / "Big/huge.bin", ToString(huge));
  WriteFile(src / "Z_AssetsBundleData/Txt/list.txt", "a|b|c\n");
  WriteFile(src / "Z_AssetsBundleData/Bundle/map/m01", ToString(TextLike(200000, 3)));
  for (int i = 0; i < 400; ++i) {
    // The remainders by 7 and 3 spread the files over 21 folders, while i itself keeps the names
    // unique. Every fifth file ends in .txt.
    const fs::path p = src / "Bundle" / ("d" + std::to_string(i % 7)) / ("e" + std::to_string(i % 3)) /
                       ("f" + std::to_string(i) + (i % 5 == 0 ? ".txt" : ".ab"));
    // Odd files compress well and even ones do not. File 0 has size 0, so an empty .txt is covered
    // as well as empty.ab below.
    WriteFile(p, ToString(i % 2 ? TextLike(static_cast<size_t>(i * 37), i) : RandomBytes(static_cast<size_t>(i * 11), i)));
  }
  WriteFile(src / "Bundle/empty.ab", "");
  WriteFile(src / "root.bin", "root file");
  WriteFile(src / "角色.txt", "名字");

  std::string log;
  ASSERT_EQ(Tool("pack " + src.string() + " --out " + out.string(), &log), 0) << log;
  int packs = 0;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (e.path().extension() != ".zfp") continue;
    ++packs;
    EXPECT_TRUE(fs::exists(fs::path(e.path()).replace_extension(".txt"))) << e.path();
    // The packs share one target folder, so together they must rebuild the tree without
    // overwriting each other's files.
    ASSERT_EQ(Tool("unpack " + e.path().string() + " " + back.string(), &log), 0) << e.path() << log;
  }
  EXPECT_GE(packs, 4);
  EXPECT_TRUE(fs::exists(out / "Big/Big001.zfp"));
  const auto want = Tree(src), got = Tree(back);
  // The loop below finds missing or changed files; only this count catches extra ones.
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [name, content] : want) {
    auto it = got.find(name);
    ASSERT_NE(it, got.end()) << name << " missing";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the contents, which for huge.bin
    // are 25,000,000 bytes.
    EXPECT_TRUE(it->second == content) << name << " differs";
  }
}

TEST(PackToolsTest, SmallCommandsAndTheirErrors) {
  TempDir tmp("orv-tools");
  WriteFile(tmp / "n.txt", "123456789");
  std::string out;
  ASSERT_EQ(Tool("crc " + (tmp / "n.txt").string(), &out), 0) << out;
  // This is 0xCBF43926 in decimal, the standard CRC-32 check value for the text "123456789".
  EXPECT_EQ(out, "3421780262\n");

  const Bytes data = TextLike(3000000, 4);
  WriteFile(tmp / "d.bin", ToString(data));
  for (const std::string codec : {"lz4", "zlib"}) {
    ASSERT_EQ(Tool(codec + " compress " + (tmp / "d.bin").string() + " " + (tmp / "d.c").string(), &out), 0) << out;
    ASSERT_EQ(Tool(codec + " decompress " + (tmp / "d.c").string() + " " + (tmp / "d.back").string(), &out), 0) << out;
    EXPECT_EQ(ReadFile(tmp / "d.back"), ToString(data)) << codec;
    // Garbage in: an error, a failing exit status, and the old output kept.
    WriteFile(tmp / "junk", "\x05\x10\x05junk-junk");
    EXPECT_NE(Tool(codec + " decompress " + (tmp / "junk").string() + " " + (tmp / "d.back").string(), &out), 0);
    EXPECT_NE(out.find("cannot decompress"), std::string::npos) << out;
    // d.back still holds the good result from the step above, so this shows that a failed
    // decompression doesn't touch an existing output.
    EXPECT_EQ(ReadFile(tmp / "d.back"), ToString(data)) << codec;
  }

  EXPECT_NE(Tool("crc " + (tmp / "missing").string(), &out), 0);
  EXPECT_NE(out.find("cannot open"), std::string::npos) << out;
  EXPECT_NE(Tool("unpack " + (tmp / "missing.zfp").string() + " " + (tmp / "u").string(), &out), 0);
  EXPECT_NE(Tool("pack " + (tmp / "missing").string(), &out), 0);
  EXPECT_NE(out.find("is not a folder"), std::string::npos) << out;
  for (const char* cmd : {"pack", "unpack", "lz4", "zlib", "crc"}) EXPECT_EQ(Tool(std::string(cmd) + " --help"), 0) << cmd;

  // A pack with a refused entry: the rest is unpacked, the exit status says it was not all.
  WriteFile(tmp / "evil.zfp", ToString(MakePack({{"../evil", ToBytes("x")}, {"good", ToBytes("g")}})));
  // A refused entry doesn't stop the unpacking: "good" is still written, and status 1 reports that
  // something was left out.
  EXPECT_EQ(Tool("unpack " + (tmp / "evil.zfp").string() + " " + (tmp / "u").string(), &out), 1);
  EXPECT_NE(out.find("ReadFile refused unsafe entry name!! file:../evil"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(tmp / "u/good"), "g");
  // From the target folder u, "../evil" would land exactly here.
  EXPECT_FALSE(fs::exists(tmp / "evil"));
}

}  // namespace
