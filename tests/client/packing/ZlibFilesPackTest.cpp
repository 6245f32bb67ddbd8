// SPDX-License-Identifier: MIT
#include "client/packing/ZlibFilesPack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PackTestUtil.h"
#include "client/packing/CompressManager.h"
#include "client/packing/ZPackHeader.h"

using namespace orv;
using namespace orv::test;
namespace fs = std::filesystem;

namespace {

// Builds small packs in memory or on disk and reads their header fields back at fixed offsets. A
// header holds a 32-bit header size and a 32-bit entry count, then for each entry a 16-bit name
// length, the name bytes, the compressed size and the raw size; compressed data follow it. The
// later tests hand the parser partial or altered copies: a range that does not cover the header
// gives no result, while contradictory fields throw.
int32_t Int32At(const Bytes& b, size_t at) { return ZlibFilesPack::readint(b, at); }

TEST(ZlibFilesPackTest, HeaderLayout) {
  EXPECT_EQ(MakePack({}), (Bytes{8, 0, 0, 0, 0, 0, 0, 0}));

  const Bytes content = ToBytes("hello, pack");
  const Bytes p = MakePack({{"a.txt", content}});
  EXPECT_EQ(Int32At(p, 0), 23) << "8 + a record of 10 + 5";
  EXPECT_EQ(Int32At(p, 4), 1);
  EXPECT_EQ(Bytes(p.begin() + 8, p.begin() + 15), (Bytes{5, 0, 'a', '.', 't', 'x', 't'}));
  // The sizes sit behind the name: 8 + 2 + 5 = 15 for the compressed size and 19 for the raw one,
  // so the header ends at 23.
  const int32_t cmpSize = Int32At(p, 15);
  EXPECT_EQ(Int32At(p, 19), static_cast<int32_t>(content.size()));
  ASSERT_EQ(p.size(), 23u + static_cast<size_t>(cmpSize));
  EXPECT_EQ(CompressManager::Decompress(std::span(p).subspan(23)), content) << "the entry's data start at infosSize";

  // Names count UTF-8 bytes: three per Chinese character.
  const std::string cjk = "角色/地圖.txt";
  ASSERT_EQ(cjk.size(), 17u);
  const Bytes q = MakePack({{cjk, ToBytes("x")}, {"b", {}}});
  EXPECT_EQ(Int32At(q, 0), 8 + (10 + 17) + (10 + 1));
  EXPECT_EQ(ZlibFilesPack::readword(q, 8), 17);
  size_t off = 8;
  EXPECT_EQ(ZlibFilesPack::readstr(q, off), cjk);
  // The cursor moves past the length field and the name, 8 + 2 + 17 = 27; the 27 of getsavedsize
  // below is a whole record, 10 + 17.
  EXPECT_EQ(off, 27u);
  ZFileInfo info;
  info.name = cjk;
  EXPECT_EQ(info.getsavedsize(), 27);
}

TEST(ZlibFilesPackTest, HeaderLimitIs20480Bytes) {
  TempDir dir;
  const auto path = (dir / "p.zfp").string();
  // Two records: 8 + 2 * 10 + names = header size.
  auto pack = [&](size_t headerSize) {
    // 28 is the fixed part, 8 + 2 * 10. The second name takes an odd byte: 20481 leaves 20453,
    // split into 10226 and 10227.
    const size_t names = headerSize - 28;
    std::vector<ZSourceData> src(2);
    src[0].name = std::string(names / 2, 'a');
    src[1].name = std::string(names - names / 2, 'b');
    src[1].data = ToBytes("data");
    return ZlibFilesPack::GeneratePack(path, src);
  };
  const int64_t len = pack(20480);
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(path)), len);
  EXPECT_EQ(Int32At(ToBytes(ReadFile(path)), 0), 20480);

  const std::string before = ReadFile(path);
  try {
    pack(20481);
    ADD_FAILURE() << "a 20481-byte header was written";
  } catch (const std::runtime_error& e) {
    // The number in the message counts entries, not bytes: 2 here, 1 for the single huge name
    // below.
    EXPECT_STREQ(e.what(), "ZlibFilesPack infos size too big, len:2");
  }
  EXPECT_EQ(ReadFile(path), before) << "a refused pack leaves the old file";

  std::vector<ZSourceData> huge(1);
  // One more than a 16-bit length field can hold; this record alone would also exceed the header
  // limit.
  huge[0].name = std::string(65536, 'n');
  try {
    ZlibFilesPack::GeneratePack(path, huge);
    ADD_FAILURE() << "a 65536-byte name was written";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "ZlibFilesPack infos size too big, len:1");
  }
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_FALSE(fs::exists(path + ".orvtmp"));
}

TEST(ZlibFilesPackTest, ReadInfosOverPartsOfAPack) {
  const Bytes p = MakePack({{"a.txt", ToBytes("hello")}});
  const auto n = static_cast<int64_t>(p.size());
  const struct {
    const char* what;
    int64_t off, len;
    bool complete;
  } cases[] = {
      {"22 bytes", 0, 22, false}, {"23 bytes", 0, 23, true},  {"the whole pack", 0, n, true},
      {"7 bytes", 0, 7, false},   {"negative offset", -1, 23, false}, {"past the data", 1, n, false},
  };
  for (const auto& c : cases) {
    ZPackHeader h;
    auto records = h.ReadInfos(p, c.off, c.len);
    // Fatal on a mismatch, because the checks below dereference the result. 23 bytes are enough:
    // cmpSize is reported even when the data it describes are not in the range.
    ASSERT_EQ(records.has_value(), c.complete) << c.what;
    if (c.complete) {
      ASSERT_EQ(records->size(), 1u);
      EXPECT_EQ((*records)[0].name, "a.txt");
      EXPECT_EQ((*records)[0].rawSize, 5);
      EXPECT_EQ((*records)[0].cmpSize, n - 23);
      EXPECT_EQ(h.infosSize, 23);
    }
  }
  // With an offset: the same pack behind three bytes.
  Bytes shifted = {1, 2, 3};
  shifted.insert(shifted.end(), p.begin(), p.end());
  ZPackHeader h;
  EXPECT_TRUE(h.ReadInfos(shifted, 3, 23).has_value());
}

TEST(ZlibFilesPackTest, CorruptHeadersAreRefusedWithoutReadingPastTheData) {
  const Bytes p = MakePack({{"a.txt", ToBytes("hello")}});
  // Patches a fresh copy, so each case differs from the valid pack in one field: 0 is the header
  // size, 4 the count, 8 the name length, 15 the compressed size.
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = p;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  const struct {
    const char* what;
    Bytes data;
  } cases[] = {
      {"fileNum far too large", with(4, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"fileNum negative", with(4, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"two records where one fits", with(4, {2, 0, 0, 0})},
      {"name longer than the data", with(8, {0xFF, 0x00})},
      {"infosSize below 8", with(0, {4, 0, 0, 0})},
      {"negative cmpSize", with(15, {0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const auto& c : cases) {
    ZPackHeader h;
    // The records must fit in the bytes given: only the header is handed over.
    const Bytes header(c.data.begin(), c.data.begin() + 23);
    EXPECT_THROW(h.ReadInfos(header, 0, 23), std::runtime_error) << c.what;
  }
  size_t off = 0;
  EXPECT_THROW(ZlibFilesPack::readstr(Bytes{3, 0, 'a'}, off), std::runtime_error);
  EXPECT_THROW(ZlibFilesPack::readword(Bytes{1}, 0), std::runtime_error);
  // Four bytes exist, but an integer read from offset 1 needs a fifth.
  EXPECT_THROW(ZlibFilesPack::readint(Bytes{1, 2, 3, 4}, 1), std::runtime_error);
}

}  // namespace
