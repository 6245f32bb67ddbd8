// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "PackTestUtil.h"
#include "client/core/Coroutines.h"
#include "client/packing/CompressManager.h"

using namespace orv;
using namespace orv::test;
using orv::engine::LogLevel;
using Cause = Coroutines::ENotifyCause;
namespace fs = std::filesystem;

namespace {

// Unpacking is checked through two outputs that mean different things: cause says how the task
// ended, result says what was written. A task can end with Ok although entries failed, so a test
// has to look at both.
class UnpackerTest : public EngineTest {
 protected:
  std::string Persistent(const std::string& rel = "") { return (folders().persistent() / rel).string(); }

  // Starts the resumable unpacker on pack; the cause lands in `cause`.
  Coroutines::CoroutineInfoPtr Start(const Bytes& pack, const std::string& savePath = "") {
    // A new result for each start, shared with the running task, which fills it in. The cause is
    // not reset here, so after a second start it keeps the earlier value until the new task
    // notifies.
    result = std::make_shared<UnpackResult>();
    return Coroutines::Start(
        CompressManager::DataReadAndDecompress(std::make_shared<const Bytes>(pack), savePath, result),
        [this](const Coroutines::CoroutineInfoPtr&, Cause c) { cause = c; });
  }
  // Returns a copy, so a later start cannot change what the caller holds. The limit of 100 frames
  // turns a task that never ends into a failed expectation.
  UnpackResult RunToEnd(const Bytes& pack, const std::string& savePath = "") {
    auto task = Start(pack, savePath);
    EXPECT_TRUE(runUntil([&] { return task->ended; }, 100));
    return *result;
  }

  std::shared_ptr<UnpackResult> result;
  Cause cause = Cause::None;
};

// Offset of entry i's data in a pack.
size_t EntryOffset(const Bytes& pack, size_t i) {
  ZPackHeader h;
  const auto records = h.ReadInfos(pack, 0, static_cast<int64_t>(pack.size()));
  size_t at = static_cast<size_t>(h.infosSize);
  for (size_t k = 0; k < i; ++k) at += static_cast<size_t>((*records)[k].cmpSize);
  return at;
}

TEST_F(UnpackerTest, YieldsAfterTheFirstEntryAndOnceAtTheEnd) {
  const Bytes a = TextLike(300000, 1), b = RandomBytes(5000, 2), c = TextLike(10, 3);
  // With a single entry the progress is already 1.0 after Start, yet the task needs two more
  // frames: one for the yield after the last entry and one to finish, which resets the progress to
  // 0.
  auto task = Start(MakePack({{"Z_AssetsBundleData/Bundle/a", a}}));
  // First step (inside Start): the entry is written, then a frame is yielded.
  EXPECT_EQ(ReadFile(Persistent("Z_AssetsBundleData/Bundle/a")), ToString(a));
  EXPECT_FLOAT_EQ(CompressManager::decompressProgress(), 1.0f);
  runFrames(1);  // the yield after the last entry
  EXPECT_FALSE(task->ended);
  EXPECT_FLOAT_EQ(CompressManager::decompressProgress(), 1.0f);
  runFrames(1);
  EXPECT_TRUE(task->ended);
  EXPECT_EQ(cause, Cause::Ok);
  EXPECT_FLOAT_EQ(CompressManager::decompressProgress(), 0.0f);
  EXPECT_TRUE(result->allWritten());
  EXPECT_EQ(result->writtenCount, 1);

  // Three entries on a clock that does not move: entries 2 and 3 share a slice.
  task = Start(MakePack({{"x/a", a}, {"x/b", b}, {"x/c", c}}));
  // Start always writes one entry before it yields, hence 1/3. The next frame handles both
  // remaining entries, because no time passes on the clock and the time slice is never used up.
  EXPECT_NEAR(CompressManager::decompressProgress(), 1.0f / 3.0f, 1e-6);
  runFrames(1);
  EXPECT_FLOAT_EQ(CompressManager::decompressProgress(), 1.0f);
  EXPECT_FALSE(task->ended);
  runFrames(1);
  EXPECT_TRUE(task->ended);
  EXPECT_EQ(result->writtenCount, 3);
  EXPECT_EQ(ReadFile(Persistent("x/b")), ToString(b));
  // The manager keeps the outcome of the latest run as well, for callers that did not pass in a
  // result of their own.
  EXPECT_EQ(CompressManager::lastUnpackResult().writtenCount, 3);
}

TEST_F(UnpackerTest, EntryNamesAndTargets) {
  // The name ResourceList gains .txt at the top level only; inside a folder it stays as it is, and
  // a name that already ends in .txt is not extended again. Dots inside a longer component, as in
  // a..b or ..c, are ordinary characters. Entries without data must still create empty files.
  const Bytes pack = MakePack({{"ResourceList", ToBytes("list")},
                               {"ResourceList.txt", ToBytes("kept")},
                               {"d/ResourceList", ToBytes("deep")},
                               {"a..b/..c", ToBytes("dots")},
                               {"empty", {}},
                               {"last/empty", {}}});
  const UnpackResult r = CompressManager::DataReadAndDeCompressTest(pack, Persistent() + "/out/");
  EXPECT_TRUE(r.allWritten());
  const struct {
    const char* file;
    const char* content;
  } want[] = {{"out/ResourceList.txt", "list"}, {"out/ResourceList.txt.txt", nullptr}, {"out/d/ResourceList", "deep"},
              {"out/a..b/..c", "dots"},         {"out/empty", ""},                     {"out/last/empty", ""}};
  // "ResourceList" and "ResourceList.txt" both land on ResourceList.txt; the later one wins.
  EXPECT_EQ(ReadFile(Persistent("out/ResourceList.txt")), "kept");
  for (const auto& w : want) {
    if (!w.content) {
      // A null content marks a file that must not exist, which is different from "", an existing
      // file of length zero.
      EXPECT_FALSE(fs::exists(Persistent(w.file))) << w.file;
    } else if (std::string(w.file) != "out/ResourceList.txt") {
      EXPECT_EQ(ReadFile(Persistent(w.file)), w.content) << w.file;
      EXPECT_TRUE(fs::is_regular_file(Persistent(w.file))) << w.file;
    }
  }
  // The empty pack: nothing to write, and everything of it was written.
  EXPECT_TRUE(RunToEnd({8, 0, 0, 0, 0, 0, 0, 0}).allWritten());
}

TEST_F(UnpackerTest, UnsafeNamesAreRefusedAndTheRestIsUnpacked) {
  // Covers absolute paths, parent steps at the start, in the middle and with backslashes, names
  // that leave no file name, and an embedded NUL. The last needs its length of 9 given, since the
  // string would otherwise end after "nul".
  const std::string names[] = {"/abs/evil", "../evil", "a/../../evil", "a\\..\\evil", "", "..", "a/..",
                               std::string("nul\0/evil", 9)};
  std::vector<std::pair<std::string, Bytes>> entries = {{"first", ToBytes("1")}};
  // Each refused entry carries data too, so the reader must step over it to find the next one;
  // "last" would otherwise receive the wrong bytes.
  for (const auto& n : names) entries.push_back({n, ToBytes("evil")});
  entries.push_back({"last", ToBytes("2")});
  fs::create_directories(Persistent("inner"));
  // The target is one folder below the persistent one, so a "../evil" that slipped through would
  // land inside the test root, where the file count at the end sees it.
  const UnpackResult r = RunToEnd(MakePack(entries), Persistent("inner/"));

  EXPECT_EQ(cause, Cause::Ok);
  EXPECT_FALSE(r.allWritten());
  EXPECT_EQ(r.writtenCount, 2);
  ASSERT_EQ(r.failures.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(r.failures[i].entry, names[i]);
    EXPECT_EQ(r.failures[i].reason, "unsafe name");
    // The log holds the escaped form of the name, while the failure record keeps the raw one, NUL
    // included.
    EXPECT_TRUE(log().Contains(LogLevel::Error,
                               "ReadFile refused unsafe entry name!! file:" + CompressBase::EscapeForLog(names[i])));
  }
  EXPECT_EQ(ReadFile(Persistent("inner/first")), "1");
  EXPECT_EQ(ReadFile(Persistent("inner/last")), "2") << "the data of refused entries was skipped";
  // Nothing but the two good files anywhere below the temporary root.
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(folders().root()))
    if (e.is_regular_file()) ++files;
  // Counting all regular files catches an entry written under an unexpected name, which checks of
  // particular paths would miss.
  EXPECT_EQ(files, 2);
}

TEST_F(UnpackerTest, ACorruptEntryKeepsTheOldFileAndUnpackingGoesOn) {
  Bytes pack = MakePack({{"a", TextLike(5000, 4)}, {"b", TextLike(5000, 5)}, {"c", ToBytes("c")}});
  // Only b's data is changed. Its size in the header stays right, so the position of c is still
  // known and unpacking can go on.
  pack[EntryOffset(pack, 1)] = 0x07;  // a Passes bit in b's first chunk
  WriteFile(Persistent("b"), "previous b");

  const UnpackResult r = RunToEnd(pack);
  EXPECT_EQ(cause, Cause::Ok);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Decompress Error : b"));
  // The old file survives because new content goes to b.orvtmp first, and that file has to be gone
  // after the failure.
  EXPECT_EQ(ReadFile(Persistent("b")), "previous b");
  EXPECT_FALSE(fs::exists(Persistent("b.orvtmp")));
  EXPECT_EQ(ReadFile(Persistent("c")), "c");
  EXPECT_EQ(r.writtenCount, 2);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].reason, "Chunks with multiple passes are not supported.");
  EXPECT_FALSE(r.allWritten());

  // The synchronous variant stops at the entry.
  try {
    // Same pack, other policy: the exception leaves the loop at b, so a, written before it, stays
    // on disk and c is never reached.
    CompressManager::DataReadAndDeCompressTest(pack, Persistent("sync/"));
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Decompress Error : b");
  }
  EXPECT_TRUE(fs::exists(Persistent("sync/a")));
  EXPECT_FALSE(fs::exists(Persistent("sync/c")));
  // The throw must also reset the shared back-end, or the next pack would start with the progress
  // and state of the failed one.
  EXPECT_FLOAT_EQ(CompressManager::decompressProgress(), 0.0f) << "the back-end is ready for the next pack";
  EXPECT_TRUE(CompressManager::DataReadAndDeCompressTest(MakePack({{"n", ToBytes("n")}}), Persistent("sync/"))
                  .allWritten());
}

TEST_F(UnpackerTest, TruncatedAndShortPacks) {
  const Bytes full = MakePack({{"a", TextLike(4000, 6)}, {"b", TextLike(4000, 7)}, {"c", ToBytes("c")}});
  // Keeps the header, all of a, and the first 10 bytes of b, so the header still promises data
  // that the pack does not hold.
  const Bytes cut(full.begin(), full.begin() + static_cast<long>(EntryOffset(full, 1) + 10));
  UnpackResult r = RunToEnd(cut);
  EXPECT_EQ(cause, Cause::Ok);
  EXPECT_TRUE(fs::exists(Persistent("a")));
  EXPECT_FALSE(fs::exists(Persistent("b")));
  EXPECT_FALSE(fs::exists(Persistent("c")));
  // Exactly one message: unpacking stops at the first entry that does not fit, so c is not
  // reported separately.
  EXPECT_EQ(log().Count(LogLevel::Error, "ReadFile add too big!! file:b"), 1);
  EXPECT_EQ(r.writtenCount, 1);
  EXPECT_FALSE(r.allWritten());

  // Shorter than its header: nothing, and no error.
  log().Clear();
  // 12 bytes hold the 8 leading bytes but not the records. The task still ends with Ok and no
  // error is logged, so headerRead and allWritten are what tell a caller that nothing was
  // unpacked.
  r = RunToEnd(Bytes(full.begin(), full.begin() + 12));
  EXPECT_EQ(cause, Cause::Ok);
  EXPECT_FALSE(r.headerRead);
  EXPECT_FALSE(r.allWritten());
  EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(UnpackerTest, AHeaderThatDoesNotFitFailsTheTask) {
  // The pack is exactly as long as its infosSize claims, so this is not the short pack of the
  // previous test, which ends quietly. Here the task itself fails.
  Bytes pack(30000, 0);
  pack[0] = 0x30;  // infosSize 30000 (0x7530)
  pack[1] = 0x75;
  pack[4] = 1;
  auto task = Start(pack);
  ASSERT_TRUE(runUntil([&] { return task->ended; }, 10));
  EXPECT_EQ(cause, Cause::Error);
  EXPECT_EQ(task->errorMessage, "ReadInfos Info Error");
  EXPECT_FALSE(result->allWritten());
  // The synchronous variant reports the same header as an exception, having no task to carry an
  // error message.
  EXPECT_THROW(CompressManager::DataReadAndDeCompressTest(pack, ""), std::runtime_error);

  // A record running past the header is a failure as well.
  Bytes bad = MakePack({{"a", ToBytes("a")}});
  // The two leading fields take 8 bytes, as in an empty pack, so byte 8 is where the first record
  // begins.
  bad[8] = 0xFF;
  task = Start(bad);
  ASSERT_TRUE(runUntil([&] { return task->ended; }, 10));
  EXPECT_EQ(cause, Cause::Error);

  // A stopped task leaves the back-end ready, and Dispose gives a fresh one.
  task = Start(MakePack({{"a", ToBytes("a")}, {"b", ToBytes("b")}}));
  task->Stop();
  ASSERT_TRUE(runUntil([&] { return task->ended; }, 10));
  // Releases the test's hold on the stopped task before the back-end it was using is thrown away.
  task.reset();
  CompressManager::Dispose();
  EXPECT_FLOAT_EQ(CompressManager::decompressProgress(), 0.0f);
  // A full run afterwards proves that neither the stopped task nor Dispose left anything behind
  // that blocks the next pack.
  EXPECT_TRUE(RunToEnd(MakePack({{"after", ToBytes("x")}})).allWritten());
  EXPECT_EQ(ReadFile(Persistent("after")), "x");
}

}  // namespace
