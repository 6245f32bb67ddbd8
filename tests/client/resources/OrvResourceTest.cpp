// SPDX-License-Identifier: MIT
// OrvResource against the in-process HTTPS test server: the list rules, the
// start-up version check and store redirect, and the update download with
// its faults (stalls, slow drip, wrong bodies, HTTP errors, a full disk).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "client/core/CommonUtils.h"
#include "client/core/Coroutines.h"
#include "client/core/Settings.h"
#include "client/packing/ZSourceData.h"
#include "client/packing/ZlibFilesPack.h"
#include "client/resources/CheckFile.h"
#include "client/resources/OrvResource.h"
#include "engine/platform/Application.h"
#include "engine/core/GameObject.h"
#include "luabind/LuaLooper.h"
#include "luabind/State.h"
#include "luabind/Value.h"
#include "support/HttpTestServer.h"
#include "support/TestEngine.h"

using orv::OrvResource;
using orv::engine::LogLevel;
using orv::test::HttpTestServer;
namespace fs = std::filesystem;

namespace {

// Builds one list line as the server publishes it, key, digest and size: a content of "22" under b
// gives "b|", its MD5 and "|2". Without the size the line ends after the digest.
std::string Line(const std::string& key, const std::string& content, bool withSize = true) {
  return key + "|" + orv::CommonUtils::MD5(content) + (withSize ? "|" + std::to_string(content.size()) : "") + "\n";
}

// ------------------------------------------------------------------ lists (no server)

class ResourceListTest : public orv::test::EngineTest {};

TEST_F(ResourceListTest, GetDiffListKeepsUnchangedLinesAndCountsChangedOnes) {
  // The local list has one entry that still matches, one with an old digest and a key that occurs
  // twice. The first dup has a leading space and still counts as the same key.
  const std::string local = "same|AAA\nchanged|OLD\n dup|X\ndup|Y\n\n";
  const std::string server =
      "same|AAA|100\n"
      "changed|NEW|200\n"
      "new|BBB|300\n"
      "sizeless|CCC\n"
      "   \n"
      "/etc/passwd|DDD|5\n"
      "a/../../x|EEE|5\n"
      "a\\b|FFF|5\n";
  // Starts at -1 to show that the function sets the total and does not add to it: adding would
  // give 499.
  int64_t size = -1;
  auto list = OrvResource::GetDiffList(local, server, size, "list.txt");
  // 200 for changed plus 300 for new. The entry same is up to date, sizeless is listed but adds
  // nothing, and the three refused keys, valued 5 each, do not count.
  EXPECT_EQ(size, 500);
  ASSERT_EQ(list.size(), 3u);
  auto it = list.begin();
  EXPECT_EQ(it->first, "changed");
  EXPECT_EQ(it->second.info, "changed|NEW|200");
  EXPECT_FALSE(it->second.isSub);
  EXPECT_EQ((++it)->first, "new");
  EXPECT_EQ((++it)->first, "sizeless");
  EXPECT_FALSE(list.Contains("same"));
  // Only the unchanged entry is written back, as name and digest.
  EXPECT_EQ(orv::test::ReadFile(folders().persistent() / "list.txt"), "same|AAA\n");
  EXPECT_TRUE(log().Contains(LogLevel::Error, "List Item Repeat!! item:dup"));
  // One line each for the absolute path, the path with parent steps and the path with a backslash.
  EXPECT_EQ(log().Count(LogLevel::Error, "List Item Refused!! item:"), 3);
  EXPECT_FALSE(fs::exists(folders().persistent() / "list.txt.tmp"));
}

TEST_F(ResourceListTest, WithoutALocalFileNothingIsWritten) {
  orv::test::WriteFile(folders().persistent() / "l.txt", "k|D\n");
  int64_t size = 0;
  // The empty last argument means there is no list file to rewrite. The comparison itself is the
  // usual one: k matches, m is new and brings its 5 bytes.
  auto list = OrvResource::GetDiffList("k|D\n", "k|D|10\nm|E|5\n", size, "");
  EXPECT_EQ(size, 5);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(orv::test::ReadFile(folders().persistent() / "l.txt"), "k|D\n");
}

TEST_F(ResourceListTest, GetDownListReadsAndRewritesTheLocalCopy) {
  // The local line carries a size, the rewritten one below does not. Entries are matched by key
  // and digest, so the size column plays no part in deciding that k is unchanged.
  orv::test::WriteFile(folders().persistent() / "sub" / "l.txt", "k|D|10\ngone|G|1\n");
  int64_t size = 0;
  auto list = OrvResource::GetDownList("k|D|10\nm|E|5\n", "sub/l.txt", size);
  EXPECT_EQ(size, 5);
  EXPECT_TRUE(list.Contains("m"));
  // Entries the server no longer lists disappear from the local list.
  EXPECT_EQ(orv::test::ReadFile(folders().persistent() / "sub" / "l.txt"), "k|D\n");
}

TEST_F(ResourceListTest, GetResourceListMergesTheSubFolderList) {
  // The sizes are powers of two, so the total tells which entries were counted. The local list
  // already has c, a comes from the master with 1, b from the sub list with 8 in place of 2, and d
  // from the sub list with 16, which makes 25.
  const std::string master = "a|A1|1\nb|B1|2\nc|C1|4\n";
  const std::string sub = "a|A1|1\nb|B2|8\nd|D1|16\n";
  const std::string local = "c|C1\n";
  int64_t size = 0;
  auto list = OrvResource::GetResourceList(master, sub, local, size, "r.txt");
  EXPECT_EQ(size, 1 + 8 + 16);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_FALSE(list.Find("a")->isSub);  // equal digest: the master entry stays
  EXPECT_TRUE(list.Find("b")->isSub);
  EXPECT_EQ(list.Find("b")->info, "b|B2|8");
  EXPECT_TRUE(list.Find("d")->isSub);
  EXPECT_EQ(orv::test::ReadFile(folders().persistent() / "r.txt"), "c|C1\n");
}

TEST_F(ResourceListTest, ListKeysMustStayBelowThePersistentFolder) {
  // Two dots are refused as a whole path part only, so the file name "x..y" passes.
  for (const char* good : {"a", "a/b.txt", "Z_AssetsBundleData/x..y"}) EXPECT_TRUE(OrvResource::IsSafeListKey(good)) << good;
  // The empty key, an absolute path, parent steps at the start, middle and end, a backslash and a
  // drive prefix: each could name a place other than a file below the folder.
  for (const char* bad : {"", "/abs", "../x", "a/../b", "a/..", "a\\b", "C:x"})
    EXPECT_FALSE(OrvResource::IsSafeListKey(bad)) << bad;
}

TEST_F(ResourceListTest, ErrorStatesClearLoadedRaiseTheirEventAndLog) {
  struct Case {
    OrvResource::EState state;
    orv::OrvResourceEvent* event;
    const char* name;
  };
  const Case cases[] = {{OrvResource::EState::LoadCheckError, &OrvResource::onLoadCheckError, "LoadCheckError"},
                        {OrvResource::EState::LoadDataError, &OrvResource::onLoadDataError, "LoadDataError"},
                        {OrvResource::EState::SaveDataError, &OrvResource::onSaveDataError, "SaveDataError"}};
  // The events are static, while the handler refers to a counter that lives for one round. Each
  // round therefore clears its event again before the counter goes away. The loaded flag is raised
  // anew each time so that its fall can be seen.
  for (const auto& c : cases) {
    int raised = 0;
    *c.event = [&] { ++raised; };
    OrvResource::loaded = true;
    OrvResource::setState(c.state);
    EXPECT_EQ(raised, 1) << c.name;
    EXPECT_FALSE(OrvResource::loaded);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, std::string("Resource State : ") + c.name));
    *c.event = nullptr;
  }
  // The counterpart: Downloaded is not an error state and leaves the flag as it is.
  OrvResource::loaded = true;
  OrvResource::setState(OrvResource::EState::Downloaded);
  EXPECT_TRUE(OrvResource::loaded);
}

TEST_F(ResourceListTest, LoadFromStreamingAssetFollowsTheBasePackageList) {
  OrvResource::CheckWasUpdate();
  EXPECT_FALSE(OrvResource::WasUpdated);
  EXPECT_TRUE(OrvResource::LoadFromStreamingAsset());
  orv::test::WriteFile(folders().persistent() / "BasePackageList.txt", "x|Y|1\n");
  // The new list file has no effect by itself. CheckWasUpdate looks for it and stores the answer
  // in WasUpdated, and LoadFromStreamingAsset gives the opposite of that.
  OrvResource::CheckWasUpdate();
  EXPECT_TRUE(OrvResource::WasUpdated);
  EXPECT_FALSE(OrvResource::LoadFromStreamingAsset());
}

TEST_F(ResourceListTest, TheStoreOpenerTakesOnlyWebAddresses) {
  // A local file, a script scheme, a web scheme without a host, a text that looks like a
  // command-line option, and an address with a line break in it.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "-x", "http://a\nb"})
    EXPECT_FALSE(orv::OpenStoreAddress(bad)) << bad;
  EXPECT_GE(log().Count(LogLevel::Error, "Store address refused"), 5);
}

// ------------------------------------------------------------------ against the server

class ResourceServerTest : public orv::test::EngineTest {
 protected:
  // The order matters: the base class prepares the engine first, and starting the server fills in
  // the certificates, whose CA path is then handed to the settings. Without that path the client
  // would not accept the certificate of the test server.
  void SetUp() override {
    EngineTest::SetUp();
    server_ = orv::test::HttpTestServer::StartTrusted(certDir_.path(), certs_);
    orv::Settings::Set("project.ftpAddress", server_->hostPort());
    orv::Settings::Set("web.caFile", certs_.caCert.string());
  }
  // The server stops before the engine is taken down, the reverse of SetUp.
  void TearDown() override {
    server_->Stop();
    EngineTest::TearDown();
  }
  HttpTestServer& server() { return *server_; }
  // Puts files and their list below /QDX/<dir>; returns the list text.
  std::string Publish(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& files,
                      const std::string& listName = "list.txt") {
    std::string list;
    for (const auto& [k, v] : files) {
      // The folder and the key are joined as they are, so dir has to end with a slash.
      server().SetFile("/QDX/" + dir + k, v);
      list += Line(k, v);
    }
    server().SetFile("/QDX/" + dir + listName, list);
    return list;
  }
  // Starts an update of /QDX/u/list.txt; `done` turns true in its callback.
  orv::Coroutines::CoroutineInfoPtr StartUpdate(bool& done, std::vector<std::string> filters = {}, bool ask = false,
                                                std::string sub = {}) {
    // The callback refers to the caller's flag, so that flag has to live until the update has
    // ended or the engine is taken down.
    return orv::Coroutines::Start(
        OrvResource::UpdateDataByUrl([&done] { done = true; }, "u/", "list.txt", false, ask, std::move(filters), sub));
  }
  fs::path Local(const std::string& rel) { return folders().persistent() / rel; }

 private:
  // Members are destroyed in reverse order, so the server goes before the folder that holds its
  // certificates.
  orv::test::TempDir certDir_{"orv-res-tls"};
  orv::test::TestCertificates certs_;
  std::unique_ptr<HttpTestServer> server_;
};

TEST_F(ResourceServerTest, VersionCheckTakesTheLastEntryAndLoadsTheConfiguration) {
  // Two entries carry the program version 1.5.0, with data versions 100 and 101. The later one
  // counts, and the address of the configuration file below is built from it.
  server().SetFile("/QDX/TW/ResourcePath_ANDROID.txt",
                   R"([{"ExeVer":"1.5.0","DataVer":"100"},{"ExeVer":"1.4.0","DataVer":"90"},{"ExeVer":"1.5.0","DataVer":"101"}])");
  server().SetFile("/QDX/TW/101/Android/config.txt", R"({"EnableDownloadTimeOutBreak":false})");
  OrvResource::Initialize();
  ASSERT_TRUE(pump([] { return OrvResource::initialized; }));
  EXPECT_EQ(OrvResource::resourceVersion, "101");
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Online Reosurce Version : 101"));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "Start Donwload Config"));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "Load https://" + server().hostPort() + "/QDX/TW/ResourcePath_ANDROID.txt?"));
  EXPECT_EQ(server().RequestCount("/QDX/TW/101/Android/config.txt"), 1);
  EXPECT_FALSE(server().Requests()[0].query.empty());  // cache-buster

  // A re-check from the scripts with the same version: true, no second configuration request.
  int result = -1;
  // The result is an int so that it can hold three answers: -1 for not called yet, then 0 or 1
  // from the callback.
  OrvResource::CheckVersion([&](bool ok) { result = ok; });
  ASSERT_TRUE(pump([&] { return result != -1; }));
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Current Reosurce Version : 101"));
  EXPECT_EQ(server().RequestCount("/QDX/TW/101/Android/config.txt"), 1);

  // The server moved on: false and "ResourceVersion Error".
  server().SetFile("/QDX/TW/ResourcePath_ANDROID.txt", R"([{"ExeVer":"1.5.0","DataVer":"102"}])");
  result = -1;
  OrvResource::CheckVersion([&](bool ok) { result = ok; });
  ASSERT_TRUE(pump([&] { return result != -1; }));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "ResourceVersion Error"));
  // A failed check reports the difference but keeps the version the client started with.
  EXPECT_EQ(OrvResource::resourceVersion, "101");
}

TEST_F(ResourceServerTest, ScriptsStartTheVersionCheckAsARoutineAndWaitForIt) {
  server().SetFile("/QDX/TW/ResourcePath_ANDROID.txt", R"([{"ExeVer":"1.5.0","DataVer":"101"}])");
  orv::lua::State lua;
  lua.Bind();
  lua.Start();
  // Script routines that wait with coroutine.step are carried on by the looper, so it needs a live
  // object and this state before Check is called.
  orv::engine::GameObject::Create("Looper")->AddComponent<orv::lua::LuaLooper>()->SetState(&lua);
  // A script routine starts the check on the resource component and waits
  // for its end; by then the callback has had the result.
  ASSERT_NO_THROW(lua.DoString(R"(
    function Check()
      Results, Seen = {}, nil
      local routine = OrvResource.CheckVersionCoroutine(function(ok, login) Results[#Results + 1] = {ok, login} end,
                                                        'login')
      assert(not routine.isStarted)
      local handle = OrvResource.instance:StartCoroutine(routine)
      assert(routine.isStarted and not handle.isDone and #Results == 0, 'started, not run to its end at once')
      local again, err = pcall(function() OrvResource.instance:StartCoroutine(routine) end)
      assert(not again and err:find('not yet started'), err)
      coroutine.start(function()
        while not handle.isDone do coroutine.step() end
        Seen = #Results == 1 and tostring(Results[1][1]) .. ' ' .. Results[1][2] or 'results: ' .. #Results
      end)
    end
    function Probe() return Seen end
    Unstarted = OrvResource.CheckVersionCoroutine(function() end)  -- dropped with the state
  )", "=test"));
  // While the routine is still waiting, Probe returns nil, which is no string and becomes an empty
  // text here. An empty text thus means "no result yet".
  auto seen = [&] {
    auto r = lua.CallResults("Probe");
    return r && !r->empty() && (*r)[0].kind() == orv::lua::Value::Kind::String ? (*r)[0].asString() : std::string();
  };
  lua.Call("Check");
  ASSERT_TRUE(pump([&] { return !seen().empty(); }));
  EXPECT_EQ(seen(), "true login");
  EXPECT_EQ(OrvResource::resourceVersion, "101");
  EXPECT_EQ(server().RequestCount("/QDX/TW/101/Android/config.txt"), 0);  // a script's check stops there
  // The server moved on: false, and the version stays.
  server().SetFile("/QDX/TW/ResourcePath_ANDROID.txt", R"([{"ExeVer":"1.5.0","DataVer":"102"}])");
  // Check sets Seen back to nil before it starts, so the wait below cannot be satisfied by the
  // "true login" of the first run.
  lua.Call("Check");
  ASSERT_TRUE(pump([&] { return !seen().empty(); }));
  EXPECT_EQ(seen(), "false login");
  EXPECT_EQ(OrvResource::resourceVersion, "101");
}

TEST_F(ResourceServerTest, UnreachableVersionFileKeepsTheStartUpWaiting) {
  OrvResource::Initialize();
  runFrames(30);
  // No version file is published, so the server answers with 404. The ten frames after this line
  // leave room for a retry, and the single request counted at the end shows that there is none.
  ASSERT_TRUE(pump([&] { return log().Contains(LogLevel::Error, "HTTP/1.1 404 Not Found"); }));
  runFrames(10);
  EXPECT_FALSE(OrvResource::initialized);
  EXPECT_EQ(server().TotalRequests(), 1);
}

// Stands in for the panel and records what it is told to show. It keeps the click handler without
// calling it, so no store is opened during the test.
struct RecordingPresenter : orv::StoreRedirectPresenter {
  void Show(const std::string& t, const std::string& c, const std::string& b, const std::string& u,
            std::function<void()> click) override {
    title = t, content = c, button = b, url = u, onClick = std::move(click);
    ++shown;
  }
  std::string title, content, button, url;
  std::function<void()> onClick;
  int shown = 0;
};

TEST_F(ResourceServerTest, AnUnknownVersionShowsTheStoreRedirect) {
  struct Case {
    orv::engine::SystemLanguage lang;
    const char* list;
    const char* title;
    const char* content;
    const char* button;
    const char* url;
  };
  const Case cases[] = {
      {orv::engine::SystemLanguage::English,
       R"([{"Version":"TW","Url":"https://store/a"},{"Version":"CN","Url":"https://store/cn"},{"Version":"TW","Url":"https://store/b"}])",
       "System", "Game vision not matched, go to download new vision?", "Confirm", "https://store/b"},
      {orv::engine::SystemLanguage::ChineseTraditional, nullptr, "系統", "遊戲版本不符，前往下載新版本？", "確定",
       "https://"},
  };
  for (const auto& c : cases) {
    // A new presenter for each case starts its counter at 0, so the wait for shown == 1 cannot be
    // met by the case before.
    auto presenter = std::make_shared<RecordingPresenter>();
    OrvResource::SetStoreRedirectPresenter(presenter);
    orv::engine::Application::SetSystemLanguage(c.lang);
    // The list knows version 1.4.9 only, which is not the running program's version; that leads to
    // the redirect in place of a normal start.
    server().SetFile("/QDX/TW/ResourcePath_ANDROID.txt", R"([{"ExeVer":"1.4.9","DataVer":"1"}])");
    if (c.list)
      server().SetFile("/QDX/TW/DownloadUrl_ANDROID.txt", c.list);
    else
      server().RemoveFile("/QDX/TW/DownloadUrl_ANDROID.txt");
    OrvResource::Initialize();
    ASSERT_TRUE(pump([&] { return presenter->shown == 1; }));
    EXPECT_EQ(presenter->title, c.title);
    EXPECT_EQ(presenter->content, c.content);
    EXPECT_EQ(presenter->button, c.button);
    EXPECT_EQ(presenter->url, c.url);
    EXPECT_FALSE(OrvResource::initialized);
    EXPECT_TRUE(OrvResource::resourceVersion.empty());
  }
}

TEST_F(ResourceServerTest, UpdateFetchesChangedFilesAndRecordsThem) {
  const std::string a(100, 'a'), b(200, 'b'), c(300, 'c');
  Publish("u/", {{"a.bin", a}, {"d/b.bin", b}, {"c.bin", c}});
  // Holding the second file freezes the update in the middle: the first is stored, the second is
  // on its way and the third has not been asked for.
  server().Hold("/QDX/u/d/b.bin");
  bool done = false;
  StartUpdate(done);
  ASSERT_TRUE(pump([&] { return server().WaitingCount("/QDX/u/d/b.bin") == 1; }));
  EXPECT_EQ(OrvResource::need_download_size, 600);
  EXPECT_EQ(OrvResource::loadFileCount, 3);
  // One of three files is finished. This progress counts files, not bytes; by bytes it would be
  // 100 of 600.
  EXPECT_FLOAT_EQ(OrvResource::luaProgress, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(OrvResource::need_download_sizeKB, 600 / 1024.0f);
  EXPECT_EQ(orv::test::ReadFile(Local("a.bin")), a);
  EXPECT_FALSE(fs::exists(Local("d/b.bin")));
  EXPECT_EQ(server().RequestCount("/QDX/u/c.bin"), 0);  // one file at a time
  server().Release("/QDX/u/d/b.bin");
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_TRUE(OrvResource::loaded);
  EXPECT_EQ(orv::test::ReadFile(Local("d/b.bin")), b);
  EXPECT_EQ(orv::test::ReadFile(Local("c.bin")), c);
  // Files recorded during an update keep the full line of the server list, with the size.
  EXPECT_EQ(orv::test::ReadFile(Local("list.txt")), Line("a.bin", a) + Line("d/b.bin", b) + Line("c.bin", c));
  EXPECT_EQ(OrvResource::download_size, 600);
  EXPECT_FLOAT_EQ(OrvResource::loadProgress, 0.0f);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Update u/list.txt Done !! Time = "));

  // A second run fetches nothing and rewrites the list as name|digest lines.
  done = false;
  const int before = server().TotalRequests();
  StartUpdate(done);
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_EQ(server().TotalRequests(), before + 1);  // the list only
  EXPECT_EQ(OrvResource::need_download_size, 0);
  EXPECT_EQ(orv::test::ReadFile(Local("list.txt")),
            "a.bin|" + orv::CommonUtils::MD5(a) + "\nd/b.bin|" + orv::CommonUtils::MD5(b) + "\nc.bin|" +
                orv::CommonUtils::MD5(c) + "\n");
}

// With update.requestsInFlight N, N requests run at once, and files are still
// checked, stored and recorded in list order: a later file that arrives first
// waits for the earlier ones.
TEST_F(ResourceServerTest, SeveralRequestsInFlightStillStoreAndRecordInListOrder) {
  // The contents are 1 to 5 bytes long, so the expected total further down is 1 + 2 + 3 + 4 + 5 =
  // 15.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a", "1"}, {"b", "22"}, {"c", "333"}, {"d", "4444"}, {"e", "55555"}};
  Publish("u/", files);
  orv::Settings::Set("update.requestsInFlight", 3);
  server().Hold("/QDX/u/a");
  setFrameSeconds(0.0);  // no stall window runs out while a is held
  bool done = false;
  StartUpdate(done);
  // While a is held, b and c have reached the server, which fills the three places. The frames
  // that follow would be enough for a wrong fourth request, or for b to be stored out of turn.
  ASSERT_TRUE(pump([&] {
    return server().WaitingCount("/QDX/u/a") == 1 && server().RequestCount("/QDX/u/b") == 1 &&
           server().RequestCount("/QDX/u/c") == 1;
  }));
  runFrames(10);
  EXPECT_EQ(server().RequestCount("/QDX/u/d"), 0);  // three at once
  EXPECT_FALSE(fs::exists(Local("b")));             // waits for a
  EXPECT_EQ(orv::test::ReadFile(Local("list.txt")), "");
  server().Release("/QDX/u/a");
  ASSERT_TRUE(pump([&] { return done; }));
  std::string list;
  for (const auto& [k, v] : files) {
    EXPECT_EQ(orv::test::ReadFile(Local(k)), v) << k;
    list += Line(k, v);
  }
  EXPECT_EQ(orv::test::ReadFile(Local("list.txt")), list);
  EXPECT_EQ(OrvResource::download_size, 15);
  EXPECT_EQ(OrvResource::loadFiles, 5);
}

// A finished request is looked at in the next frame, not at the next fixed
// step: with game time standing still (no fixed steps at all) the update
// still runs to its end, and fast frames are not held to one file per step.
TEST_F(ResourceServerTest, FileRequestsAreSeenEveryFrameNotEveryFixedStep) {
  Publish("u/", {{"a", "1"}, {"b", "22"}, {"c", "333"}});
  setFrameSeconds(0.0);
  // Remembered so that the check after the update can show that no fixed step took place in
  // between.
  const long steps = engine().fixedStepCount();
  bool done = false;
  StartUpdate(done);
  ASSERT_TRUE(pump([&] { return done; }, 10.0));
  EXPECT_EQ(engine().fixedStepCount(), steps);
  EXPECT_EQ(OrvResource::download_size, 6);
  EXPECT_EQ(orv::test::ReadFile(Local("c")), "333");
}

TEST_F(ResourceServerTest, AnInterruptedUpdateResumesWithTheMissingFilesOnly) {
  const std::string a(10, 'a'), b(20, 'b'), c(30, 'c');
  Publish("u/", {{"a", a}, {"b", b}, {"c", c}});
  // The fault has no limit on its uses, so it lasts until ClearFault is called.
  HttpTestServer::Fault fail;
  fail.status = 503;
  server().SetFault("/QDX/u/b", fail);
  bool done = false;
  StartUpdate(done);
  // The callback comes although b failed, and c was still fetched. So done means that the list has
  // been worked through, not that each file is in place.
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "/QDX/u/b?"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, " : HTTP/1.1 503 Service Unavailable"));
  EXPECT_FALSE(fs::exists(Local("b")));

  server().ClearFault("/QDX/u/b");
  done = false;
  StartUpdate(done);
  ASSERT_TRUE(pump([&] { return done; }));
  // The counts cover both runs: a and c were recorded in the first and are left alone in the
  // second, while b was asked for twice.
  EXPECT_EQ(server().RequestCount("/QDX/u/a"), 1);
  EXPECT_EQ(server().RequestCount("/QDX/u/b"), 2);
  EXPECT_EQ(server().RequestCount("/QDX/u/c"), 1);
  EXPECT_EQ(orv::test::ReadFile(Local("b")), b);
}

TEST_F(ResourceServerTest, AWrongBodyIsNeitherStoredNorRecorded) {
  const std::string a(50, 'a');
  Publish("u/", {{"a", a}});
  orv::test::WriteFile(Local("a"), "previous");
  HttpTestServer::Fault wrong;
  // The wrong body has the same 50 bytes as the right one, so the size cannot give it away; only
  // the digest can.
  wrong.body = std::string(50, 'x');
  wrong.times = 1;
  server().SetFault("/QDX/u/a", wrong);
  bool done = false;
  StartUpdate(done);
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "MD5 Error!! file:a list:" + orv::CommonUtils::MD5(a) +
                                                  " download:" + orv::CommonUtils::MD5(std::string(50, 'x'))));
  // The old file stays until a body with the right digest has arrived, and the list stays empty,
  // so the second update sees the file as still to be fetched.
  EXPECT_EQ(orv::test::ReadFile(Local("a")), "previous");
  EXPECT_EQ(orv::test::ReadFile(Local("list.txt")), "");

  done = false;
  StartUpdate(done);
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_EQ(orv::test::ReadFile(Local("a")), a);
  EXPECT_EQ(orv::test::ReadFile(Local("list.txt")), Line("a", a));
}

TEST_F(ResourceServerTest, FiltersSubFoldersAndRefusedKeys) {
  const std::string a(10, 'a'), b(20, 'b'), s(30, 's');
  Publish("u/", {{"x/a.txt", a}, {"y/b.bin", b}});
  server().SetFile("/QDX/u/sub/y/b.bin", s);
  // The sub-folder list names y/b.bin with another digest, so its entry replaces the one from the
  // main list. The second key would lead out of the folder and has to be dropped.
  server().SetFile("/QDX/u/sub/list.txt", Line("y/b.bin", s) + "../evil|" + orv::CommonUtils::MD5(s) + "|30\n");
  bool done = false;
  StartUpdate(done, {"^\\u0079/", "([bad"}, false, "sub/");  // "^y/", written .NET-style
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Regex Filter Error : ([bad"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "List Item Refused!! item:../evil"));
  // x/a.txt is turned down by the filter but still counts as handled, together with y/b.bin. The
  // refused key never entered the list.
  EXPECT_EQ(OrvResource::loadFiles, 2);
  EXPECT_EQ(server().RequestCount("/QDX/u/x/a.txt"), 0);
  EXPECT_EQ(server().RequestCount("/QDX/u/y/b.bin"), 0);
  // The file comes from the sub folder on the server but is stored under its plain key, without
  // "sub/".
  EXPECT_EQ(server().RequestCount("/QDX/u/sub/y/b.bin"), 1);
  EXPECT_EQ(orv::test::ReadFile(Local("y/b.bin")), s);
  EXPECT_FALSE(fs::exists(folders().persistent().parent_path() / "evil"));
}

// Keys that are no plain words: the address carries each percent-encoded,
// the local path and the record keep the key itself.
const std::vector<std::pair<std::string, std::string>> kOddKeys = {
    {"Lua/Data/with space.txt", "space"}, {"a#b.txt", "hash"},   {"100%41.txt", "percent"},
    {"c++.txt", "plus"},                  {"why?.txt", "query"}, {"資料/文字 檔.txt", "cjk"}};

// Used by both server tests. The record must hold the keys in their own spelling, since the next
// comparison looks for exactly those.
void ExpectOddKeysInstalled(const fs::path& persistent) {
  std::string list;
  for (const auto& [k, v] : kOddKeys) {
    EXPECT_EQ(orv::test::ReadFile(persistent / k), v) << k;
    list += Line(k, v);
  }
  EXPECT_EQ(orv::test::ReadFile(persistent / "list.txt"), list);
}

TEST_F(ResourceServerTest, KeysThatAreNoPlainWordsAreFetchedUnderTheirOwnNames) {
  Publish("u/", kOddKeys);
  bool done = false;
  StartUpdate(done);
  ASSERT_TRUE(pump([&] { return done; }));
  for (const auto& [k, v] : kOddKeys) EXPECT_EQ(server().RequestCount("/QDX/u/" + k), 1) << k;
  ExpectOddKeysInstalled(folders().persistent());
  // The request counts above are asked for by plain key; the raw paths show how the address was
  // really sent. In "100%41.txt" the percent sign itself has to become %25, or the server would
  // read %41 as the letter A.
  std::vector<std::string> wire;
  for (const auto& r : server().Requests()) wire.push_back(r.rawPath);
  for (const char* p : {"/QDX/u/Lua/Data/with%20space.txt", "/QDX/u/a%23b.txt", "/QDX/u/100%2541.txt",
                        "/QDX/u/c%2B%2B.txt", "/QDX/u/why%3F.txt",
                        "/QDX/u/%E8%B3%87%E6%96%99/%E6%96%87%E5%AD%97%20%E6%AA%94.txt"})
    EXPECT_NE(std::find(wire.begin(), wire.end(), p), wire.end()) << p;
  EXPECT_FALSE(log().Contains(LogLevel::Error, "bad/illegal"));
}

// The same keys against nginx, the server a studio would run.
class ResourceNginxTest : public orv::test::EngineTest {
 protected:
  void TearDown() override {
    // The stop script runs only after a start that succeeded, so a skipped or failed test does not
    // try to stop a server that is not there.
    if (started_) orv::test::RunCommand(Script() + " stop " + (dir_ / "server").string());
    EngineTest::TearDown();
  }
  static std::string Script() { return std::string(ORV_SOURCE_DIR) + "/scripts/resource-server"; }
  orv::test::TempDir dir_{"orv-res-nginx"};
  bool started_ = false;
};

TEST_F(ResourceNginxTest, KeysThatAreNoPlainWordsAreFetchedUnderTheirOwnNames) {
  if (std::string(ORV_NGINX_EXE).empty()) GTEST_SKIP() << "nginx not found";
  std::string list;
  for (const auto& [k, v] : kOddKeys) {
    orv::test::WriteFile(dir_ / "tree/u" / k, v);
    list += Line(k, v);
  }
  orv::test::WriteFile(dir_ / "tree/u/list.txt", list);
  const int port = orv::test::FreePort();
  std::string out;
  // A result other than 0 ends the test and prints the output of the script, which is otherwise
  // not shown.
  ASSERT_EQ(orv::test::RunCommand(Script() + " start " + (dir_ / "tree").string() + " " + std::to_string(port) + " " +
                                      (dir_ / "server").string(),
                                  &out),
            0)
      << out;
  started_ = true;
  orv::Settings::Set("project.ftpAddress", "127.0.0.1:" + std::to_string(port));
  // The temporary folder starts out empty and the script puts the certificate there, so this has
  // to come after the start.
  orv::engine::WebRequest::SetExtraCaFile((dir_ / "server/ca.pem").string());
  bool done = false;
  orv::Coroutines::Start(OrvResource::UpdateDataByUrl([&done] { done = true; }, "u/", "list.txt", false, false, {}, {}));
  ASSERT_TRUE(pump([&] { return done; }));
  ExpectOddKeysInstalled(folders().persistent());
  // Failed requests are logged with " : " between address and reason, as in the 503 case above, so
  // none of them may appear here.
  EXPECT_FALSE(log().Contains(LogLevel::Error, " : "));
}

TEST_F(ResourceServerTest, AFilterMatchingNothingStillCountsAndCallsBack) {
  Publish("u/", {{"a", "1"}, {"b", "22"}, {"c", "333"}});
  bool done = false;
  StartUpdate(done, {"^nothing$"});
  ASSERT_TRUE(pump([&] { return done; }));
  // Each of the three files counts as handled although none was fetched; the one request is for
  // the list.
  EXPECT_EQ(OrvResource::loadFiles, 3);
  EXPECT_EQ(server().TotalRequests(), 1);
}

TEST_F(ResourceServerTest, SizelessEntriesAloneFetchNothing) {
  // Both files are new to the client, but without sizes the amount to load adds up to 0, and the
  // update ends after the list. The first file is published all the same, so a wrong request for
  // it would succeed and be counted.
  server().SetFile("/QDX/u/list.txt", Line("a", "1", false) + Line("b", "2", false));
  server().SetFile("/QDX/u/a", "1");
  bool done = false;
  StartUpdate(done);
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_EQ(OrvResource::need_download_size, 0);
  EXPECT_EQ(server().TotalRequests(), 1);
}

TEST_F(ResourceServerTest, AskWaitsForTheScriptsToClearTheFlag) {
  Publish("u/", {{"a", "abc"}});
  bool done = false;
  StartUpdate(done, {}, true);
  // With ask set, the update raises this flag itself once it knows there is something to load, and
  // then waits. The 60 frames show that time alone does not end the wait; clearing the flag does.
  ASSERT_TRUE(pump([&] { return OrvResource::check_start_downloadBase; }));
  runFrames(60);
  EXPECT_EQ(server().RequestCount("/QDX/u/a"), 0);
  OrvResource::check_start_downloadBase = false;
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_EQ(server().RequestCount("/QDX/u/a"), 1);
}

TEST_F(ResourceServerTest, AFileStallingEveryTimeEndsTheUpdateWithLoadDataError) {
  Publish("u/", {{"a", std::string(1000, 'a')}, {"b", "b"}});
  HttpTestServer::Fault stall;
  // Each answer stops after 10 of 1000 bytes. The fault has no limit on its uses, so the retries
  // meet it too.
  stall.stallAfter = 10;
  server().SetFault("/QDX/u/a", stall);
  int errors = 0;
  OrvResource::onLoadDataError = [&] { ++errors; };
  bool done = false;
  // Each attempt reaches the server with the engine clock standing still; then
  // the stall window (30 s of the engine clock) goes by in frames of 1 s.
  setFrameSeconds(0.0);
  StartUpdate(done);
  // One first try and three retries. Each round waits for the request with the clock standing
  // still, lets the stall window run out, and stops the clock again so that the next request is
  // not timed while it is being set up.
  for (int attempt = 1; attempt <= 4; ++attempt) {
    ASSERT_TRUE(pump([&] { return server().RequestCount("/QDX/u/a") == attempt; })) << attempt;
    setFrameSeconds(1.0);  // the window runs out on the engine clock alone
    ASSERT_TRUE(runUntil([&] { return log().Count(LogLevel::Error, "Time Out, File ReLoad: https://") == attempt; }))
        << attempt;
    setFrameSeconds(0.0);
  }
  ASSERT_TRUE(pump([] { return OrvResource::state() == OrvResource::EState::LoadDataError; }));
  runFrames(5);
  EXPECT_EQ(server().RequestCount("/QDX/u/a"), 4);
  EXPECT_EQ(log().Count(LogLevel::Error, "Time Out, File ReLoad: https://"), 4);
  EXPECT_EQ(errors, 1);
  // Unlike an HTTP error, a file that keeps stalling ends the whole update: the callback is not
  // called, and the next file is not asked for.
  EXPECT_FALSE(done);
  EXPECT_EQ(server().RequestCount("/QDX/u/b"), 0);
  EXPECT_FALSE(fs::exists(Local("a")));
  OrvResource::onLoadDataError = nullptr;
}

TEST_F(ResourceServerTest, ARetriedFileDoesNotMakeTheProgressGoBack) {
  const std::string a(1000, 'a');
  Publish("u/", {{"a", a}});
  HttpTestServer::Fault stall;
  // The first answer stops after 600 of 1000 bytes; the fault then is used up, and the retry gets
  // the whole file.
  stall.stallAfter = 600;
  stall.times = 1;
  server().SetFault("/QDX/u/a", stall);
  bool done = false;
  std::vector<float> progress;
  // Wraps pump so that the progress is noted each time the condition is checked. The stretch in
  // between uses runUntil and notes it in the same way, so the series has no gap.
  auto until = [&](const std::function<bool()>& pred) {
    return pump([&] {
      progress.push_back(OrvResource::loadProgress);
      return pred();
    });
  };
  // The first attempt delivers its 600 bytes with the engine clock standing
  // still, stalls through 30 s of frames of 1 s, and the retry runs to its end.
  setFrameSeconds(0.0);
  StartUpdate(done);
  ASSERT_TRUE(until([] { return OrvResource::download_size >= 600; }));
  setFrameSeconds(1.0);
  ASSERT_TRUE(runUntil([&] {
    progress.push_back(OrvResource::loadProgress);
    return log().Count(LogLevel::Error, "Time Out, File ReLoad: https://") == 1;
  }));
  setFrameSeconds(0.0);
  ASSERT_TRUE(until([&] { return done; }));
  EXPECT_EQ(server().RequestCount("/QDX/u/a"), 2);
  while (!progress.empty() && progress.back() == 0.0f) progress.pop_back();  // the reset at the end
  // Sorted means that no value is smaller than the one before. A retry that started its progress
  // anew would place a small value after a larger one.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(orv::test::ReadFile(Local("a")), a);
}

TEST_F(ResourceServerTest, ASteadySlowDripIsNeverGivenUp) {
  const std::string a(8, 'a');
  Publish("u/", {{"a", a}});
  HttpTestServer::Fault drip;
  // One byte goes out for each call of Drip, so the test alone decides when the next of the 8
  // bytes arrives.
  drip.dripBytes = 1;
  drip.dripGated = true;
  server().SetFault("/QDX/u/a", drip);
  bool done = false;
  setFrameSeconds(0.02);
  StartUpdate(done);
  for (int i = 1; i <= 8; ++i) {
    server().Drip("/QDX/u/a");
    // After each byte but the last, the test waits until the client has seen it and then lets 10 s
    // pass in one frame. That stays below the 30 s window as long as each byte starts the window
    // again. The eighth byte completes the file, and the wait after the loop takes over.
    if (i < 8) {
      ASSERT_TRUE(pump([&] { return OrvResource::download_size >= i; })) << i;
      // Ten more seconds with no byte: 80 s in all, far beyond one stall window.
      setFrameSeconds(10.0);
      runFrames(1);
      setFrameSeconds(0.02);
    }
  }
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_EQ(server().RequestCount("/QDX/u/a"), 1);
  EXPECT_FALSE(log().Contains(LogLevel::Error, "Time Out"));
  EXPECT_EQ(orv::test::ReadFile(Local("a")), a);
}

TEST_F(ResourceServerTest, NotEnoughRoomSetsSaveDataErrorAndFetchesNothing) {
  Publish("u/", {{"a", std::string(5000, 'a')}});
  // Reports 4096 free bytes for a file of 5000, so the update has to stop before the first
  // request. The probe is static and is taken out again at the end of the test.
  OrvResource::SetFreeSpaceProbe([](const std::string&) -> int64_t { return 4096; });
  int raised = 0;
  OrvResource::onSaveDataError = [&] { ++raised; };
  bool done = false;
  StartUpdate(done);
  ASSERT_TRUE(pump([] { return OrvResource::state() == OrvResource::EState::SaveDataError; }));
  runFrames(5);
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(done);
  EXPECT_EQ(server().RequestCount("/QDX/u/a"), 0);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "free 4096 bytes"));
  OrvResource::SetFreeSpaceProbe(nullptr);
  OrvResource::onSaveDataError = nullptr;
}

// A file that cannot be stored (a folder stands at its path, which stops
// even root) is not recorded, raises SaveDataError, and is fetched again by
// the next update.
TEST_F(ResourceServerTest, AFileThatCannotBeStoredIsNotRecordedAndIsFetchedAgain) {
  const std::string a(10, 'a');
  Publish("u/", {{"a", a}});
  // The folder is not empty, so it cannot simply be replaced by a file of the same name.
  fs::create_directories(Local("a/inside"));
  int raised = 0;
  OrvResource::onSaveDataError = [&] { ++raised; };
  bool done = false;
  StartUpdate(done);
  ASSERT_TRUE(pump([] { return OrvResource::state() == OrvResource::EState::SaveDataError; }));
  runFrames(5);
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(done);
  EXPECT_EQ(server().RequestCount("/QDX/u/a"), 1);
  EXPECT_EQ(orv::test::ReadFile(Local("list.txt")), "");

  fs::remove_all(Local("a"));
  // The error state of the first run is cleared by hand. Both the obstacle and the state have to
  // be gone before the second update starts.
  OrvResource::setState(OrvResource::EState::Normal);
  StartUpdate(done);
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_EQ(server().RequestCount("/QDX/u/a"), 2);
  EXPECT_EQ(orv::test::ReadFile(Local("a")), a);
  EXPECT_EQ(orv::test::ReadFile(Local("list.txt")), Line("a", a));
  OrvResource::onSaveDataError = nullptr;
}

// The pack writer works on a path, so the pack is written to the temporary folder and read back as
// the bytes the server will publish.
std::string MakePack(const orv::test::TempDir& dir, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<orv::ZSourceData> src;
  for (const auto& [n, d] : entries) {
    orv::ZSourceData z;
    z.name = n;
    z.data.assign(d.begin(), d.end());
    src.push_back(std::move(z));
  }
  const auto path = (dir.path() / name).string();
  orv::ZlibFilesPack::GeneratePack(path, src);
  return orv::test::ReadFile(path);
}

TEST_F(ResourceServerTest, PacksGoThroughTheBoundedQueueAndOnlyCompletePacksAreRecorded) {
  orv::test::TempDir packs("orv-packs");
  std::vector<std::pair<std::string, std::string>> published;
  for (int i = 0; i < 4; ++i)
    published.emplace_back("p/00" + std::to_string(i) + ".zfp",
                           MakePack(packs, std::to_string(i), {{"Z/f" + std::to_string(i) + ".txt", std::string(3000, 'a' + i)}}));
  // The third pack is cut short: its entry cannot be written.
  std::string cut = MakePack(packs, "cut", {{"Z/cut.bin", std::string(5000, 'z')}});
  ASSERT_GT(cut.size(), 5u);
  // The last 5 bytes are removed before the pack is published, so the list carries the digest of
  // the shortened file. The download therefore passes the digest check, and the damage comes to
  // light only during unpacking.
  cut.resize(cut.size() - 5);
  published.emplace_back("p/cut.zfp", cut);
  const std::string list = Publish("u/", published, "packs.txt");
  // Five packs have to pass through a queue of two places, so the downloads must wait for the
  // unpacking. The longest queue seen while waiting is compared with this limit.
  OrvResource::SetdecCompressQueseCount(2);
  int maxQueued = 0;
  bool done = false;
  // The first flag, false in StartUpdate, is set here: the files of the list are packs to be
  // unpacked, and it is their entries that end up below the folder.
  orv::Coroutines::Start(OrvResource::UpdateDataByUrl([&] { done = true; }, "u/", "packs.txt", true, false));
  ASSERT_TRUE(pump([&] {
    maxQueued = std::max(maxQueued, OrvResource::GetDecQueseCount());
    return done;
  }));
  EXPECT_LE(maxQueued, 2);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(orv::test::ReadFile(Local("Z/f" + std::to_string(i) + ".txt")), std::string(3000, 'a' + i));
  const std::string recorded = orv::test::ReadFile(Local("packs.txt"));
  for (int i = 0; i < 4; ++i) EXPECT_NE(recorded.find("p/00" + std::to_string(i) + ".zfp|"), std::string::npos);
  // The name of the damaged pack is kept out of the local list, so the next update would fetch it
  // again, while the four good ones are recorded.
  EXPECT_EQ(recorded.find("p/cut.zfp"), std::string::npos);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "DeCompress Fail, not recorded: p/cut.zfp|"));
  EXPECT_FALSE(OrvResource::decompressCoroutine);
  EXPECT_FLOAT_EQ(OrvResource::decompressProgress(), 0.0f);
}

TEST_F(ResourceServerTest, DownLoadUpdateUrlCallsBackEvenWhenTheListIsMissing) {
  bool called = false;
  // The server has no such list and answers 404. The caller still gets its callback, and the log
  // has both the start and the end line, so waiting scripts are not left hanging.
  OrvResource::DownLoadUpdateUrl("nowhere/", "list.txt", false, false, {}, "", [&] { called = true; });
  ASSERT_TRUE(pump([&] { return called; }));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "DownloadFile Path:nowhere/ File:list.txt Start."));
  EXPECT_TRUE(log().Contains(LogLevel::Log, "DownloadFile Path:nowhere/ File:list.txt Done."));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "/QDX/nowhere/list.txt?"));
}

TEST_F(ResourceServerTest, TextHelpers) {
  OrvResource::resourceVersion = "7";
  server().SetFile("/QDX/TW/7/Android/notes.txt", "notes");
  std::string got = "unset";
  int calls = 0;
  // With the last flag set, the address includes the resource version and the platform folder:
  // TW/7/Android/notes.txt. Without it, as in the next call, it is TW/missing.txt.
  OrvResource::DownloadText_Async("notes.txt", true, true, [&](const std::string& t) { got = t, ++calls; });
  ASSERT_TRUE(pump([&] { return calls == 1; }));
  EXPECT_EQ(got, "notes");
  OrvResource::DownloadText_Async("missing.txt", true, false, [&](const std::string& t) { got = t, ++calls; });
  ASSERT_TRUE(pump([&] { return calls == 2; }));
  EXPECT_EQ(got, "");
  EXPECT_TRUE(log().Contains(LogLevel::Error, "DownloadTextUWR \"https://" + server().hostPort() + "/QDX/TW/missing.txt?"));

  // Blocking forms.
  EXPECT_EQ(OrvResource::DownloadText("TW/7/Android/notes.txt", false, ""), std::optional<std::string>("notes"));
  EXPECT_FALSE(OrvResource::DownloadText("none.txt", false, ""));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "DownloadText \"https://"));
  OrvResource::WriteText("w/t.txt", "hello", true);
  OrvResource::AppendText("w/t.txt", " world", true);
  EXPECT_EQ(OrvResource::ReadText("w/t.txt", true), "hello world");
  // The server does not publish this file; the 11 bytes are those written and appended just
  // before, read from the local copy.
  EXPECT_EQ(OrvResource::DownloadFile("w/t.txt", false, ""), std::optional<std::vector<uint8_t>>(
                                                                 std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w',
                                                                                      'o', 'r', 'l', 'd'}));
  OrvResource::WriteText("w/t.txt", "", true);  // empty text: nothing
  EXPECT_EQ(OrvResource::ReadText("w/t.txt", true), "hello world");
  OrvResource::RemoveFile("w/t.txt", true);
  EXPECT_EQ(OrvResource::ReadText("w/t.txt", true), "");
  EXPECT_EQ(OrvResource::ReadTextUWR("file://" + Local("none").string()), "");
  EXPECT_TRUE(log().Contains(LogLevel::Error, "ReadTextUWR \"file://"));
}

TEST_F(ResourceServerTest, CheckDownloadReportsEveryDigest) {
  // The entry ok matches its file. The entry bad carries the digest of another content, so its
  // check must fail, and the log line gives the digest found before the one listed. The third line
  // has two columns and no file on the server.
  server().SetFile("/QDX/c/list.txt", Line("ok", "good") + "bad|" + orv::CommonUtils::MD5("other") + "|3\nskipped|X\n");
  server().SetFile("/QDX/c/ok", "good");
  server().SetFile("/QDX/c/bad", "bad");
  std::vector<std::pair<int, int>> calls;
  orv::Coroutines::Start(orv::CheckFile::CheckDownload("https://" + server().hostPort() + "/QDX/c/", "list.txt",
                                                       [&](int32_t n, int32_t t) { calls.emplace_back(n, t); }));
  ASSERT_TRUE(pump([&] { return log().Contains(LogLevel::Log, "檢查 完成 ！!"); }));
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "ok md5 is True"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "bad md5 is False " + orv::CommonUtils::MD5("bad") + " " +
                                                  orv::CommonUtils::MD5("other")));
  ASSERT_EQ(calls.size(), 5u);  // 4 lines (the last one empty) and the end
  // The closing call reports 4 of 4, so a listener can take equal numbers as the end.
  EXPECT_EQ(calls.back(), std::make_pair(4, 4));
}

}  // namespace
