// SPDX-License-Identifier: MIT
#include "client/packing/RMSPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "PackTestUtil.h"
#include "client/packing/ZPackHeader.h"

using namespace orv;
using namespace orv::test;
using orv::engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// The tests cover the packer from the inside out: how files are grouped, how entries are named, a
// whole tree, and the export of one prepared group. Packs are read back through ZPackHeader, so
// written and read formats are checked together.
class RMSPackerTest : public EngineTest {
 protected:
  std::string P(const std::string& rel) { return (folders().root() / rel).string(); }
  // A file of `size` bytes that takes no disk space.
  std::string Sparse(const std::string& rel, uintmax_t size) {
    // The file is created empty and then stretched, which lets the size limits be tested with tens
    // of megabytes without writing them.
    WriteFile(P(rel), "");
    fs::resize_file(P(rel), size);
    return P(rel);
  }
  // Gives the entry names in record order. A header that cannot be read yields an empty list, so
  // the caller's comparison fails with a readable message instead of a crash.
  static std::vector<std::string> Names(const Bytes& pack) {
    ZPackHeader h;
    std::vector<ZFileInfo> records;
    std::vector<std::string> names;
    if (!h.ReadInfos(pack, 0, static_cast<int64_t>(pack.size()), records)) return names;
    for (const auto& r : records) names.push_back(r.name);
    return names;
  }
};

TEST_F(RMSPackerTest, GroupingBySizeAndRecordBudget) {
  const std::string root = P("src") + "/";
  using Packs = std::vector<std::vector<std::string>>;
  {
    const auto big = Sparse("src/big", 25000000), small = Sparse("src/small", 1000);
    // The small file is passed first, yet the large one's pack is expected first, so the order of
    // packs does not simply follow the input.
    EXPECT_EQ(RMSPacker::GroupFiles({small, big}, root), (Packs{{big}, {small}})) << "a large file is packed alone";
  }
  {
    // Two files of 12000000 bytes make 24000000, too much for one pack. With three, the last must
    // not join the second: that would happen if the file that opens a pack were left out of its
    // running size.
    const auto a = Sparse("src/a", 12000000), b = Sparse("src/b", 12000000), c = Sparse("src/c", 12000000);
    EXPECT_EQ(RMSPacker::GroupFiles({a, b}, root), (Packs{{a}, {b}}));
    EXPECT_EQ(RMSPacker::GroupFiles({a, b, c}, root), (Packs{{a}, {b}, {c}})) << "the opening file counts";
  }
  {
    const auto keep = Sparse("src/k.bin", 10);
    const Packs want{{keep}};
    // Files ending in .meta or .manifest, the AssetsBundles_ANDROID file and a path that does not
    // exist are all dropped without a pack of their own.
    EXPECT_EQ(RMSPacker::GroupFiles({Sparse("src/x.meta", 1), Sparse("src/y.manifest", 1),
                                     Sparse("src/AssetsBundles_ANDROID", 1), keep, P("src/missing")},
                                    root),
              want);
  }
  {
    // Records of 10 + 1000 bytes: 20 fit in 20379 bytes, the 21st opens a pack.
    std::vector<std::string> files;
    // 45 files split as 20 + 20 + 5: 20 records take 20 * 1010 = 20200 bytes, and a 21st would
    // make 21210, over 20379. Each file holds a single byte, so the data size plays no part.
    for (int i = 0; i < 45; ++i) {
      // 1000 bytes in components short enough for the file system.
      std::string name = std::to_string(100 + i) + "/";
      // The number and its slash take 4 characters and the four folders 4 * 241 = 964, which
      // leaves 32 for the file name to reach 1000. Counting from 100 keeps every number three
      // digits long.
      for (int d = 0; d < 4; ++d) name += std::string(240, 'd') + "/";
      name += std::string(1000 - name.size(), 'n');
      files.push_back(Sparse("src/" + name, 1));
    }
    const Packs packs = RMSPacker::GroupFiles(files, root);
    ASSERT_EQ(packs.size(), 3u);
    EXPECT_EQ(packs[0].size(), 20u);
    EXPECT_EQ(packs[1].size(), 20u);
    EXPECT_EQ(packs[2].size(), 5u);
    EXPECT_EQ(RMSPacker::GetSavedSize(files[0], root), 1010);
  }
}

TEST_F(RMSPackerTest, EntryNames) {
  // Backslashes become slashes and the root is removed once, at the front, so out/out/x keeps its
  // second out. A .txt file below a Z_AssetsBundleData folder is cut back to the last folder of
  // that exact name; a .bin file there, or a folder that merely ends in the name, keeps the full
  // path.
  const struct {
    const char* file;
    const char* root;
    const char* name;
  } cases[] = {
      {"out/A/x.bin", "out/", "A/x.bin"},
      {"out\\A\\x.bin", "out/", "A/x.bin"},
      {"out/A/x.txt", "out/", "A/x.txt"},
      {"out/A/Z_AssetsBundleData/t/x.txt", "out/", "Z_AssetsBundleData/t/x.txt"},
      {"out/Z_AssetsBundleData/a/Z_AssetsBundleData/x.txt", "out/", "Z_AssetsBundleData/x.txt"},
      {"out/A/XZ_AssetsBundleData/x.txt", "out/", "A/XZ_AssetsBundleData/x.txt"},
      {"out/A/Z_AssetsBundleData/x.bin", "out/", "A/Z_AssetsBundleData/x.bin"},
      {"out/out/x", "out/", "out/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(RMSPacker::GetEntryName(c.file, c.root), c.name) << c.file;
}

TEST_F(RMSPackerTest, PacksListsAndNamingOfATree) {
  const std::string src = P("src");
  WriteFile(src + "/A/x.bin", "x");
  WriteFile(src + "/A/sub/y.bin", "yy");
  WriteFile(src + "/A/x.bin.meta", "meta");
  WriteFile(src + "/Z_AssetsBundleData/Txt/list.txt", "list");
  WriteFile(src + "/skipme/q.bin", "q");
  WriteFile(src + "/root.bin", "r");
  const std::string out = P("out");  // no trailing "/": one is added
  const auto report = RMSPacker::PackBasePackage(src, out, {"skipme"});
  // One pack each for A, Z_AssetsBundleData and the files directly in the source folder. Of the
  // six files, x.bin.meta is filtered out and skipme is excluded by name, which leaves four.
  EXPECT_EQ(report.packs, 3);
  EXPECT_EQ(report.files, 4);
  EXPECT_EQ(report.errors, 0);

  auto names = Names(ToBytes(ReadFile(out + "/A/A001.zfp")));
  // Folder iteration has no fixed order, so the names are sorted here, and the list file below is
  // accepted in either order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A/sub/y.bin", "A/x.bin"}));
  std::string list = ReadFile(out + "/A/A001.txt");
  EXPECT_TRUE(list == src + "/A/x.bin\n" + src + "/A/sub/y.bin\n" || list == src + "/A/sub/y.bin\n" + src + "/A/x.bin\n")
      << list;

  EXPECT_EQ(Names(ToBytes(ReadFile(out + "/Z_AssetsBundleData/Z_AssetsBundleData001.zfp"))),
            std::vector<std::string>{"Z_AssetsBundleData/Txt/list.txt"});
  EXPECT_TRUE(log().Contains(LogLevel::Log, "ZSourceData File:Z_AssetsBundleData/Txt/list.txt"));
  // Files directly in the source folder belong to a group with an empty name, which is why the
  // path has a double slash and the pack is called just 001.
  EXPECT_EQ(Names(ToBytes(ReadFile(out + "//001.zfp"))), std::vector<std::string>{"root.bin"});
  EXPECT_EQ(ReadFile(out + "//001.txt"), src + "/root.bin\n");
  EXPECT_FALSE(fs::exists(out + "/skipme"));
}

// Paths that no user, root included, can read as a file: a folder and a
// dangling link where the pack expects files.
TEST_F(RMSPackerTest, AnUnreadableFileIsLoggedAndLeftOut) {
  const std::string src = P("src"), out = P("out") + "/";
  WriteFile(src + "/B/ok.bin", "ok");
  fs::create_directories(src + "/B/folder.bin");
  fs::create_symlink(src + "/B/nowhere", src + "/B/dangling.bin");
  // Calls the export directly with a prepared group, because GroupFiles would already drop a path
  // that does not exist. The good file stands between two bad ones, so a failure must neither stop
  // the loop nor leave a record behind.
  const auto report = RMSPacker::ExportBundleData(
      {{src + "/B/folder.bin", src + "/B/ok.bin", src + "/B/dangling.bin"}}, out, "B", src + "/");
  EXPECT_EQ(report.errors, 2);
  EXPECT_EQ(report.files, 1);
  for (const char* bad : {"/B/folder.bin", "/B/dangling.bin"})
    EXPECT_TRUE(log().Contains(LogLevel::Error, src + bad + " Export Editor Error")) << bad;
  EXPECT_EQ(Names(ToBytes(ReadFile(out + "B001.zfp"))), std::vector<std::string>{"B/ok.bin"});
  // The list must match the pack: a file that was left out of the pack may not appear here either.
  EXPECT_EQ(ReadFile(out + "B001.txt"), src + "/B/ok.bin\n");
}

}  // namespace
