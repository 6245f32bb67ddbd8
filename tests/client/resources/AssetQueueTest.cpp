// SPDX-License-Identifier: MIT
// The asset request queue: shared loads, locks, idle-only unloads, dependency
// order, the font rule, immediate loads, data reads, the index and its
// failure lines; release and reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "client/net/DataReader.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "support/TestEngine.h"

using namespace orv;
using engine::AssetType;
using engine::LogLevel;

namespace {

// One callback as Record saw it. The asset is held as a shared_ptr, so an object handed out by the
// queue stays alive here after its bundle has been closed; several tests read its text at that
// point.
struct Call {
  std::string name;
  std::shared_ptr<engine::Object> asset;
  std::string tag;
};

class AssetQueueTest : public test::EngineTest {
 protected:
  // The state of OrvResource is static, so it is set by hand before each test. LoadRes drops
  // requests while initialized is false, which is why the flag is raised here and not left to a
  // start-up run.
  void SetUp() override {
    EngineTest::SetUp();
    OrvResource::WasUpdated = true;  // bundles from the persistent folder
    OrvResource::initialized = true;
    OrvResource::instance();
  }

  // A bundle file of text assets below the persistent folder.
  void Bundle(const std::string& file, const std::vector<std::pair<std::string, std::string>>& texts) {
    engine::BundleWriter w;
    for (const auto& [name, text] : texts) w.Add(name, AssetType::TextAsset, {text.begin(), text.end()});
    const auto bytes = w.ToBytes();
    test::WriteFile(folders().persistent() / file, std::string(bytes.begin(), bytes.end()));
  }
  // An index entry: key, path, assets, dependencies.
  nlohmann::json Entry(const std::string& name, const std::string& path, std::vector<std::string> assets,
                       std::vector<std::string> deps = {}) {
    return BundleInfo(name, path, 0, 0, false, assets, deps).ToJson();
  }
  // Writes the list and reads it back at once, so the new entries count from the next request on.
  // nlohmann::json makes an object of a brace list whose items are all pairs starting with a
  // string: {{"a", entry}} arrives as {"a": entry}. The bundle files named in it need not exist
  // for this step.
  void Index(const nlohmann::json& bundles) {
    test::WriteFile(folders().persistent() / "ResourceList.txt",
                    nlohmann::json{{"version", "1"}, {"bundles", bundles}}.dump());
    OrvResource::loadSourceList();
  }
  // The handler owns its copy of the tag but keeps a bare pointer to the fixture, so it must not
  // run after the fixture is gone.
  OrvResourceLoadCallback Record(const std::string& tag) {
    return [this, tag](const std::string& name, const std::shared_ptr<engine::Object>& asset, const lua::Args&) {
      calls.push_back({name, asset, tag});
    };
  }
  // Says that no asset request is waiting. Bundles may still be open at that moment, so tests that
  // care about them check bundleRequests as well.
  bool Idle() { return OrvResource::assetRequests.empty(); }
  static std::string Text(const std::shared_ptr<engine::Object>& o) {
    auto* t = dynamic_cast<engine::TextAsset*>(o.get());
    return t ? t->text() : "<none>";
  }

  std::vector<Call> calls;
};

// Both requests are made before a frame runs, so the second one finds the first still pending and
// joins it.
TEST_F(AssetQueueTest, RequestsForOneNameShareOneLoadAndAreCalledInOrder) {
  Bundle("data/a.ab", {{"tables/items.bytes", "ITEMS"}});
  Index({{"a", Entry("a", "data/a.ab", {"tables/items.bytes"})}});
  OrvResource::LoadRes("items", "", Record("first"));
  OrvResource::LoadRes("items", "", Record("second"));
  ASSERT_TRUE(pump([&] { return calls.size() == 2; }));
  EXPECT_EQ(calls[0].tag, "first");
  EXPECT_EQ(calls[1].tag, "second");
  // This compares the pointers, not the texts: two separately created objects holding "ITEMS"
  // would fail here.
  EXPECT_EQ(calls[0].asset, calls[1].asset);
  EXPECT_EQ(Text(calls[0].asset), "ITEMS");
  EXPECT_EQ(log().Count(LogLevel::Error, "WWW Error"), 0);
}

// No frame runs in this test, so the request for x stays pending and its entry can be read between
// the calls. The lock goes from L1 to L2 and then stays, while the handlers add up to three.
TEST_F(AssetQueueTest, ALaterNonEmptyLockReplacesThePendingLockAndAnEmptyOneLeavesIt) {
  Index({});
  OrvResource::LoadRes("x", "L1", Record("a"));
  OrvResource::LoadRes("x", "L2", Record("b"));
  EXPECT_EQ(OrvResource::assetRequests["x"].lockName, "L2");
  OrvResource::LoadRes("x", "", Record("c"));
  EXPECT_EQ(OrvResource::assetRequests["x"].lockName, "L2");
  EXPECT_EQ(OrvResource::assetRequests["x"].handlers->size(), 3u);
}

TEST_F(AssetQueueTest, UnlockedBundlesGoAtTheFirstIdleStepAndLockedOnesStayUntilUnloadAndIdle) {
  Bundle("data/t.ab", {{"t.bytes", "T"}});
  Bundle("ui/w.ab", {{"w.txt", "W"}, {"w2.txt", "W2"}});
  Index({{"t", Entry("t", "data/t.ab", {"t.bytes"})}, {"w", Entry("w", "ui/w.ab", {"w.txt", "w2.txt"})}});
  std::string data;
  // The reader is drained byte by byte until its position reaches its length, so the string also
  // proves that the length is right: one byte too many or too few would change "T".
  OrvResource::LoadData("t", [&](const std::string&, DataReader& r) {
    while (r.Position() < r.Length()) data += static_cast<char>(r.ReadByte());
  });
  OrvResource::LoadRes("w", "window", Record("w"));
  // Waiting for an empty queue alone would be too early, since the unlocked bundle t goes in an
  // idle step. One remaining entry means that step has been taken.
  ASSERT_TRUE(pump([&] { return Idle() && OrvResource::bundleRequests.size() == 1; }));
  EXPECT_EQ(data, "T");
  EXPECT_TRUE(OrvResource::bundleRequests.count("w")) << "the locked bundle stays";
  EXPECT_EQ(engine::AssetBundle::OpenCount(), 1u);

  // Unload while a request is pending: only once the queue is idle again.
  OrvResource::LoadRes("w2", "", Record("w2"));
  // No frame lies between the request for w2 and this call, so the unload meets a busy queue. It
  // has to be remembered: w2 is still served from the open bundle, and the bundle closes
  // afterwards without a second Unload.
  OrvResource::Unload("window");
  runFrames(1);
  EXPECT_TRUE(OrvResource::bundleRequests.count("w")) << "a request is pending";
  ASSERT_TRUE(pump([&] { return OrvResource::bundleRequests.empty(); }));
  EXPECT_EQ(Text(calls.back().asset), "W2");
  EXPECT_EQ(engine::AssetBundle::OpenCount(), 0u);
  EXPECT_EQ(Text(calls.front().asset), "W") << "assets outlive their bundle";
}

TEST_F(AssetQueueTest, DependenciesOpenFirstExceptForFontBundles) {
  Bundle("base.ab", {{"base.txt", "B"}});
  Bundle("main.ab", {{"main.txt", "M"}});
  Bundle("font/font_x.ab", {{"font_x.txt", "F"}});
  // The entry main needs base, which is listed. The entry font_x needs missing_dep, which has no
  // entry, so an attempt to resolve the dependencies of the font bundle would have something to
  // complain about.
  Index({{"base", Entry("base", "base.ab", {"base.txt"})},
         {"main", Entry("main", "main.ab", {"main.txt"}, {"base"})},
         {"font_x", Entry("font_x", "font/font_x.ab", {"font_x.txt"}, {"missing_dep"})}});
  std::vector<std::string> opened;
  OrvResource::LoadRes("main", "keep", Record("m"));
  OrvResource::LoadRes("font_x", "keep", Record("f"));
  // The condition doubles as the recorder: each time it is evaluated, paths not seen before are
  // appended. The position in opened is thus the order of first sight, and bundles that appear
  // together keep the order GetAllLoadedAssetBundles gives.
  ASSERT_TRUE(pump([&] {
    for (const auto& b : engine::AssetBundle::GetAllLoadedAssetBundles())
      if (std::find(opened.begin(), opened.end(), b->path()) == opened.end()) opened.push_back(b->path());
    return calls.size() == 2;
  }));
  // This must hold before the positions are compared. A bundle that never opened would get -1 from
  // the search below, and -1 for base would pass as "earlier than main".
  ASSERT_EQ(opened.size(), 3u);
  // Finds the position of the first path that ends with the given tail, or -1. The paths carry the
  // temporary folder in front, so only their ends can be compared; the slash in "/base.ab" keeps a
  // longer file name from matching.
  const auto at = [&](const std::string& tail) {
    for (size_t i = 0; i < opened.size(); ++i)
      if (opened[i].size() >= tail.size() && opened[i].compare(opened[i].size() - tail.size(), tail.size(), tail) == 0)
        return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(at("/base.ab"), at("/main.ab"));
  EXPECT_EQ(log().Count(LogLevel::Error, "missing_dep"), 0) << "a font bundle loads without its dependencies";
  EXPECT_TRUE(OrvResource::bundleRequests.count("base")) << "dependency kept under the requester's lock";
}

TEST_F(AssetQueueTest, FailuresLogTheirLineAndCallRequestersOnlyWhereTheyShould) {
  Bundle("ok.ab", {{"present.txt", "P"}});
  // The file exists, so the load of this bundle fails on its content and not on a missing path.
  test::WriteFile(folders().persistent() / "bad.ab", "ORVB this is not a bundle");
  // One entry for each failure: ok promises absent.txt, which its bundle does not hold; bad points
  // to the broken file; self depends on itself; evil has a path that leaves the folder. The last
  // is refused while the index is read, before anything is requested.
  Index({{"ok", Entry("ok", "ok.ab", {"present.txt", "absent.txt"})},
         {"bad", Entry("bad", "bad.ab", {"broken.txt"})},
         {"self", Entry("self", "ok.ab", {"self.txt"}, {"self"})},
         {"evil", Entry("evil", "../outside.ab", {"evil.txt"})}});
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Bundle path refused: \"../outside.ab\""));

  OrvResource::LoadRes("nowhere", "", Record("nowhere"));
  OrvResource::LoadRes("broken", "", Record("broken"));
  OrvResource::LoadRes("absent", "", Record("absent"));
  OrvResource::LoadRes("self", "", Record("self"));
  // The throwing handler and the one after it wait for the same asset. The exception must end in a
  // log line and not keep the next handler from its call.
  OrvResource::LoadRes("present", "", [](const std::string&, const std::shared_ptr<engine::Object>&, const lua::Args&) {
    throw std::runtime_error("boom");
  });
  OrvResource::LoadRes("present", "", Record("after-throw"));
  ASSERT_TRUE(pump([&] { return Idle() && OrvResource::bundleRequests.empty(); }));

  EXPECT_TRUE(log().Contains(LogLevel::Error, "Assets & bundleContainer.bundles not find nowhere"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Load \"broken\" Fail !! WWW Error : "));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Load \"absent\" Fail !! Asset Not Found In ok.ab Bundle."));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Asset's[self] bundleInfo.dependencies have duplicate assetname[self]"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Load \"present\" Fail !! Callback Name:OrvResourceLoadCallback, Exception : boom"));
  std::map<std::string, std::string> got;
  for (const auto& c : calls) got[c.tag] = Text(c.asset);
  // The whole map is compared, so the absent tags count too: nowhere and self get a log line and
  // no callback, while broken and absent are called with a null asset.
  EXPECT_EQ(got, (std::map<std::string, std::string>{{"broken", "<none>"}, {"absent", "<none>"}, {"after-throw", "P"}}));
}

TEST_F(AssetQueueTest, RequestsBeforeInitializationAreIgnored) {
  // SetUp raised the flag; with it down, the queued load leaves no entry to be served later and
  // the immediate load returns null.
  OrvResource::initialized = false;
  OrvResource::LoadRes("x", "", Record("x"));
  EXPECT_TRUE(OrvResource::assetRequests.empty());
  EXPECT_EQ(OrvResource::LoadResImmediately("x", "x.ab"), nullptr);
}

TEST_F(AssetQueueTest, ImmediateLoadsOpenABundleOnceAndKeepItUntilTheRelease) {
  Bundle("imm.ab", {{"one.txt", "1"}, {"two.txt", "2"}});
  // Immediate loads are given the bundle path by the caller, so this test writes no index. The
  // second call finds imm.ab already open, which leaves one list entry and one open bundle for two
  // assets.
  auto one = OrvResource::LoadResImmediately("one", "imm.ab");
  auto two = OrvResource::LoadResImmediately("two", "imm.ab");
  EXPECT_EQ(Text(one), "1");
  EXPECT_EQ(Text(two), "2");
  EXPECT_EQ(OrvResource::m_BuList.size(), 1u);
  EXPECT_EQ(engine::AssetBundle::OpenCount(), 1u);
  EXPECT_EQ(OrvResource::LoadResImmediately("x", "nofile.ab"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Load \"x\" Fail, bundle is null. "));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Asset \"x\" Path \"nofile.ab\""));
  OrvResource::UnloadAllAsset();
  EXPECT_TRUE(OrvResource::m_BuList.empty());
  EXPECT_EQ(engine::AssetBundle::OpenCount(), 0u);
  EXPECT_EQ(Text(one), "1") << "held assets stay usable";
}

TEST_F(AssetQueueTest, TheIndexSkipsThumbsKeysEmptyKeysAndDuplicates) {
  // The key is the file name without its last extension, so pics/hero.png and other/hero.jpg both
  // become hero. Bundle a comes first and keeps the key; the second is reported and dropped.
  Index({{"a", Entry("a", "a.ab", {"pics/Thumbs.db", "pics/noext", "pics/hero.png"})},
         {"b", Entry("b", "b.ab", {"other/hero.jpg"})}});
  EXPECT_FALSE(OrvResource::assets.count("Thumbs"));
  EXPECT_TRUE(OrvResource::assets.count("")) << "a file name without extension yields the empty key";
  EXPECT_EQ(OrvResource::assets.at("hero").name, "a");
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Asset Duplicate !! other/hero.jpg/hero"));
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "LoadAllAssetsList Do Over !!"));

  // Three kinds of unusable index: no JSON at all, a version that is a number where a string
  // belongs, and assets given as a string where a list belongs. After each, both tables must be
  // empty; the first pass starts with the entries loaded above, so it also shows that old entries
  // do not survive.
  for (const char* text : {"not json", R"({"version": 3, "bundles": {}})", R"({"bundles": {"a": {"assets": "x"}}})"}) {
    test::WriteFile(folders().persistent() / "ResourceList.txt", text);
    OrvResource::loadSourceList();
    EXPECT_TRUE(OrvResource::bundleContainer.bundles.empty()) << text;
    EXPECT_TRUE(OrvResource::assets.empty()) << text;
  }
}

TEST_F(AssetQueueTest, GetSubStringAndTheAssetKey) {
  // With kind 1 the part after the last separator is wanted, with -1 the part before it: "a.b.c"
  // cut at "." gives "a.b". Without a separator the two differ: kind 1 returns the whole text,
  // kind -1 an empty one.
  struct Case {
    std::string path, chk;
    int kind;
    std::string want;
  } cases[] = {
      {"ui/icons/hero.png", "/", 1, "hero.png"}, {"hero.png", "/", 1, "hero.png"}, {"hero.png", ".", -1, "hero"},
      {".hidden", ".", -1, ""},                  {"noext", ".", -1, ""},          {"a.b.c", ".", -1, "a.b"},
      {"abc/", "/", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OrvResource::GetSubString(c.path, c.chk, c.kind), c.want) << c.path;
  // Both cuts in a row: "ui/icons/hero.png" becomes "hero.png" at the slash and "hero" at the dot.
  EXPECT_EQ(OrvResource::AssetKey("ui/icons/hero.png"), "hero");
}

TEST_F(AssetQueueTest, TheThreeBaseFontsSetInitialized) {
  // The fonts in the bundle need real font data, so the test depends on this system file and stops
  // at once when it reads nothing. The same bytes are stored under all three names.
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::string ttf = test::ReadFile(dejavu);
  ASSERT_FALSE(ttf.empty());
  engine::BundleWriter w;
  for (const char* f : {"font_common", "font_title", "font_time"})
    w.Add(std::string("fonts/") + f + ".ttf", AssetType::Font, {ttf.begin(), ttf.end()});
  const auto bytes = w.ToBytes();
  test::WriteFile(folders().persistent() / "font/font_base.ab", std::string(bytes.begin(), bytes.end()));
  Index({{"fonts", Entry("fonts", "font/font_base.ab",
                         {"fonts/font_common.ttf", "fonts/font_title.ttf", "fonts/font_time.ttf"})}});
  EXPECT_EQ(OrvResource::m_loadList.size(), 3u);
  OrvResource::initialized = false;  // the requests are queued: only the fonts set it again
  ASSERT_TRUE(pump([] { return OrvResource::initialized; }));
  EXPECT_TRUE(OrvResource::m_loadList.empty());
  runFrames(2);
  EXPECT_TRUE(OrvResource::bundleRequests.count("fonts")) << "kept under the fonts' own locks";
}

TEST_F(AssetQueueTest, UpdateResourceListWithoutFiltersOnlyCallsBack) {
  bool called = false;
  OrvResource::UpdateResourceList("https://127.0.0.1:1/none/", {}, [&] { called = true; });
  runFrames(1);
  EXPECT_TRUE(called);
  EXPECT_FALSE(log().Contains(LogLevel::Log, "Load https://"));
}

TEST_F(AssetQueueTest, PrepareReloadReleasesLockedBundlesAndEndsTheWaitWhenTheyAreGone) {
  OrvResource::PrepareReload();
  EXPECT_FALSE(OrvResource::IsReleasing) << "nothing loaded: cleared in the frame it starts";

  // PrepareReload lowers the flag, so it has to be raised again before LoadRes accepts a request.
  OrvResource::initialized = true;
  Bundle("w.ab", {{"w.txt", "W"}});
  Index({{"w", Entry("w", "w.ab", {"w.txt"})}});
  OrvResource::LoadRes("w", "window", Record("w"));
  ASSERT_TRUE(pump([&] { return calls.size() == 1; }));
  // Gives the idle step a chance to run, so that the bundle is still there because of its lock and
  // not because nothing has looked at it yet.
  runFrames(2);
  ASSERT_TRUE(OrvResource::bundleRequests.count("w"));
  OrvResource::PrepareReload();
  EXPECT_FALSE(OrvResource::initialized);
  EXPECT_TRUE(OrvResource::IsReleasing);
  ASSERT_TRUE(pump([] { return !OrvResource::IsReleasing; }));
  EXPECT_TRUE(OrvResource::bundleRequests.empty()) << "released without any Unload call";
  EXPECT_EQ(engine::AssetBundle::OpenCount(), 0u);
}

TEST_F(AssetQueueTest, TheStreamingAssetsCopy) {
  const auto src = folders().streaming() / "InitialAsset/AssetsBundles_ANDROID";
  std::string list;
  // Ten rounds give nine files, f0 to f3 and f5 to f9; round 4 adds an empty line in the middle of
  // the list, which the copy has to step over.
  for (int i = 0; i < 10; ++i) {
    if (i == 4) {
      list += "\n";
      continue;
    }
    list += "b/f" + std::to_string(i) + ".ab\n";
    test::WriteFile(src / ("b/f" + std::to_string(i) + ".ab"), "bytes" + std::to_string(i));
  }
  // Without the trailing line break the text splits into exactly ten pieces; with it there would
  // be an eleventh, and the progress fractions below would change.
  list.pop_back();  // ten lines, one of them empty
  test::WriteFile(src / "InitialAssetList.txt", list);
  test::WriteFile(src / "ResourceList.txt", R"({"version":"7","bundles":{"f1":{"name":"f1","path":"b/f1.ab"}}})");
  OrvResource::initialized = false;
  float lastProgress = 0;
  auto task = Coroutines::Start(OrvResource::DecompressStreammingAssetBundle());
  ASSERT_TRUE(pump([&] {
    // The progress returns to 0 when the copy ends, so only positive values are kept. The last one
    // seen is 0.9, nine tenths for a list of ten lines.
    if (OrvResource::decompressStreamAssetProgress > 0) lastProgress = OrvResource::decompressStreamAssetProgress;
    return OrvResource::initialized;
  }));
  EXPECT_FLOAT_EQ(lastProgress, 0.9f);
  EXPECT_EQ(OrvResource::decompressStreamAssetProgress, 0);
  EXPECT_EQ(test::ReadFile(folders().persistent() / "b/f9.ab"), "bytes9");
  BundleContainer written;
  written.Load((folders().persistent() / "ResourceList.txt").string());
  // The source index says version 7, but the local copy is written with an empty version while its
  // bundles are kept.
  EXPECT_EQ(written.version, "");
  EXPECT_TRUE(written.bundles.count("f1"));

  // A local index already present: nothing but `initialized`.
  std::filesystem::remove(folders().persistent() / "b/f9.ab");
  // The first run left a ResourceList.txt in the persistent folder. The file deleted just before
  // serves as a probe: a second copy would bring it back.
  OrvResource::initialized = false;
  Coroutines::Start(OrvResource::DecompressStreammingAssetBundle());
  ASSERT_TRUE(pump([] { return OrvResource::initialized; }));
  EXPECT_FALSE(std::filesystem::exists(folders().persistent() / "b/f9.ab"));
}

}  // namespace
