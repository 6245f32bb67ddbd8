// SPDX-License-Identifier: MIT
#include "client/packing/RMSGlobal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <memory>

#include "PackTestUtil.h"
#include "client/core/Coroutines.h"
#include "client/packing/CRC.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

using namespace orv;
using namespace orv::test;
using orv::engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// The cases exercise RMSGlobal's paths, URLs, checksums and zlib helpers on real files under a
// per-test root. Two ways of failing recur and must stay apart: bad compressed data gives false
// plus one logged exception, while a path that cannot be opened throws.
class RMSGlobalTest : public EngineTest {
 protected:
  // Joins with the path operator, so rel has to be relative: an absolute rel would replace the
  // root instead of landing below it.
  std::string P(const std::string& rel) { return (folders().root() / rel).string(); }
};

// compressBound gives the worst-case size, so compress2 has room for any input. It then overwrites
// n with the real length, and the resize drops the unused tail. Callers cut and index the stream
// by its size, so a leftover tail would make them damage padding instead of data.
Bytes ZlibCompress(const Bytes& in, int level) {
  uLongf n = compressBound(static_cast<uLong>(in.size()));
  Bytes out(n);
  EXPECT_EQ(compress2(out.data(), &n, in.data(), static_cast<uLong>(in.size()), level), Z_OK);
  out.resize(n);
  return out;
}

// Searches the whole tree below dir, which must exist because the iterator throws otherwise.
// Unfinished output is recognised by its .orvtmp suffix, so a change of that suffix in the writers
// would make this check pass without testing anything.
bool NoTempFilesIn(const fs::path& dir) {
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().string().ends_with(".orvtmp")) return false;
  return true;
}

TEST_F(RMSGlobalTest, PathsAndFolderPrefixes) {
  const std::string persistent = folders().persistent().string();
  // Expected strings are spelled out in full because callers join them further: the map and npc
  // folders use a slash, man3d_ is a name prefix, and FixPath returns a backslash path unchanged.
  const struct {
    std::string got, want;
  } cases[] = {
      {RMSGlobal::GetMapABDir("m01"), "map/m01"},
      {RMSGlobal::GetManABDir("a01"), "man3d_a01"},
      {RMSGlobal::GetNPCABDir("x01"), "npc/x01"},
      {RMSGlobal::GetAssetUrl("a/b.txt"), "file://" + persistent + "/a/b.txt"},
      {RMSGlobal::GetAssetPath("a/b.txt", true), persistent + "/a/b.txt"},
      {RMSGlobal::GetStreamingFilePath("x.bin"), folders().streaming().string() + "/x.bin"},
      {RMSGlobal::STREAMINGASSETS_LUA_PATH(), folders().streaming().string() + "/Lua"},
      {RMSGlobal::FixPath("a\\b"), "a\\b"},
      {RMSGlobal::HTTP_PATH(), "https://127.0.0.1/QDX/"},
      {RMSGlobal::Upload_PATH(), "https://127.0.0.1/QDX/"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

  // The expected result shows "Assets" gone from both places in the data path: GameAssets/Assets
  // becomes Game/, not GameAssets/. The double slash before the file name is part of the expected
  // string too.
  engine::Application::SetPaths({"", "", "", P("GameAssets/Assets")});
  EXPECT_EQ(RMSGlobal::GetUseAssetFilePath("n"), P("Game/") + "BundleOutPut/AssetsBundles_ANDROID//n");
}

// Checks the query number against the engine clock, which the test moves by hand, so a real delay
// between two calls cannot disturb the comparison.
TEST_F(RMSGlobalTest, UrlsCarryTheTimeAsAnOleAutomationDate) {
  const std::string base = RMSGlobal::HTTP_PATH() + "Android/";
  const std::string a = RMSGlobal::GetCommonPath("v.txt", true);
  ASSERT_TRUE(a.starts_with(base + "v.txt?")) << a;
  // Everything after the question mark must parse as a plain decimal number; stod throws, and so
  // fails the test, if it does not start with one.
  const double oa = std::stod(a.substr(a.find('?') + 1));
  EXPECT_NEAR(oa, engine::Time::Now().ToOADate(), 1e-6);
  // 2026-01-01 is day 46023 since 1899-12-30 (give or take the time zone).
  EXPECT_NEAR(oa, 46023.0, 1.0);

  // 3600 seconds are 1/24 of a day, about 0.0417, far above the 1e-6 tolerance. That tolerance is
  // itself roughly 0.09 seconds.
  clock().Advance(3600);
  const std::string b = RMSGlobal::GetCommonPath("v.txt", true);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(0, a.find('?') + 1), b.substr(0, b.find('?') + 1)) << "only the number differs";
  EXPECT_NEAR(std::stod(b.substr(b.find('?') + 1)) - oa, 1.0 / 24.0, 1e-6);

  // With false the Android/ folder is left out, while the time is still appended. GetResourcePath
  // takes no flag and includes the platform folder.
  EXPECT_TRUE(RMSGlobal::GetCommonPath("v.txt", false).starts_with(RMSGlobal::HTTP_PATH() + "v.txt?"));
  EXPECT_TRUE(RMSGlobal::GetResourcePath("b/x").starts_with(RMSGlobal::HTTP_PATH() + "Android/Resources/b/x?"));

  // Once absoluteURL is set, its folder becomes the server address: the text after the last slash,
  // index.html, is dropped, and GetCommonPath builds on the result instead of the default address.
  RMSGlobal::absoluteURL = "https://games.example/qdx/index.html";
  EXPECT_EQ(RMSGlobal::GetServerUrl(), "https://games.example/qdx/");
  EXPECT_TRUE(RMSGlobal::GetCommonPath("v.txt", true).starts_with("https://games.example/qdx/Android/v.txt?"));
  // absoluteURL is static and outlives the test. Left set, it would change the URLs that later
  // tests in the same process get.
  RMSGlobal::absoluteURL.clear();
}

// Four routes must agree on each input: the file function, the byte-by-byte object, the one-call
// digest and the verifier.
TEST_F(RMSGlobalTest, CrcOfKnownInputsAndTheByteWiseForm) {
  const struct {
    std::string text;
    // 64 bits, because 3421780262 is above the signed 32-bit maximum of 2147483647 and would turn
    // negative in an int.
    int64_t crc;
  } cases[] = {{"", 0}, {"123456789", 3421780262}, {"a", 0xE8B7BE43}};
  for (const auto& c : cases) {
    WriteFile(P("c.bin"), c.text);
    EXPECT_EQ(RMSGlobal::GetFileCRC(P("c.bin")), c.crc) << c.text;
    CRC byByte;
    for (char ch : c.text) byByte.UpdateByte(static_cast<uint8_t>(ch));
    EXPECT_EQ(byByte.GetDigest(), static_cast<uint32_t>(c.crc));
    // Two extra bytes in front make the offset argument count: a digest that started at byte 0, or
    // took the length from the array, would differ from the expected one.
    const Bytes b = ToBytes("xx" + c.text);
    EXPECT_EQ(CRC::CalculateDigest(b.data(), 2, c.text.size()), static_cast<uint32_t>(c.crc));
    EXPECT_TRUE(CRC::VerifyDigest(static_cast<uint32_t>(c.crc), b.data(), 2, c.text.size()));
    // Flipping the lowest bit gives a value that is certain to be wrong, for the empty text as
    // well, where 0 becomes 1.
    EXPECT_FALSE(CRC::VerifyDigest(static_cast<uint32_t>(c.crc) ^ 1, b.data(), 2, c.text.size()));
  }
  // A missing file has to throw: returning 0 would look the same as the checksum of an empty file.
  EXPECT_THROW(RMSGlobal::GetFileCRC(P("missing.bin")), std::runtime_error);
}

TEST_F(RMSGlobalTest, CrcOfRandomFilesEqualsPythonZlib) {
  if (!HavePython()) GTEST_SKIP() << "python3 not available";
  // The last size is 1048576 + 3 bytes, so a reader that works in power-of-two blocks ends on a
  // short piece. The size doubles as the random seed, which keeps each file the same from run to
  // run.
  for (size_t size : {size_t{1}, size_t{1000}, size_t{(1u << 20) + 3}}) {
    WriteFile(P("r.bin"), ToString(RandomBytes(size, static_cast<uint32_t>(size))));
    std::string out;
    ASSERT_EQ(Python("import zlib;print(zlib.crc32(open(\"" + P("r.bin") + "\",\"rb\").read()))", &out), 0) << out;
    // Python's print ends its output with a newline, so one is added to the number before
    // comparing.
    EXPECT_EQ(std::to_string(RMSGlobal::GetFileCRC(P("r.bin"))) + "\n", out) << size;
  }
}

TEST_F(RMSGlobalTest, ZlibFilesInteroperateWithPython) {
  if (!HavePython()) GTEST_SKIP() << "python3 not available";
  // Compressible text followed by noise makes the compressor deal with both kinds of data in one
  // stream of 350000 bytes.
  Bytes data = TextLike(300000, 1);
  const Bytes noise = RandomBytes(50000, 2);
  data.insert(data.end(), noise.begin(), noise.end());
  WriteFile(P("in.bin"), ToString(data));

  // First direction: Python must be able to read what CompressFile writes. The comparison runs
  // inside Python, so it does not depend on this project's own decompressor.
  ASSERT_TRUE(RMSGlobal::CompressFile(P("in.bin"), P("out.z")));
  std::string out;
  ASSERT_EQ(Python("import zlib;d=zlib.decompress(open(\"" + P("out.z") + "\",\"rb\").read());"
                   "print(d==open(\"" + P("in.bin") + "\",\"rb\").read())", &out), 0) << out;
  EXPECT_EQ(out, "True\n");

  // Second direction: Python writes and DecompressFile reads. Level 0 stores the data uncompressed
  // and 9 compresses hardest, so the reader meets differently built streams.
  for (int level : {0, 1, 6, 9}) {
    ASSERT_EQ(Python("import zlib;open(\"" + P("py.z") + "\",\"wb\").write(zlib.compress(open(\"" + P("in.bin") +
                     "\",\"rb\").read()," + std::to_string(level) + "))", &out), 0) << out;
    ASSERT_TRUE(RMSGlobal::DecompressFile(P("py.z"), P("back.bin"))) << level;
    EXPECT_EQ(ReadFile(P("back.bin")), ToString(data)) << level;
  }
}

TEST_F(RMSGlobalTest, ZlibFileFailuresKeepTheOldOutput) {
  const Bytes good = ZlibCompress(TextLike(100000, 3), 9);
  Bytes corrupt = good;
  // Damage in the middle leaves the start of the stream readable, so output has probably been
  // produced by the time the error shows. That is the situation in which an old file could be
  // lost. The truncated copy never reaches its end marker.
  corrupt[good.size() / 2] ^= 0x55;
  const Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  for (const Bytes& bad : {corrupt, truncated}) {
    WriteFile(P("bad.z"), ToString(bad));
    WriteFile(P("old.bin"), "previous");
    // Cleared on each pass, since the count below must be exactly one per failure and not a
    // running total.
    log().Clear();
    EXPECT_FALSE(RMSGlobal::DecompressFile(P("bad.z"), P("old.bin")));
    EXPECT_EQ(log().Count(LogLevel::Exception), 1);
    EXPECT_EQ(ReadFile(P("old.bin")), "previous");
  }
  EXPECT_THROW(RMSGlobal::CompressFile(P("missing"), P("new.z")), std::runtime_error);
  EXPECT_FALSE(fs::exists(P("new.z"))) << "a missing input creates no output";
  // Here the target folder is missing, and that is reported by a throw, although bad.z still holds
  // the truncated stream from the last pass, which by itself gives only false.
  EXPECT_THROW(RMSGlobal::DecompressFile(P("bad.z"), P("no/such/folder/x")), std::runtime_error);
  EXPECT_TRUE(NoTempFilesIn(folders().root()));
}

TEST_F(RMSGlobalTest, DecompressArrayIntoAPreSizedArray) {
  const Bytes data = TextLike(70000, 4);
  const Bytes z = ZlibCompress(data, 6);
  // The output array's size is a limit, not a promise: ten bytes too many are accepted, one too
  // few is a failure. Cutting 10 bytes removes the 4-byte zlib checksum and the end of the
  // compressed data, so the call must not report success on partial output.
  const struct {
    const char* what;
    Bytes in;
    size_t outSize;
    bool ok;
  } cases[] = {
      {"exact size", z, data.size(), true},
      {"larger array", z, data.size() + 10, true},
      {"too small array", z, data.size() - 1, false},
      {"truncated stream", Bytes(z.begin(), z.end() - 10), data.size(), false},
      {"not zlib", ToBytes("definitely not a zlib stream"), 100, false},
      {"empty input", {}, 10, false},
  };
  for (const auto& c : cases) {
    log().Clear();
    // Filled with 0xEE so that bytes which were never written do not pass for zeroed output.
    Bytes out(c.outSize, 0xEE);
    EXPECT_EQ(RMSGlobal::DecompressArray(c.in, out), c.ok) << c.what;
    EXPECT_EQ(log().Count(LogLevel::Exception), c.ok ? 0 : 1) << c.what;
    if (c.ok) {
      // Compares data.size() bytes; the ten spare bytes of the larger array are not checked.
      EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin())) << c.what;
    }
  }
}

TEST_F(RMSGlobalTest, DecompressToFileTakesOneStepPer2048BytesPlusOne) {
  const Bytes data = RandomBytes(6000, 5);  // incompressible: about 6000 compressed bytes
  auto z = std::make_shared<const Bytes>(ZlibCompress(data, 9));
  // Rounds the compressed size up to whole 2048-byte pieces and adds the final step. For example,
  // 6011 bytes give (6011 + 2047) / 2048 = 3 pieces, so 4 steps. Sizes from 4097 to 6144 give the
  // same result, which the assertion below pins down.
  const int steps = static_cast<int>((z->size() + 2047) / 2048) + 1;
  ASSERT_EQ(steps, 4);
  Coroutines::ENotifyCause cause = Coroutines::ENotifyCause::None;
  auto task = Coroutines::Start(RMSGlobal::DecompressToFile(z, P("out.bin")),
                                [&](const Coroutines::CoroutineInfoPtr&, Coroutines::ENotifyCause c) { cause = c; });
  // The first step ran inside Start; every frame runs one more.
  runFrames(steps - 2);
  // Three of the four steps have run by now, one in Start and two in frames. The old name must
  // stay absent until the fourth, so nobody can open a half-written file.
  EXPECT_FALSE(task->ended);
  EXPECT_FALSE(fs::exists(P("out.bin"))) << "the file appears only when complete";
  runFrames(1);
  EXPECT_TRUE(task->ended);
  EXPECT_EQ(cause, Coroutines::ENotifyCause::Ok);
  EXPECT_EQ(ReadFile(P("out.bin")), ToString(data));
}

TEST_F(RMSGlobalTest, DecompressToFileFailureEndsTheTaskAndKeepsTheOldFile) {
  Bytes z = ZlibCompress(TextLike(50000, 6), 9);
  // Inverts one byte a third of the way in, so the failure comes while the task is under way
  // rather than at its start.
  z[z.size() / 3] ^= 0xFF;
  WriteFile(P("out.bin"), "previous");
  Coroutines::ENotifyCause cause = Coroutines::ENotifyCause::None;
  auto task = Coroutines::Start(RMSGlobal::DecompressToFile(std::make_shared<const Bytes>(z), P("out.bin")),
                                [&](const Coroutines::CoroutineInfoPtr&, Coroutines::ENotifyCause c) { cause = c; });
  // The 100 frames are a ceiling that keeps a hanging task from blocking the run; the loop stops
  // as soon as the task has ended.
  ASSERT_TRUE(runUntil([&] { return task->ended; }, 100));
  EXPECT_EQ(cause, Coroutines::ENotifyCause::Error);
  EXPECT_FALSE(task->errorMessage.empty());
  EXPECT_EQ(ReadFile(P("out.bin")), "previous");
  EXPECT_TRUE(NoTempFilesIn(folders().root()));

  // Stopped half-way: no output at all.
  auto big = std::make_shared<const Bytes>(ZlibCompress(RandomBytes(20000, 7), 9));
  // 20000 random bytes compress to about ten pieces, so some eleven steps. After Start and two
  // more frames the task is still far from its end when it is stopped.
  auto stopped = Coroutines::Start(RMSGlobal::DecompressToFile(big, P("stopped.bin")));
  runFrames(2);
  stopped->Stop();
  ASSERT_TRUE(runUntil([&] { return stopped->ended; }, 10));
  // The record keeps the routine (and its unfinished file) until released.
  stopped.reset();
  runFrames(1);
  EXPECT_FALSE(fs::exists(P("stopped.bin")));
  EXPECT_TRUE(NoTempFilesIn(folders().root()));
}

}  // namespace
